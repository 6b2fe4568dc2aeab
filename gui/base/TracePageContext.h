#pragma once

// The context of a trace-file page (PAGE_TRACE_FILE, named by the file's full
// path) with the trace-file object it shows.

#include "gui/base/PageContext.h"

class ITraceFileObj;

class TracePageContext : public PageContext {
public:
    using PageContext::PageContext;

    // Not owned; set right after construction.
    ITraceFileObj* GetTraceFileObj() const { return m_traceFile; }
    void SetTraceFileObj(ITraceFileObj* traceFile) { m_traceFile = traceFile; }

private:
    ITraceFileObj* m_traceFile = nullptr;
};
