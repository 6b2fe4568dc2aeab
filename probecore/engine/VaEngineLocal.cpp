/*
 * Joins the engine core to its register manager, history, event manager and list views, and
 * forwards most calls straight to the core's layers. What it adds is order: a frame passes the
 * core before the packet events are checked, and a tick runs the core's timers, then the history,
 * then the statistic events. It also keeps its own list of applications, filled as they are
 * enabled or added, because GetApplicationList answers from that list.
 */
#include "probecore/engine/VaEngineLocal.h"

#include <algorithm>

#include "probecore/config/EventSettingLocal.h"
#include "probecore/engine/EventManagerLocal.h"
#include "probecore/engine/Filter.h"
#include "probecore/engine/HistoryDataMgrLocal.h"
#include "probecore/engine/PacketFlowIndex.h"
#include "probecore/engine/RegisterMgrLocal.h"
#include "probecore/include/AppObject.h"
#include "probecore/stats/AppManager.h"
#include "probecore/stats/HostListLocal.h"
#include "probecore/stats/MatrixListLocal.h"
#include "probecore/stats/NetProcessor.h"
#include "probecore/stats/PhysicalProcessor.h"
#include "probecore/stats/VlanListLocal.h"

namespace {

// The event settings as the component holds them before any file is read.
const IEventSetting& DefaultEventSetting() {
    // Built on the first call and kept until the program ends, so the reference outlives the call
    // that asked for it.
    static const EventSettingLocal defaults;
    return defaults;
}

// The view in slot, made around table on the first request (a null table: the
// layer's option is off, and the view reads empty).
template <class Local, class View, class Table>
View* ViewOf(std::unique_ptr<View>& slot, const Table* table) {
    // The table counts only on the first request; later calls return the existing view and ignore
    // it. The layers' options must therefore be settled before a list is first asked for.
    if (!slot) {
        slot = std::make_unique<Local>(table);
    }
    return slot.get();
}

}  // namespace

VaEngineLocal::VaEngineLocal(uint32_t medium, uint32_t linkSpeed, uint32_t flags, const IEventSetting* eventSetting)
    : m_core(medium, linkSpeed, flags, VaEngine::kCrcLength), m_defaultEventSetting(eventSetting == nullptr) {
    m_registerMgr = std::make_unique<RegisterMgrLocal>(&m_core.GetRegistry());
    m_history = std::make_unique<HistoryDataMgrLocal>(m_core);
    m_events = std::make_unique<EventManagerLocal>(m_core, eventSetting ? *eventSetting : DefaultEventSetting());
}

VaEngineLocal::~VaEngineLocal() {
    m_vlanView.reset();
    m_phyHostView.reset();
    m_phyMatrixView.reset();
    m_netHostView.reset();
    m_netMatrixView.reset();
    m_history.reset();
    m_events.reset();  // unhooks itself from the core, which is still whole
    m_registerMgr.reset();
    m_applications.clear();
}

void VaEngineLocal::UseEventSetting(const IEventSetting& eventSetting) {
    // The flag is cleared below, so configured settings are taken at most once, and a facade built
    // with settings ignores the call.
    if (!m_defaultEventSetting) {
        return;
    }
    // The old manager unhooks itself from the core when it goes, so it goes first.
    m_events.reset();
    // Assignment alone would build the new manager while the old one still lives, and the two
    // would compete for the core's single event hook.
    m_events = std::make_unique<EventManagerLocal>(m_core, eventSetting);
    m_defaultEventSetting = false;
}

uint32_t VaEngineLocal::SetLinkSpeed(uint32_t linkSpeed) {
    return m_core.SetLinkSpeed(linkSpeed);
}

bool VaEngineLocal::GetPhysicalSummary(PhysicalSummary& out) {
    m_core.GetPhysical().GetSummary(out);
    return true;
}

IVlanList* VaEngineLocal::GetVlanList() {
    return ViewOf<VlanListLocal>(m_vlanView, m_core.GetPhysical().GetVlanList());
}

IPhyHostList* VaEngineLocal::GetPhyHostList() {
    return ViewOf<PhyHostListLocal>(m_phyHostView, m_core.GetPhysical().GetPhyHostList());
}

IPhyMatrixList* VaEngineLocal::GetPhyMatrixList() {
    return ViewOf<PhyMatrixListLocal>(m_phyMatrixView, m_core.GetPhysical().GetPhyMatrixList());
}

void VaEngineLocal::GetNetSummary(NetSummary& out) {
    m_core.GetNet().GetSummary(out);
}

void VaEngineLocal::GetIcmpCounters(uint32_t out[39]) {
    m_core.GetNet().GetIcmpCounters(out);
}

INetHostList* VaEngineLocal::GetNetHostList() {
    return ViewOf<NetHostListLocal>(m_netHostView, m_core.GetNet().GetNetHostList());
}

