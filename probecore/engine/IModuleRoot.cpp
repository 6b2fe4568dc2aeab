#include "probecore/include/IModuleRoot.h"

#include "basekit/VaeLogger.h"
#include "probecore/config/NameResolver.h"
#include "probecore/engine/ModuleRootLocal.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/ITraceFileObjManager.h"

IModuleRoot* IModuleRoot::m_moduleRoot = nullptr;

IModuleRoot::~IModuleRoot() {
    // In creation order: the trace files close first (each waits for its post
    // analysis), the configuration saves what changed while nothing reads it any
    // more, and the monitor and capture objects go last.
    delete m_traceFileObjManager;
    m_traceFileObjManager = nullptr;
    // The resolvers must not keep the name table of a manager that is going.
    NameResolver::SetConfigManager(nullptr);
    delete m_configManager;
    m_configManager = nullptr;
    delete m_monitorObj;
    m_monitorObj = nullptr;
    delete m_captureObj;
    m_captureObj = nullptr;
}

IModuleRoot* IModuleRoot::GetInstance() {
    if (m_moduleRoot == nullptr) {
        m_moduleRoot = new ModuleRootLocal();
    }
    return m_moduleRoot;
}

void IModuleRoot::Initialize(const std::string& baseDir) {
    auto* root = static_cast<ModuleRootLocal*>(GetInstance());
    IConfigManager* config = root->m_configManager;
    config->SetBaseDir(baseDir);
    VaeLogger::Init(config->GetLogDir(), 1024, 10, "tarvine");
    config->LoadAll();
    // The mail action's client uses the system's sockets directly: nothing to start.
    root->ConnectConfiguration();
}

void IModuleRoot::RealseInstance() {
    if (m_moduleRoot == nullptr) {
        return;
    }
    // The receive thread feeds the capture and the monitor's engine: stop both (the
    // monitor joins the thread) before anything it uses is deleted.
    if (m_moduleRoot->m_captureObj != nullptr) {
        m_moduleRoot->m_captureObj->Stop();
    }
    if (m_moduleRoot->m_monitorObj != nullptr) {
        m_moduleRoot->m_monitorObj->Stop();
    }
    delete m_moduleRoot;
    m_moduleRoot = nullptr;
}

ITraceFileObjManager* IModuleRoot::GetTraceFileObjManager() {
    return GetInstance()->m_traceFileObjManager;
}

IConfigManager* IModuleRoot::GetConfigManager() {
    return GetInstance()->m_configManager;
}

IMonitorObj* IModuleRoot::GetMonitorObj() {
    return GetInstance()->m_monitorObj;
}

ICaptureObj* IModuleRoot::GetCaptureObj() {
    return GetInstance()->m_captureObj;
}
