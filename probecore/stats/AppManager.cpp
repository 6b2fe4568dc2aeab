#include "probecore/stats/AppManager.h"

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"

AppManager::AppManager(VaEngine& engine) : m_engine(engine) {}

AppManager::~AppManager() = default;

void AppManager::Initialize() {}

bool AppManager::Process(ConstructFrame& /*frame*/) {
    return false;
}

double AppManager::GetStatistic(uint32_t /*id*/) const {
    return 0.0;
}

void AppManager::Clear() {}