INetMatrixList* VaEngineLocal::GetNetMatrixList() {
    return ViewOf<NetMatrixListLocal>(m_netMatrixView, m_core.GetNet().GetNetMatrixList());
}

AppObject* VaEngineLocal::GetAppObj(uint16_t id) {
    return m_core.GetApp().GetAppObject(id);
}

bool VaEngineLocal::EnableApplication(uint16_t id, uint32_t maxFlows, uint16_t transportMask,
                                      const std::string& ports) {
    // A result of 0 means the application was not added; the list then stays as it was.
    if (m_core.GetApp().AddApplication(id, maxFlows, transportMask, ports) == 0) {
        return false;
    }
    const AppObject* app = m_core.GetApp().GetAppObject(id);
    m_applications.push_back({id, app ? app->GetName() : std::wstring(), app ? app->GetDescription() : std::wstring()});
    return true;
}

bool VaEngineLocal::AddSmellApplication(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                                        Filter* smellFilter, uint16_t smellCount) {
    // Ownership of smellFilter passes to the application manager here, so the caller must not
    // delete it. The description is handed on first and moved into the list only afterwards; the
    // other order would pass on an emptied string.
    const uint16_t id = m_core.GetApp().AddCustomBySmell(name, description, maxFlows, std::unique_ptr<Filter>(smellFilter), smellCount);
    m_applications.push_back({id, name, std::move(description)});
    return true;
}

bool VaEngineLocal::AddPortApplication(const std::wstring& name, std::wstring description, uint32_t maxFlows,
                                       uint16_t transportMask, const std::string& ports) {
    const uint16_t id = m_core.GetApp().AddCustomByPort(name, description, maxFlows, transportMask, ports);
    m_applications.push_back({id, name, std::move(description)});
    return true;
}

void VaEngineLocal::GetApplicationList(std::vector<ApplicationItem>& out) {
    out = m_applications;
}

void VaEngineLocal::GetFlowPackets(const AppFlow* flow, std::vector<uint32_t>& out, uint32_t maxCount) {
    // Only a trace file's engine has an index. For a live engine out is left untouched, so the
    // caller must not take old contents for a result.
    if (PacketFlowIndex* index = m_core.GetFlowIndex()) {
        index->GetFlowPackets(flow, out, maxCount);
    }
}

IRegisterMgr* VaEngineLocal::GetRegisterMgr() {
    return m_registerMgr.get();
}

double VaEngineLocal::GetStatistic(uint32_t id) {
    return m_core.GetStatistic(id);
}

void VaEngineLocal::Reset() {
    // Counters, history and events are emptied, but m_applications and the views already made
    // stay, so pointers to those views remain usable after a reset.
    m_core.Clear();
    m_history->ResetHistory();
    m_events->ResetEvents();
    m_events->ResetStatisticEvents();
}

bool VaEngineLocal::IsTraceFile() {
    return m_core.IsTraceFile();
}

IHistoryDataMgr* VaEngineLocal::GetHistoryDataMgr() {
    return m_history.get();
}

IEventManager* VaEngineLocal::GetEventManager() {
    return m_events.get();
}

void VaEngineLocal::Process(ConstructFrame& frame) {
    m_core.Process(frame);
    m_events->CheckPacketEvents(frame);
}

void VaEngineLocal::ProcessApart(ConstructFrame& frame) {
    m_core.ProcessApart(frame);
    m_events->CheckPacketEvents(frame);
}

void VaEngineLocal::OnTimer(uint64_t now, uint64_t elapsed, bool last, bool sampled) {
    // The timers go first so that the history and the statistic events read the figures as this
    // tick leaves them. A tick with sampled false skips only the history; the statistic events are
    // still checked.
    m_core.OnTimer(now, elapsed);
    if (sampled) {
        m_history->Sample(now, last, elapsed);
    }
    m_events->CheckStatisticEvents(now, elapsed);
}

void VaEngineLocal::Finish(uint64_t end, uint64_t elapsed) {
    // The core takes a plain function pointer and a context, so the tick's values travel in this
    // struct. It can live on the stack because the core calls Run before its Finish returns and
    // does not keep the pointer.
    struct LastTick {
        VaEngineLocal* engine;
        uint64_t end;
        uint64_t elapsed;
        static void Run(void* context) {
            const auto* tick = static_cast<const LastTick*>(context);
            // This is the facade's OnTimer, not the core's, so the closing stretch also reaches
            // the history and the statistic events. If the previous tick was at 10 s and the trace
            // ends at 10.4 s, elapsed is 400000000 ns.
            tick->engine->OnTimer(tick->end, tick->elapsed, true);
        }
    } last{this, end, elapsed};
    m_core.Finish(&LastTick::Run, &last);
}
