/*
 * Parks flows until their application is known. Classify enters a flow in both the active list and
 * AppManager's flow table; Reclassify and Resolve take it out of both, and Transfer then lets the
 * chosen application adopt it. Spent flow objects wait in the recycled list for Classify to reuse.
 * The flow table stores list positions, so a change to one has to be matched in the other.
 */
#include "probecore/stats/AppObjPending.h"

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/AppFlowPending.h"
#include "probecore/stats/AppManager.h"

AppObjPending::AppObjPending(VaEngine& engine)
    : AppObjBase(engine, kMaxPendingFlows, kAppPending, L"", L"", nullptr),
      m_fallback(engine.GetApp().GetApplication(kAppOthers)) {}

AppObjPending::~AppObjPending() {
    DeleteListedFlows();
}

void AppObjPending::DeleteListedFlows() {
    for (AppFlowBase* flow : ActiveList()) {
        delete flow;
    }
    for (AppFlowBase* flow : RecycledList()) {
        delete flow;
    }
    ActiveList().clear();
    RecycledList().clear();
    ActiveChanged();
}

uint32_t AppObjPending::GetFlowCount() const {
    return GetActiveCount();
}

void AppObjPending::RemoveFlow(FlowPosition position) {
    Resolve(position, true);
}

bool AppObjPending::Process(ConstructFrame& /*frame*/) {
    // The final application counts a pending flow's frames when it adopts the flow.
    return true;
}

void AppObjPending::OnTimer(uint64_t now, uint64_t elapsed) {
    Ages().OnTick(now, elapsed);
    while (!ActiveList().empty()) {
        // The front counts as the longest idle, so the first flow within the limit ends the scan;
        // an age of exactly 60 s still waits. Resolve takes the front off the active list, which
        // is what advances the loop.
        if (Ages().Age(ActiveList().front()->GetLastTime(), now) <= kPendingTime) {
            break;
        }
        Resolve(ActiveList().begin(), true);
    }
}

void AppObjPending::Finish() {
    while (!ActiveList().empty()) {
        // With aged false the flow is handed over still marked active, since the input ended
        // rather than the conversation.
        Resolve(ActiveList().begin(), false);
    }
}

void AppObjPending::Clear() {
    DeleteListedFlows();
    AppObjBase::Clear();
}

bool AppObjPending::Classify(const FlowKey& key, ConstructFrame& frame) {
    AppManager& manager = GetEngine().GetApp();
    const std::vector<SmellCandidate>& smellList = manager.GetSmellList();
    FlowList& active = ActiveList();
    FlowList& free = RecycledList();
    AppFlowPending* flow;
    // A recycled object is preferred to a new one. Each successful branch leaves the flow at the
    // back of the active list, where the table entry set below expects it.
    if (!free.empty()) {
        flow = static_cast<AppFlowPending*>(free.back());
        MoveToActiveBack(free, std::prev(free.end()));
        flow->Reinit(frame, smellList);
    } else if (GetActiveCount() >= kMaxPendingFlows) {
        flow = static_cast<AppFlowPending*>(active.front());
        // A full table gives up its front flow only after kTakeOverTime of idleness; before that
        // the new flow is refused and the old one stays.
        if (Ages().Age(flow->GetLastTime(), frame.timestamp) < kTakeOverTime) {
            Refuse(key, 1);
            return false;
        }
        Touch(active.begin());
        // Erase and Transfer need the old conversation's key and packets, so both come before
        // Reinit.
        manager.GetFlowTable().Erase(flow->GetKey());
        // What it counted goes to "Others".
        Transfer(*flow, m_fallback, nullptr);
        flow->Reinit(frame, smellList);
    } else {
        flow = new AppFlowPending(this, frame, smellList);
        PushActive(flow);
    }
    // Payload in the first frame marks the ports as tried, so Resolve later skips the lookup; a
    // bare SYN leaves it to be done.
    flow->SetPortsTried(frame.l4PayloadLength > 0);
    manager.GetFlowTable()[key] = std::prev(active.end());
    manager.FlowTableChanged();
    if (GetEngine().HasFlowIndex()) {
        flow->AddPacket(frame.packetIndex);
    }
    return flow->AppFlowBase::Process(frame);
}

void AppObjPending::Reclassify(AppFlowPending& flow, AppObjBase* app, ConstructFrame& frame) {
    AppManager& manager = GetEngine().GetApp();
    AppManager::FlowTable& table = manager.GetFlowTable();
    if (const FlowPosition* found = table.Find(flow.GetKey())) {
        // Copied out first, because found points into a table slot that Erase may fill with
        // another entry.
        const FlowPosition position = *found;
        table.Erase(flow.GetKey());
        manager.FlowTableChanged();
        MoveToRecycled(position);
    }
    Transfer(flow, app, &frame);
}

bool AppObjPending::TryClassify(AppFlowPending& flow, ConstructFrame& frame) {
    AppObjBase* app = GetEngine().GetApp().FindAppByFlowPorts(flow);
    if (app == nullptr) {
        return false;
    }
    Reclassify(flow, app, frame);
    return true;
}

void AppObjPending::Resolve(FlowPosition position, bool aged) {
    AppFlowPending& flow = static_cast<AppFlowPending&>(**position);
    AppManager& manager = GetEngine().GetApp();
    manager.GetFlowTable().Erase(flow.GetKey());
    manager.FlowTableChanged();
    // Recycling keeps the object alive, so flow can still be read below.
    MoveToRecycled(position);
    flow.SetActive(!aged);
    AppObjBase* app = flow.GetPortsTried() ? nullptr : manager.FindAppByFlowPorts(flow);
    Transfer(flow, app != nullptr ? app : m_fallback, nullptr);
}

void AppObjPending::Transfer(AppFlowPending& flow, AppObjBase* app, ConstructFrame* frame) {
    AppFlowBase* adopted = app->AdoptFlow(flow, frame);
    if (adopted == nullptr) {
        return;  // its table is full: counted there as refused; the marks are lost
    }
    VaEngine& engine = GetEngine();
    if (engine.HasFlowIndex()) {
        for (const uint32_t packet : flow.GetPackets()) {
            engine.MarkFlowPacket(packet, adopted->GetSerial(), app->GetAppId());
        }
    }
}
