#include "probecore/engine/TraceFileObjManagerLocal.h"

#include "probecore/engine/TraceFileObjLocal.h"

TraceFileObjManagerLocal::~TraceFileObjManagerLocal() {
    // The objects go while this class is still whole.
    CloseAllTraceFileObj();
}

ITraceFileObj* TraceFileObjManagerLocal::CreateTraceFileObj() {
    return m_config != nullptr ? new TraceFileObjLocal(*m_config) : nullptr;
}
