/*
 * Keeps the flows of one application and the totals shown for it. Flow objects are built one after
 * another in a block sized for the flow limit and stay there until Clear or destruction; an object
 * in use sits in m_active, least recently used first, and a finished one in m_recycled. TakeFlow
 * finds an object for a new conversation and enters its list position in the AppManager's flow
 * table, so lists and table must change together. Conversations without room go to Refuse. OnTimer
 * ages flows and turns the growth of the totals into rates, while readers on other threads see
 * atomics and relaxed values.
 */
#include "probecore/stats/AppObjBase.h"

#include <wx/string.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "basekit/CounterGrowth.h"
#include "basekit/ProcessHashKey.h"
#include "basekit/VaeLogger.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/AppFlowBase.h"
#include "probecore/stats/AppManager.h"

namespace {

// The counters every application registers, in registration order. The flow
// counts in use are gauges: history must not show their differences.
struct AppObjBaseCounterRow {
    uint32_t counter;
    const wchar_t* name;
    uint32_t kind;
    const wchar_t* unit = L"";
};
constexpr AppObjBaseCounterRow kAppObjBaseCounters[] = {
    {AppObject::APP_PACKETS, L"Packets", COUNTER_COUNT},
    {AppObject::APP_BYTES, L"Bytes", COUNTER_COUNT},
    {AppObject::APP_CURRENT_UTILIZATION, L"Current Utilization", COUNTER_VALUE, L"%"},
    {AppObject::APP_MAX_UTILIZATION, L"Max Utilization", COUNTER_VALUE, L"%"},
    {AppObject::APP_AVERAGE_UTILIZATION, L"Average Utilization", COUNTER_VALUE, L"%"},
    {AppObject::APP_CURRENT_BANDWIDTH, L"Current Bandwidth", COUNTER_VALUE},
    {AppObject::APP_MAX_BANDWIDTH, L"Max Bandwidth", COUNTER_VALUE},
    {AppObject::APP_AVERAGE_BANDWIDTH, L"Average Bandwidth", COUNTER_VALUE},
    {AppObject::APP_RETRIES, L"Retries", COUNTER_COUNT},
    {AppObject::APP_TOTAL_FLOWS, L"Total Flows", COUNTER_COUNT},
    {AppObject::APP_ACTIVE_FLOWS, L"Active Flows", COUNTER_VALUE},
    {AppObject::APP_RECYCLED_FLOWS, L"Recycled Flows", COUNTER_COUNT},
    {AppObject::APP_CURRENT_FLOWS, L"Current Flows", COUNTER_VALUE},
    {AppObject::APP_REFUSED_FLOWS, L"Refused Flows", COUNTER_COUNT},
    {AppObject::APP_REFUSED_PACKETS, L"Refused Packets", COUNTER_COUNT},
};

// A conversation's 64-bit hash under the process's key, the same from both ends
// (the sum of the two ends' hashes, each its address code and port), never 0.
uint64_t ConversationHash(const FlowKey& key) {
    const uint64_t h = ProcessKeyedMix(key.a, key.portA) + ProcessKeyedMix(key.b, key.portB);
    // Refuse uses 0 for a free slot, so a sum that wraps to 0 is stored as 1.
    return h == 0 ? 1 : h;
}

// The limit sizes the flow block allocated up front, so a configured value above kMaxFlowLimit is
// cut and logged rather than refused.
uint32_t BoundFlowLimit(uint32_t maxFlows, uint16_t appId) {
    if (maxFlows <= AppObjBase::kMaxFlowLimit) {
        return maxFlows;
    }
    VaeLogger::AddLineV("Application %u: flow limit %u is above %u, %u used.", unsigned(appId), maxFlows,
                        AppObjBase::kMaxFlowLimit, AppObjBase::kMaxFlowLimit);
    return AppObjBase::kMaxFlowLimit;
}

// Bytes a list node takes from the node room (two links and the pointer, with slack).
constexpr size_t kListNodeRoom = 4 * sizeof(void*);

// Rounds the size up so that each slot in the block is aligned for any ordinary type. With an
// alignment of 16, a 200-byte flow takes (200 + 15) / 16 * 16 = 208 bytes. A size of 0 stands for
// a plain AppFlowBase.
size_t FlowStride(size_t flowSize) {
    constexpr size_t kAlign = alignof(std::max_align_t);
    const size_t size = flowSize != 0 ? flowSize : sizeof(AppFlowBase);
    return (size + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

// Elapsed is in nanoseconds and a kilobit is 1024 bits: 128000 bytes in 1000000000 ns give 1000.
// No elapsed time gives 0 instead of a division by zero.
double CalcKbps(uint64_t bytes, uint64_t elapsed) {
    if (elapsed == 0) {
        return 0.0;
    }
    return double(bytes) * 8.0 * (1.0 / 1024.0) * 1000000000.0 / double(elapsed);
}

// Members are initialised in the order the class declares them, whatever the order here.
// m_maxFlows and m_flowStride must therefore be declared before the storage they size, and m_nodes
// before the two lists that allocate from it.
AppObjBase::AppObjBase(VaEngine& engine, uint32_t maxFlows, uint16_t appId, const wchar_t* name,
                       const wchar_t* description, const wchar_t* key, size_t flowSize)
    : m_engine(engine),
      m_moduleKey(std::wstring(L"app.") + (key != nullptr ? key : name)),
      m_name(name),
      m_description(description),
      m_appId(appId),
      m_maxFlows(appId == kAppPending ? maxFlows : BoundFlowLimit(maxFlows, appId)),
      m_flowStride(FlowStride(flowSize)),
      // Default-initialised (not zeroed), so the pages stay untouched until used.
      m_flowStorage(appId == kAppPending ? nullptr : new std::byte[size_t(m_maxFlows) * m_flowStride]),
      m_nodeStorage(new std::byte[size_t(m_maxFlows) * kListNodeRoom]),
      m_nodes(m_nodeStorage.get(), size_t(m_maxFlows) * kListNodeRoom),
      m_active(&m_nodes),
      m_recycled(&m_nodes) {
    // Comes before the early return, so the pending application is registered for ticks too.
    engine.AddTimer(this);
    if (appId == kAppPending) {
        return;  // its flows live in its lists only; it shows no statistics
    }
    // make_unique sets the pointers to null. For the pending application the array itself stays
    // null, which GetFlow checks.
    m_flows = std::make_unique<std::atomic<AppFlowBase*>[]>(m_maxFlows);
    EngineRegistry& registry = engine.GetRegistry();
    registry.RegisterModule(appId, m_moduleKey.c_str(), m_name.c_str());
    std::vector<CounterDef> counters;
    for (const AppObjBaseCounterRow& row : kAppObjBaseCounters) {
        counters.push_back({appId, row.counter, row.name, row.kind, true, row.unit});
    }
    registry.RegisterStatistics(counters);
}

AppObjBase::~AppObjBase() {
    DeleteOwnedFlows();
}

// The flows lie inside m_flowStorage, so they are destroyed in place and never deleted one by one;
// the virtual destructor runs that of the derived class. The block itself stays and is filled
// again from slot 0.
void AppObjBase::DeleteOwnedFlows() {
    const uint32_t count = m_flowCount.load(std::memory_order_relaxed);
    m_flowCount.store(0, std::memory_order_release);
    for (uint32_t i = 0; i < count; ++i) {
        m_flows[i].load(std::memory_order_relaxed)->~AppFlowBase();
        m_flows[i].store(nullptr, std::memory_order_relaxed);
    }
}

// True when the counter had no name in the registry before the call. It is registered in either
// case.
bool AppObjBase::RegisterCounter(uint32_t counter, const wchar_t* name, uint32_t type) {
    EngineRegistry& registry = m_engine.GetRegistry();
    const bool known = !registry.GetStatisticName(MakeStatisticId(m_appId, counter)).empty();
    const CounterDef row{m_appId, counter, name, type};
    registry.RegisterStatistics({&row, 1});
    return !known;
}

EventInfo* AppObjBase::RegisterEvent(uint32_t event, const wchar_t* name, uint32_t severity) {
    return m_engine.GetRegistry().RegisterEvent(m_appId, event, name, severity);
}

double AppObjBase::GetStatistic(uint32_t counter) const {
    const uint64_t packets = m_packets.Get();
    const uint64_t bytes = m_bytes.Get();
    switch (CounterOf(counter)) {
        case APP_TOTAL_FLOWS:
            return double(GetFlowCount() + uint64_t(m_recycledCount.Get()));
        case APP_CURRENT_FLOWS:
            return double(GetFlowCount());
        case APP_RECYCLED_FLOWS:
            return double(m_recycledCount.Get());
        case APP_ACTIVE_FLOWS:
            return double(m_activeCount.Get());
        case APP_PACKETS:
            return double(packets);
        case APP_BYTES:
            return double(bytes);
        case APP_CURRENT_UTILIZATION:
            // Utilizations are held as whole hundredths of a percent: 4250 reads as 42.5.
            return m_currentUtilization.Get() / 100.0;
        case APP_MAX_UTILIZATION:
            return m_maxUtilization.Get() / 100.0;
        case APP_AVERAGE_UTILIZATION:
            return m_averageUtilization.load(std::memory_order_acquire) / 100.0;
        case APP_CURRENT_BANDWIDTH:
            return m_currentBandwidth.load(std::memory_order_relaxed);
        case APP_MAX_BANDWIDTH:
            return m_maxBandwidth.load(std::memory_order_relaxed);
        case APP_AVERAGE_BANDWIDTH:
            return m_averageBandwidth.load(std::memory_order_acquire);
        case APP_RETRIES:
            return double(m_retries.Get());
        case APP_LAST_TIME:
            return double(m_lastTime.Get());
        case APP_REFUSED_FLOWS:
            return double(m_refusedFlows.Get());
        case APP_REFUSED_PACKETS:
            return double(m_refusedPackets.Get());
        default:
            return GetExtStatistic(CounterOf(counter));
    }
}

double AppObjBase::GetExtStatistic(uint32_t /*counter*/) const {
    return 0.0;
}

// The acquire load pairs with the release store in Own, so for an index below the count the
// pointer is already in place and can be read relaxed. Null when the index is out of range.
AppFlow* AppObjBase::GetFlow(uint32_t index) const {
    if (m_flows == nullptr || index >= m_flowCount.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return m_flows[index].load(std::memory_order_relaxed);
}

bool AppObjBase::MatchFlow(const ConstructFrame& /*frame*/) {
    return false;
}

uint32_t AppObjBase::GetFlowCount() const {
    return m_flowCount.load(std::memory_order_relaxed);
}

AppFlowBase* AppObjBase::CreateFlow() {
    return NewFlow<AppFlowBase>(this);
}

// Gives the slot at index m_flowCount: with 3 flows and a stride of 208, byte 624. The count moves
// on only in Own, so each flow built here must be owned before the next is made, or both would
// share a slot. The caller checks first that the count is below m_maxFlows.
void* AppObjBase::NextFlowSlot(size_t size) {
    if (size > m_flowStride) {
        std::abort();  // a flow class larger than the size its application was made with
    }
    return m_flowStorage.get() + size_t(m_flowCount.load(std::memory_order_relaxed)) * m_flowStride;
}

void AppObjBase::Own(AppFlowBase* flow) {
    const uint32_t count = m_flowCount.load(std::memory_order_relaxed);
    m_flows[count].store(flow, std::memory_order_relaxed);
    // Released after the pointer: a reader that sees the count sees the flow.
    m_flowCount.store(count + 1, std::memory_order_release);
}

bool AppObjBase::Process(ConstructFrame& frame) {
    // Tested before the packet is added: a count of 0 marks the first frame since the start or the
    // last Clear.
    if (m_packets.Get() == 0) {
        m_firstTime.Set(frame.timestamp);
    }
    m_lastTime.Set(frame.timestamp);
    m_packets.Add(1);
    m_bytes.Add(frame.frameLength);
    return true;
}

void AppObjBase::OnTimer(uint64_t now, uint64_t elapsed) {
    // Least recently used first: stop at the first flow young enough. A flow
    // stamped after now was last seen before the clock stepped back.
    m_ages.OnTick(now, elapsed);
    // The loop ends because RemoveFlow takes the front out of m_active each time. Stopping at the
    // first young flow relies on Touch having kept the list in order of use.
    while (!m_active.empty()) {
        if (m_ages.Age(m_active.front()->GetLastTime(), now) <= kAgingTime) {
            break;
        }
        RemoveFlow(m_active.begin());
    }
    const uint64_t packets = m_packets.Get();
    const uint64_t bytes = m_bytes.Get();
    // AdoptFlow adds a pending flow's earlier packets and bytes in one step, so they all count as
    // growth of the tick in which the flow was adopted.
    const uint64_t tickBytes = CounterGrowth(bytes, m_lastBytes);
    const uint64_t tickPackets = CounterGrowth(packets, m_lastPackets);
    const uint32_t utilization = m_engine.CalcUtilization(tickPackets, tickBytes, elapsed);
    m_currentUtilization.Set(utilization);
    if (utilization > m_maxUtilization.Get()) {
        m_maxUtilization.Set(utilization);
    }
    const double bandwidth = CalcKbps(tickBytes, elapsed);
    m_currentBandwidth.store(bandwidth, std::memory_order_relaxed);
    if (bandwidth > m_maxBandwidth.load(std::memory_order_relaxed)) {
        m_maxBandwidth.store(bandwidth, std::memory_order_relaxed);
    }
    if (packets != 0) {
        // Quiet ticks lengthen the time but do not publish a new average. With ticks of 1 s,
        // 128000 bytes in the first give 1000; three quiet ticks leave that standing; another
        // 128000 bytes in the fifth give 256000 bytes over 5 s, which is 400.
        m_tickedSinceFirst += elapsed;
        if (tickPackets != 0) {
            // Each average is published whole, after this tick's maximum: a reader
            // never combines the totals of one tick with the time of another.
            m_averageUtilization.store(m_engine.CalcUtilization(packets, bytes, m_tickedSinceFirst),
                                       std::memory_order_release);
            m_averageBandwidth.store(CalcKbps(bytes, m_tickedSinceFirst), std::memory_order_release);
        }
    }
    m_lastBytes = bytes;
    m_lastPackets = packets;
}

void AppObjBase::Clear() {
    // The flows and the application's own tables are freed below and in the derived Clear.
    ++m_generation;
    m_packets.Set(0);
    m_bytes.Set(0);
    m_retries.Set(0);
    m_recycledCount.Set(0);
    m_currentUtilization.Set(0);
    m_maxUtilization.Set(0);
    m_currentBandwidth.store(0.0, std::memory_order_relaxed);
    m_maxBandwidth.store(0.0, std::memory_order_relaxed);
    m_firstTime.Set(0);
    m_lastTime.Set(0);
    m_lastBytes = 0;
    m_lastPackets = 0;
    m_tickedSinceFirst = 0;
    m_averageUtilization.store(0, std::memory_order_relaxed);
    m_averageBandwidth.store(0.0, std::memory_order_relaxed);
    m_refusedFlows.Set(0);
    m_refusedPackets.Set(0);
    if (m_refusedKeys != nullptr) {
        std::fill_n(m_refusedKeys.get(), kRefusedKeys, 0);
    }
    m_refusalLogged = false;
    // The flow table holds positions in these lists, so AppManager::Clear empties it before
    // calling here. Both lists must let go of their nodes before the node room is released. They
    // hold plain pointers, so the flows themselves are destroyed last.
    m_active.clear();
    m_recycled.clear();
    m_nodes.release();  // back to the start of the node room
    ActiveChanged();
    DeleteOwnedFlows();
}

// Splicing relinks the node without allocating, and iterators to it stay valid. The position
// stored in the flow table therefore still finds the flow after the move.
void AppObjBase::Touch(FlowPosition position) {
    m_active.splice(m_active.end(), m_active, position);
}

void AppObjBase::MoveToRecycled(FlowPosition position) {
    m_recycled.splice(m_recycled.end(), m_active, position);
    ActiveChanged();
}

void AppObjBase::MoveToActiveBack(FlowList& from, FlowPosition position) {
    m_active.splice(m_active.end(), from, position);
    ActiveChanged();
}

// Takes a new node from the node room. TakeFlow calls it only for a newly made object and moves
// existing nodes otherwise, so re-using a flow uses up no room.
AppObjBase::FlowPosition AppObjBase::PushActive(AppFlowBase* flow) {
    m_active.push_back(flow);
    ActiveChanged();
    return std::prev(m_active.end());
}

// Ends a conversation but keeps its object: the flow stays in m_flows, readable by index, until
// TakeFlow gives it to another conversation. The position must be one in m_active.
void AppObjBase::RemoveFlow(FlowPosition position) {
    AppFlowBase* flow = *position;
    flow->SetActive(false);
    AppManager& manager = m_engine.GetApp();
    manager.GetFlowTable().Erase(flow->GetKey());
    manager.FlowTableChanged();
    MoveToRecycled(position);
}

// Looks for an object in order of cost to what is shown: an unused slot, then the flow finished
// longest ago, then the least recently used active one. The result is at the back of m_active and
// in the flow table under key, but not yet filled: AcquireFlow follows with Init, AdoptFlow with
// CopyFrom. Null means no room, with lists and table unchanged.
AppFlowBase* AppObjBase::TakeFlow(const FlowKey& key, uint64_t time) {
    AppManager& manager = m_engine.GetApp();
    AppFlowBase* flow;
    if (m_flowCount.load(std::memory_order_relaxed) < m_maxFlows) {
        flow = CreateFlow();
        Own(flow);
        PushActive(flow);
    } else if (!m_recycled.empty()) {
        flow = m_recycled.front();
        MoveToActiveBack(m_recycled, m_recycled.begin());
        Reset(*flow);
    } else if (!m_active.empty()) {
        // Take over the least recently used flow, once idle for 20 s.
        flow = m_active.front();
        // The front is the longest idle, so if it is too young all others are as well. Idle for 19
        // s it is left alone; at exactly 20 s it is taken.
        if (m_ages.Age(flow->GetLastTime(), time) < kTakeOverTime) {
            return nullptr;
        }
        Touch(m_active.begin());
        // Must run while the flow still holds its old key, which the caller's Init or CopyFrom
        // replaces. Otherwise the old conversation's entry would keep pointing at a flow that now
        // belongs to another.
        manager.GetFlowTable().Erase(flow->GetKey());
        m_recycledCount.Add(1);
        Reset(*flow);
    } else {
        return nullptr;  // a limit of 0 flows
    }
    // Each branch above has put the flow at the back of the list, so the last node is its
    // position.
    manager.GetFlowTable()[key] = std::prev(m_active.end());
    manager.FlowTableChanged();
    return flow;
}

void AppObjBase::Reset(AppFlowBase& flow) {
    flow.DropTracker();
    flow.ResetAppData();
}

AppFlowBase* AppObjBase::AcquireFlow(const FlowKey& key, ConstructFrame& frame) {
    AppFlowBase* flow = TakeFlow(key, frame.timestamp);
    if (flow != nullptr) {
        flow->Init(frame);
    }
    return flow;
}

bool AppObjBase::ProcessNewFlow(const FlowKey& key, ConstructFrame& frame) {
    AppFlowBase* flow = AcquireFlow(key, frame);
    if (flow == nullptr) {
        Refuse(key, 1);
        return false;
    }
    return flow->Process(frame);
}

// Counts the packets on each call but the conversation only while its hash is not remembered. The
// hashes sit in a fixed table with open addressing, so memory stays bounded however many
// conversations are refused.
void AppObjBase::Refuse(const FlowKey& key, uint64_t packets) {
    m_refusedPackets.Add(packets);
    if (m_refusedKeys == nullptr) {
        m_refusedKeys = std::make_unique<uint64_t[]>(kRefusedKeys);  // zeroed; once per application
    }
    const uint64_t hash = ConversationHash(key);
    constexpr uint32_t kProbes = 8;
    // The mask works as a remainder only while kRefusedKeys is a power of two. Probing covers 8
    // slots from home, wrapping at the end: home 5 looks at slots 5 to 12.
    const uint32_t home = uint32_t(hash) & (kRefusedKeys - 1);
    bool known = false;
    bool stored = false;
    for (uint32_t i = 0; i < kProbes && !known && !stored; ++i) {
        uint64_t& slot = m_refusedKeys[(home + i) & (kRefusedKeys - 1)];
        if (slot == hash) {
            known = true;
        } else if (slot == 0) {
            slot = hash;
            stored = true;
        }
    }
    if (known) {
        return;
    }
    if (!stored) {
        // The conversation whose hash is overwritten counts as new if it is refused again, so
        // under heavy refusal the flow count can run high.
        m_refusedKeys[home] = hash;  // all probed slots taken: the oldest guess goes
    }
    m_refusedFlows.Add(1);
    // One line per application until Clear resets the flag.
    if (!m_refusalLogged) {
        m_refusalLogged = true;
        VaeLogger::AddLineV(
            "Application %s: its flow table is full (%u flows, none idle for 20 s); new "
            "conversations are refused and counted in \"Refused Flows\" and \"Refused Packets\".",
            m_appId == kAppPending ? "(not yet classified)" : wxString(m_name).utf8_string().c_str(),
            m_maxFlows);
    }
}

// Moves a pending flow's history into a flow of this application. The frame is the one that
// settled the choice, or null when there is none in hand. On null the whole history is counted as
// refused: 4 earlier packets and a frame make 5.
AppFlowBase* AppObjBase::AdoptFlow(AppFlowBase& from, ConstructFrame* frame) {
    AppFlowBase* flow = nullptr;
    if (!from.IsActive()) {
        // An aged pending flow: a finished flow here, outside the flow table.
        if (m_flowCount.load(std::memory_order_relaxed) >= m_maxFlows) {
            Refuse(from.GetKey(), from.GetPackets() + (frame != nullptr ? 1 : 0));
            return nullptr;
        }
        // TakeFlow would enter the key in the flow table, where a newer conversation may already
        // stand, so the object is made directly and only from unused slots. It is filled before
        // Own publishes it to readers.
        flow = CreateFlow();
        flow->CopyFrom(from);
        Own(flow);
        m_recycled.push_back(flow);
    } else {
        // Assigning by key in TakeFlow makes the table point at the new flow instead of the
        // pending one.
        flow = TakeFlow(from.GetKey(), from.GetLastTime());
        if (flow == nullptr) {
            Refuse(from.GetKey(), from.GetPackets() + (frame != nullptr ? 1 : 0));
            return nullptr;
        }
        flow->CopyFrom(from);
    }
    // The totals take the copied history before the current frame is processed, as that frame is
    // not part of the history yet.
    m_packets.Add(flow->GetPackets());
    m_bytes.Add(flow->GetBytes());
    m_retries.Add(flow->GetRetries());
    // The adopted flow may have begun before the first frame counted here, so the first time can
    // move back. A value of 0 means no time is set.
    if (m_firstTime.Get() == 0 || m_firstTime.Get() > flow->GetFirstTime()) {
        m_firstTime.Set(flow->GetFirstTime());
    }
    if (flow->GetLastTime() > m_lastTime.Get()) {
        m_lastTime.Set(flow->GetLastTime());
    }
    if (frame != nullptr) {
        flow->Process(*frame);
    }
    return flow;
}
