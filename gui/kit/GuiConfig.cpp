/*
 * Holds one unowned pointer that both getters read on each call, so a newly installed manager
 * takes effect immediately.
 */
#include "gui/kit/GuiConfig.h"

#include "probecore/include/IConfigManager.h"

namespace {
IConfigManager* g_manager = nullptr;
}

void SetConfigManager(IConfigManager* manager) {
    g_manager = manager;
}

IConfigManager* GetConfigManager() {
    return g_manager;
}

IGeneralConfig* GetGeneralConfig() {
    return g_manager != nullptr ? g_manager->GetGeneralConfig() : nullptr;
}
