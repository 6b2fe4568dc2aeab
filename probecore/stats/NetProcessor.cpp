#include "probecore/stats/NetProcessor.h"

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/AppManager.h"

NetProcessor::NetProcessor(VaEngine& engine) : m_engine(engine) {}

NetProcessor::~NetProcessor() = default;

void NetProcessor::Initialize() {}

bool NetProcessor::Process(ConstructFrame& frame) {
    if (!frame.IsIpv4()) {
        return false;
    }
    m_engine.GetApp().Process(frame);
    return true;
}

double NetProcessor::GetStatistic(uint32_t /*id*/) const {
    return 0.0;
}

void NetProcessor::Clear() {}
