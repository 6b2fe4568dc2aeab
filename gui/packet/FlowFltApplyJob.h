#pragma once

// Shows only the packets of one application flow: on a worker thread, lists the
// flow's packets through the analysis engine and hands them to the packet source
// as its shown list.

#include "gui/kit/JobExecutor.h"

class AppFlow;
class IDissectEngine;
class IVaEngine;

class FlowFltApplyJob : public Runable {
public:
    // None is owned; engine and flow may be null (the job then does nothing).
    FlowFltApplyJob(IDissectEngine* source, IVaEngine* engine, const AppFlow* flow);

    void Run() override;

private:
    IDissectEngine* m_source;
    IVaEngine* m_engine;
    const AppFlow* m_flow;
};
