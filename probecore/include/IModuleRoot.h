#pragma once

#include <string>

#include "probecore/include/ProbeCoreExport.h"

class ICaptureObj;
class IConfigManager;
class IMonitorObj;
class ITraceFileObjManager;

// The entry to the engine library: one process-wide root owning the trace-file
// manager, the configuration manager, the live monitor and the capture object.
// GUI thread. Initialize once before anything else is used; stop the monitor
// before RealseInstance.
class PROBECORE_API IModuleRoot {
public:
    IModuleRoot(const IModuleRoot&) = delete;
    IModuleRoot& operator=(const IModuleRoot&) = delete;
    virtual ~IModuleRoot();

    // The root, made on the first call (and after RealseInstance).
    static IModuleRoot* GetInstance();
    // Folders under baseDir, the log, the configuration files, sockets.
    static void Initialize(const std::string& baseDir);
    // Stops a running capture and monitor, then deletes the root, when there is one.
    static void RealseInstance();

    static ITraceFileObjManager* GetTraceFileObjManager();
    static IConfigManager* GetConfigManager();
    static IMonitorObj* GetMonitorObj();
    static ICaptureObj* GetCaptureObj();

protected:
    IModuleRoot() = default;

    static IModuleRoot* m_moduleRoot;
    ITraceFileObjManager* m_traceFileObjManager = nullptr;
    IConfigManager* m_configManager = nullptr;
    IMonitorObj* m_monitorObj = nullptr;
    ICaptureObj* m_captureObj = nullptr;
};
