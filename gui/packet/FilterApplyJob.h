#pragma once

// Applies a saved display filter to a packet source on the job thread: the
// engine rebuilds its shown list from the packets the filter matches.

#include "gui/kit/JobExecutor.h"

class FilterData;
class IDissectEngine;

class FilterApplyJob : public Runable {
public:
    // Neither is owned; the filter stays the filter configuration's.
    FilterApplyJob(IDissectEngine* engine, const FilterData* filter);

    void RunWithProgress(ProgressCallback callback, void* context) override;

private:
    IDissectEngine* m_engine;
    const FilterData* m_filter;
};
