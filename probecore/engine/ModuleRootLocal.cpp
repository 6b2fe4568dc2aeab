/*
 * Builds the engine's top-level objects and hands the one configuration manager to those that need
 * it. The constructor only wires them together; ConnectConfiguration later links the name resolver
 * and the advanced events to them.
 */
#include "probecore/engine/ModuleRootLocal.h"

#include "probecore/config/AdvEventConfigLocal.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/NameResolver.h"
#include "probecore/engine/CaptureObjLocal.h"
#include "probecore/engine/MonitorObjLocal.h"
#include "probecore/engine/TraceFileObjManagerLocal.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IVaEngine.h"

ModuleRootLocal::ModuleRootLocal() {
    auto* traceFiles = new TraceFileObjManagerLocal();
    m_traceFileObjManager = traceFiles;
    m_configManager = new ConfigManagerLocal();
    traceFiles->SetConfigManager(m_configManager);
    auto* monitor = new MonitorObjLocal();
    monitor->SetConfigManager(m_configManager);
    m_monitorObj = monitor;
    auto* capture = new CaptureObjLocal();
    capture->SetConfigManager(m_configManager);
    // The monitor must exist by now, as the capture object takes its packets from it.
    capture->SetMonitor(monitor);
    m_captureObj = capture;
}

ModuleRootLocal::~ModuleRootLocal() {
    // The configuration goes before the monitor and the capture object: they must not
    // keep it.
    static_cast<MonitorObjLocal*>(m_monitorObj)->SetConfigManager(nullptr);
    static_cast<CaptureObjLocal*>(m_captureObj)->SetConfigManager(nullptr);
}

void ModuleRootLocal::ConnectConfiguration() {
    NameResolver::SetConfigManager(m_configManager);
    // A configuration of another type, or none, fails the cast and is left without a source.
    if (auto* advanced = dynamic_cast<AdvEventConfigLocal*>(m_configManager->GetAdvEventConfig())) {
        // The live engine is made when the monitor starts: ask for it at each use.
        advanced->SetRegisterMgrSource([this]() -> IRegisterMgr* {
            // Null until the monitor's first Start. A second Start replaces the engine, so a
            // pointer kept from an earlier call would dangle. The lambda holds this, so it may run
            // only while the root lives.
            IVaEngine* engine = m_monitorObj != nullptr ? m_monitorObj->GetVaEngine() : nullptr;
            return engine != nullptr ? engine->GetRegisterMgr() : nullptr;
        });
    }
}
