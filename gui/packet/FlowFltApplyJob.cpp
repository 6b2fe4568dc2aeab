#include "gui/packet/FlowFltApplyJob.h"

#include <vector>

#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IVaEngine.h"

FlowFltApplyJob::FlowFltApplyJob(IDissectEngine* source, IVaEngine* engine, const AppFlow* flow)
    : m_source(source), m_engine(engine), m_flow(flow) {}

void FlowFltApplyJob::Run() {
    if (m_engine == nullptr || m_flow == nullptr) {
        return;
    }
    std::vector<uint32_t> packets;
    m_engine->GetFlowPackets(m_flow, packets, 0);
    // An engine without a flow index (or an empty flow) gives no packet: the list
    // then shows none rather than a stale set.
    m_source->SetFilteredList(packets.data(), uint32_t(packets.size()));
}
