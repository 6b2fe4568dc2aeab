#include "probecore/engine/ModuleRootLocal.h"

#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/NameResolver.h"
#include "probecore/engine/TraceFileObjManagerLocal.h"

ModuleRootLocal::ModuleRootLocal() {
    auto* traceFiles = new TraceFileObjManagerLocal();
    m_traceFileObjManager = traceFiles;
    m_configManager = new ConfigManagerLocal();
    traceFiles->SetConfigManager(m_configManager);
}

ModuleRootLocal::~ModuleRootLocal() = default;

void ModuleRootLocal::ConnectConfiguration() {
    NameResolver::SetConfigManager(m_configManager);
}
