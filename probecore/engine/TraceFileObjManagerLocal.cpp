#include "probecore/engine/TraceFileObjManagerLocal.h"

TraceFileObjManagerLocal::~TraceFileObjManagerLocal() {
    // The objects go while this class is still whole.
    CloseAllTraceFileObj();
}

ITraceFileObj* TraceFileObjManagerLocal::CreateTraceFileObj() {
    // Trace file objects join when their class lands; until then nothing opens.
    return nullptr;
}
