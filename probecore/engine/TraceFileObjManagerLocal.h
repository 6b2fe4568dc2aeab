#pragma once

#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/ProbeCoreExport.h"

class IConfigManager;

// The trace-file manager of the module root: makes the trace file objects, each
// configured from the root's configuration manager. GUI thread only.
class PROBECORE_API TraceFileObjManagerLocal : public ITraceFileObjManager {
public:
    TraceFileObjManagerLocal() = default;
    ~TraceFileObjManagerLocal() override;

    // The configuration every new object's engine is built from; set by the root
    // once its configuration manager exists. Not owned.
    void SetConfigManager(IConfigManager* config) { m_config = config; }

    // A new unloaded TraceFileObjLocal; null while there is no configuration manager.
    ITraceFileObj* CreateTraceFileObj() override;

private:
    IConfigManager* m_config = nullptr;
};
