/*
 * Puts the frames of one packet source through the physical, net/transport and application layers,
 * and spreads ticks, end of input, clearing and statistic reads over them. A frame takes either
 * Process alone, or ProcessApart and ProcessCounting, which share its work between two threads.
 * Initialize has to run before the first frame: processors enter m_timers while it runs, and
 * OnTimer reaches nothing outside that list.
 */
#include "probecore/engine/VaEngine.h"

#include "basekit/VaeLogger.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/PacketFlowIndex.h"
#include "probecore/stats/AppManager.h"
#include "probecore/stats/AppObjPending.h"
#include "probecore/stats/NetProcessor.h"
#include "probecore/stats/PacketProcessor.h"
#include "probecore/stats/PhysicalProcessor.h"
#include "probecore/stats/Utilization.h"

VaEngine::VaEngine(uint32_t medium, uint32_t linkSpeed, uint32_t flags, uint32_t crcLength)
    : m_medium(medium),
      m_linkSpeed(linkSpeed == 0 ? kDefaultLinkSpeed : linkSpeed),
      m_crcLength(crcLength),
      m_flags(flags) {
    if (medium != 0) {
        VaeLogger::AddLine("Only Ethernet medium type is supported!!");
    }
    // The layers are handed only *this, and GetRegistry dereferences m_registry, so the registry
    // must exist before the first layer is built.
    m_registry = std::make_unique<EngineRegistry>();
    m_physical = std::make_unique<PhysicalProcessor>(*this, m_medium, m_linkSpeed);
    m_net = std::make_unique<NetProcessor>(*this);
    m_app = std::make_unique<AppManager>(*this);
    if (IsTraceFile()) {
        m_flowIndex = std::make_unique<PacketFlowIndex>();
    }
}

VaEngine::~VaEngine() {
    // The layers first: their processors may still read the registry while they go.
    m_physical.reset();
    m_net.reset();
    m_app.reset();
    m_registry.reset();
    m_flowIndex.reset();
}

void VaEngine::Initialize() {
    m_physical->Initialize();
    m_net->Initialize();
    m_app->Initialize();
}

template <bool kWhole>
void VaEngine::ProcessLayers(ConstructFrame& frame) {
    // Both marks are reset before the layers run, so a frame that no flow takes is recorded as
    // such and not with marks left in a reused frame.
    frame.flowSerial = ConstructFrame::kNoFlow;
    frame.appId = ConstructFrame::kNoApp;
    if (kWhole ? m_physical->Process(frame) : frame.status == 0) {
        if (kWhole) {
            m_net->Process(frame);
        } else {
            m_net->ProcessWithoutTables(frame);
        }
    }
    if (m_flowIndex) {
        m_flowIndex->Record(frame.packetIndex, FlowMark{frame.flowSerial, frame.appId}, frame.timestamp);
    }
}

void VaEngine::Process(ConstructFrame& frame) {
    ProcessLayers<true>(frame);
}

void VaEngine::ProcessApart(ConstructFrame& frame) {
    ProcessLayers<false>(frame);
}

void VaEngine::ProcessCounting(ConstructFrame& frame) {
    // The physical layer's Process runs here and not in ProcessApart, so a frame given to both is
    // counted once; Process followed by this would count it twice.
    if (m_physical->Process(frame)) {
        m_net->ProcessTables(frame);
    }
}

void VaEngine::OnTimer(uint64_t now, uint64_t elapsed) {
    for (PacketProcessor* processor : m_timers) {
        processor->OnTimer(now, elapsed);
    }
}

void VaEngine::Finish(LastTick lastTick, void* context) {
    PacketProcessor* pending = m_app->GetPending();
    if (pending != nullptr) {
        pending->Finish();
    }
    if (lastTick != nullptr) {
        lastTick(context);
    }
    for (PacketProcessor* processor : m_timers) {
        // The pending processor has already finished above, ahead of the last tick. When there is
        // none, pending is null and the whole list is finished here.
        if (processor != pending) {
            processor->Finish();
        }
    }
}

void VaEngine::Clear() {
    m_physical->Clear();
    m_net->Clear();
    m_app->Clear();
}

double VaEngine::GetStatistic(StatisticId id) const {
    // The module sits in the upper 16 bits: id 65536005 gives 65536005 >> 16 = 1000, which the
    // application layer answers.
    switch (LayerOfModule(ModuleOf(id))) {
        case Layer::Application:
            return m_app->GetStatistic(id);
        case Layer::NetTransport:
            return m_net->GetStatistic(id);
        case Layer::Physical:
            break;
    }
    return m_physical->GetStatistic(id);
}

uint32_t VaEngine::SetLinkSpeed(uint32_t linkSpeed) {
    m_linkSpeed = m_physical->SetLinkSpeed(linkSpeed);
    return m_linkSpeed;
}

uint32_t VaEngine::CalcUtilization(uint64_t packets, uint64_t bytes, uint64_t elapsed) const {
    // The leading :: picks the free function; the member of the same name would otherwise hide it.
    return ::CalcUtilization(packets, bytes, elapsed, m_linkSpeed);
}

double VaEngine::CalcUtilizationFine(uint64_t packets, uint64_t bytes, uint64_t elapsed) const {
    return ::CalcUtilizationFine(packets, bytes, elapsed, m_linkSpeed);
}

void VaEngine::SetEventHook(EventHook hook, void* context) {
    m_hook = hook;
    m_hookContext = context;
}

void VaEngine::RaiseEvent(EventInfo* event, const ConstructFrame* frame) {
    if (m_hook != nullptr && event != nullptr && event->enabled) {
        m_hook(m_hookContext, event, frame);
    }
}

void VaEngine::RaiseEventOverThreshold(EventInfo* event, const ConstructFrame* frame, uint32_t value) {
    // The threshold itself counts: with a threshold of 100, a value of 100 raises the event and 99
    // does not. RaiseEvent still checks the enabled flag.
    if (event != nullptr && value >= event->threshold) {
        RaiseEvent(event, frame);
    }
}

void VaEngine::AddTimer(PacketProcessor* processor) {
    m_timers.push_back(processor);
}

void VaEngine::MarkFlowPacket(uint32_t packetIndex, uint32_t serial, uint16_t appId) {
    if (m_flowIndex) {
        m_flowIndex->SetMark(packetIndex, FlowMark{serial, appId});
    }
}
