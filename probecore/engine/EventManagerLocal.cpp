/*
 * Turns matching frames, statistic values and events raised by the engine into log records and
 * queued actions. The Add methods fill one table per kind of event before packets flow. From then
 * on each raising path fills the shared m_scratch completely and calls Record, which writes the
 * log under m_logLock and afterwards queues the actions. The log is a ring: events are numbered
 * from 0 since the last reset, and the readers derive slots from those numbers, so table, write
 * position and total must change together.
 */
#include "probecore/engine/EventManagerLocal.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include <wx/string.h>

#include "basekit/CounterGrowth.h"
#include "basekit/VaeLogger.h"
#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/ThreadDoAction.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/StatisticEvent.h"

namespace {

constexpr uint64_t kNsPerSecond = 1000000000ull;
// The ranges the options page offers; a setting beyond them would reserve memory
// without bound, and a log or queue of 0 could hold nothing.
constexpr int kMaxEvents = 100000;
constexpr int kMaxPendingActions = 100;

uint64_t Since(uint64_t now, uint64_t then) {
    return now > then ? now - then : 0;  // an older time is no age, never a wrap
}

uint32_t LayerOf(uint32_t id) {
    switch (LayerOfModule(ModuleOf(id))) {
        case Layer::Application:
            return LAYER_APPLICATION;
        case Layer::NetTransport:
            return LAYER_NET;
        case Layer::Physical:
            break;
    }
    return LAYER_PHYSICAL;
}

// Source and destination of the frame: IPv4 addresses and ports, else the MACs.
void FillAddresses(EventLog& record, const ConstructFrame* frame) {
    // The record is reused from event to event, so the previous addresses and ports must go before
    // the early return for a null frame.
    record.srcAddress = Address();
    record.dstAddress = Address();
    record.srcPort = record.dstPort = 0;
    if (frame == nullptr) {
        return;
    }
    // A frame with a bad IP header is shown by its MACs, and its ports stay 0.
    if (frame->etherType == 0x0800 && !frame->ipHeaderBad) {
        record.srcAddress = frame->srcIp;
        record.dstAddress = frame->dstIp;
        record.srcPort = frame->srcPort;
        record.dstPort = frame->dstPort;
    } else {
        record.srcAddress = frame->srcMac;
        record.dstAddress = frame->dstMac;
    }
}

// The preferences with every number brought into its parameter's declared range:
// a threshold of 0 would raise an event for every connection.
std::vector<PreferencePair> Clamped(const EventInfo* event, std::vector<PreferencePair> preferences) {
    if (event == nullptr) {
        return preferences;
    }
    for (PreferencePair& pair : preferences) {
        const auto parameter = std::find_if(event->parameters.begin(), event->parameters.end(),
                                            [&](const EventParameter& p) { return p.key == pair.name; });
        // Left as they are: unknown keys, parameters whose type is not 0, inverted ranges
        // (std::clamp needs minimum <= maximum) and text with a minus sign. wcstoull accepts "-1"
        // and wraps it to the largest value, which would then be clamped to the maximum.
        if (parameter == event->parameters.end() || parameter->type != 0 ||
            parameter->minimum > parameter->maximum || pair.value.find(L'-') != std::wstring::npos) {
            continue;
        }
        const wchar_t* text = pair.value.c_str();
        wchar_t* end = nullptr;
        // wcstoull sets errno on overflow but does not clear it on success, so an older ERANGE
        // would be taken for this number's.
        errno = 0;
        unsigned long long value = std::wcstoull(text, &end, 10);
        if (end == text || *end != L'\0') {
            continue;  // not a number: the registry leaves the parameter as it is
        }
        if (errno == ERANGE) {
            value = parameter->maximum;
        }
        const unsigned long long kept = std::clamp<unsigned long long>(value, parameter->minimum, parameter->maximum);
        // After an overflow value already equals the maximum, so only errno tells that the text
        // still has to be rewritten. In a range of 1 to 100, "250" becomes "100".
        if (kept != value || errno == ERANGE) {
            VaeLogger::AddLineV("Event \"%s\": parameter %s = %s is outside %u-%u, %llu used",
                                wxString(event->name).utf8_string().c_str(), wxString(pair.name).utf8_string().c_str(),
                                wxString(pair.value).utf8_string().c_str(), parameter->minimum, parameter->maximum,
                                kept);
            pair.value = std::to_wstring(kept);
        }
    }
    return preferences;
}

}  // namespace

// The settings are bounded before the casts to unsigned: a negative interval would otherwise wrap
// to a huge one and hold back nearly every repeat of a packet event.
EventManagerLocal::EventManagerLocal(VaEngine& core, const IEventSetting& settings, PacketEventFilterFactory compile)
    : m_core(core),
      m_compile(std::move(compile)),
      m_capacity(static_cast<uint32_t>(std::clamp(settings.GetMaxEvents(), 1, kMaxEvents))),
      m_fullBehavior(settings.GetFullBehavior()),
      m_minInterval(static_cast<uint64_t>(std::max(settings.GetMinInterval(), 0)) * kNsPerSecond) {
    // With the room reserved up front, adding a record on the packet thread does not move the
    // table while the log fills.
    m_table.reserve(m_capacity);
    for (const ActionBase* action : settings.GetActions()) {
        if (action == nullptr) {
            continue;
        }
        // One clone is shared by the lists of all its severities: an action with severity 5 goes
        // into lists 0 and 2.
        const SharedAction clone(action->Clone());
        for (size_t bit = 0; bit < m_globalActions.size(); ++bit) {
            if ((action->GetSeverity() & (1u << bit)) != 0) {
                m_globalActions[bit].push_back(clone);
            }
        }
    }
    // Without an action thread, by setting or because it failed to start, events are still logged
    // and Record queues nothing.
    if (!(core.IsTraceFile() && settings.IsDisableTraceAction())) {
        const int pending = std::min(settings.GetMaxPendingActions(), kMaxPendingActions);
        m_actionThread = std::make_unique<ThreadDoAction>(pending);
        if (!m_actionThread->Start()) {
            VaeLogger::AddLine("Can't create thread for event to do action!");
            m_actionThread.reset();
        }
    }
    // Done last, when every member the hook uses is ready.
    core.SetEventHook(&EventManagerLocal::EventHook, this);
}

EventManagerLocal::~EventManagerLocal() {
    // Unhooked before the thread stops, so the core is not left with a pointer to a manager that
    // is going away.
    m_core.SetEventHook(nullptr, nullptr);
    if (m_actionThread) {
        m_actionThread->Stop();
    }
}

uint32_t EventManagerLocal::GetEventLogCount() const {
    return m_count.load();
}

uint32_t EventManagerLocal::GetTotalEventCount() const {
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_total;
}

// Counts the records still held: Record takes an overwritten one off its layer, whereas the total
// keeps growing. An unknown layer gives 0.
uint32_t EventManagerLocal::GetLayerEventCount(uint32_t layer) const {
    std::lock_guard<std::mutex> lock(m_logLock);
    return layer < m_layerCounts.size() ? m_layerCounts[layer] : 0;
}

// The index is a slot, not an age: with a capacity of 3, the fourth event overwrites slot 0, which
// is then newer than slot 1.
bool EventManagerLocal::GetEventLog(uint32_t index, EventLog& out) const {
    std::lock_guard<std::mutex> lock(m_logLock);
    if (index >= m_table.size()) {
        return false;
    }
    out = *m_table[index];
    return true;
}

void EventManagerLocal::CopyEventsSince(uint32_t first, EventLogBatch& out) const {
    out.records.clear();
    std::lock_guard<std::mutex> lock(m_logLock);
    const auto held = static_cast<uint32_t>(m_table.size());
    out.total = m_total;
    out.oldest = m_total - held;
    out.lastTime = m_lastEventTime;
    if (first >= m_total) {
        return;
    }
    // Event n sits in slot n % held: the table fills in order, and once full the
    // write position (the oldest slot) is the total modulo the capacity, which is
    // then the table's size.
    out.records.reserve(m_total - std::max(first, out.oldest));
    // With 100 records held of 250 events, 150 to 249 remain and event 150 is in slot 150 % 100 =
    // 50. Getting here means m_total is above 0, so held is too and the modulo is defined.
    for (uint32_t n = std::max(first, out.oldest); n < m_total; ++n) {
        out.records.push_back(*m_table[n % held]);
    }
}

uint64_t EventManagerLocal::GetLastEventTime() const {
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_lastEventTime;
}

// Everything restarts under one lock because CopyEventsSince maps event numbers to slots.
// Numbering begins at 0 again, so a reader asking from an old, higher number gets no records, but
// sees the smaller total.
void EventManagerLocal::ResetEvents() {
    std::lock_guard<std::mutex> lock(m_logLock);
    m_table.clear();  // keeps the reserved room
    m_count.store(0);
    m_writePosition = 0;
    m_lastEventTime = 0;
    m_total = 0;
    m_layerCounts.fill(0);
}

void EventManagerLocal::AddPacketEvent(const PacketEvent& event) {
    PacketEventRecord record;
    record.event = std::make_unique<PacketEvent>(event);
    // The own action is shared with the action requests instead of owned by the copy.
    record.action.reset(record.event->action);
    // The shared pointer owns the action from here on; the copy must not keep a second claim to
    // it.
    record.event->action = nullptr;
    // The layer indexes the three entries of m_layerCounts, so it has to stay within 0 to 2.
    record.layer = event.belongsTo >= 0 && event.belongsTo <= 2 ? static_cast<uint32_t>(event.belongsTo)
                                                                 : LAYER_APPLICATION;
    // Compiled from the copy's rules, not the caller's: the copy is on the heap, so its address
    // survives moving the record into the vector.
    record.filter = m_compile ? m_compile(record.event->rules) : nullptr;
    // An event without a filter stays in the list but matches nothing, so it must not widen the
    // screen.
    if (record.filter != nullptr) {
        m_packetScreen.Add(record.filter->Screen());
    }
    m_packetEvents.push_back(std::move(record));
}

void EventManagerLocal::AddStatisticEvent(const StatisticEvent& event) {
    const EngineRegistry& registry = m_core.GetRegistry();
    StatisticId id = 0;
    if (!registry.ConvertToTrueID(event.statPid, id)) {
        return;
    }
    StatisticEventRecord record;
    record.name = event.name;
    record.severity = event.severity;
    record.actionKind = event.actionKind;
    record.action.reset(event.action != nullptr ? event.action->Clone() : nullptr);
    record.id = id;
    // Widened before multiplying: 5 s is already 5000000000 ns, more than 32 bits hold.
    record.duration = static_cast<uint64_t>(event.duration) * kNsPerSecond;
    record.layer = LayerOf(id);
    // A rate or utilisation is compared as it is, never as a difference.
    record.sampleType = registry.GetStatisticType(id) == COUNTER_VALUE ? 1 : event.sampleType;
    record.relation = event.relation;
    record.threshold = event.threshold;
    m_statisticEvents.push_back(std::move(record));
}

void EventManagerLocal::AddAdvancedEvent(const AdvEventSetting& setting) {
    EngineRegistry& registry = m_core.GetRegistry();
    EventId id = 0;
    if (!registry.ConvertToTrueEventID(setting.eventPid, id)) {
        return;
    }
    // The registry is configured for a disabled setting too, so that its enabled flag is cleared.
    // Only enabled settings reach m_advanced, and OnEngineEvent ignores ids that are not there.
    if (!registry.ConfigureEvent(id, setting.enable, Clamped(registry.FindEvent(id), setting.preferences)) ||
        !setting.enable) {
        return;
    }
    AdvancedRecord& record = m_advanced[id];
    record.severity = setting.severity;
    record.actionKind = setting.actionKind;
    record.action.reset(setting.action != nullptr ? setting.action->Clone() : nullptr);
}

void EventManagerLocal::RaisePacketEvents(const ConstructFrame& frame) {
    for (PacketEventRecord& record : m_packetEvents) {
        // The interval must be exceeded, not just reached: with 5 s, an event raised at 10 s is
        // held back up to and including 15 s. A frame older than the last raising has age 0 and is
        // held back as well.
        if ((record.raised && Since(frame.timestamp, record.lastRaised) <= m_minInterval) ||
            record.filter == nullptr || !record.filter->Match(frame)) {
            continue;
        }
        record.raised = true;
        record.lastRaised = frame.timestamp;
        m_scratch.type = EVENT_PACKET;
        m_scratch.severity = record.event->severity;
        m_scratch.description = record.event->name;
        m_scratch.layer = record.layer;
        m_scratch.timestamp = frame.timestamp;
        m_scratch.packetIndex = frame.packetIndex;
        FillAddresses(m_scratch, &frame);
        Record(record.event->actionKind, record.action);
    }
}

void EventManagerLocal::CheckStatisticEvents(uint64_t now, uint64_t elapsed) {
    // Stored before the early return, because OnEngineEvent stamps events that have no frame with
    // this time.
    m_lastSeen = now;
    if (m_statisticEvents.empty() || DiscardingNew()) {
        return;
    }
    const double seconds = static_cast<double>(elapsed) / 1e9;
    for (StatisticEventRecord& record : m_statisticEvents) {
        if (!Evaluate(record, now, seconds)) {
            continue;
        }
        m_scratch.type = EVENT_STATISTIC;
        m_scratch.severity = record.severity;
        m_scratch.description = record.name;
        m_scratch.layer = record.layer;
        m_scratch.timestamp = now;
        m_scratch.packetIndex = 0;
        FillAddresses(m_scratch, nullptr);
        Record(record.actionKind, record.action);
    }
}

void EventManagerLocal::ResetStatisticEvents() {
    for (StatisticEventRecord& record : m_statisticEvents) {
        record.previous = 0.0;
        record.latched = false;
        record.crossing = 0;
    }
}

bool EventManagerLocal::Evaluate(StatisticEventRecord& record, uint64_t now, double seconds) {
    double value = m_core.GetStatistic(record.id);
    if (record.sampleType == 0) {
        const double difference = CounterGrowth(value, record.previous);
        // Kept at every evaluation, whether or not the condition holds, so the next rate covers
        // just the time since this one.
        record.previous = value;
        value = difference / seconds;
    }
    // Relation 0: above the threshold; 1: below it. A NaN satisfies neither.
    const bool holds = record.relation == 0   ? value > record.threshold
                       : record.relation == 1 ? value < record.threshold
                                              : false;
    // The latch is left alone here; clearing crossing is enough, as the next crossing resets it.
    if (!holds) {
        record.crossing = 0;
        return false;
    }
    // A crossing stamped after now was seen before the clock stepped back: the
    // condition's time restarts here rather than waiting for that time to come.
    if (record.crossing == 0 || record.crossing > now) {
        // A new crossing (0 before) clears the latch, so the event can be raised again. After a
        // clock step back the condition never ended, so a latched event stays latched and is not
        // raised twice.
        record.latched = record.crossing != 0 && record.latched;
        record.crossing = now;
        return false;
    }
    // Raised once per crossing, when the duration is exceeded: with 3 s and a crossing at 10 s,
    // the tick at 13 s is too early and the one at 14 s raises. Even a duration of 0 needs a
    // second tick.
    if (record.latched || Since(now, record.crossing) <= record.duration) {
        return false;
    }
    record.latched = true;
    return true;
}

// The context is the manager that the constructor passed to SetEventHook along with this function.
void EventManagerLocal::EventHook(void* context, const EventInfo* event, const ConstructFrame* frame) {
    if (event != nullptr) {
        static_cast<EventManagerLocal*>(context)->OnEngineEvent(*event, frame);
    }
}

void EventManagerLocal::OnEngineEvent(const EventInfo& event, const ConstructFrame* frame) {
    if (DiscardingNew()) {
        return;
    }
    const auto found = m_advanced.find(event.id);
    if (found == m_advanced.end()) {
        return;
    }
    m_scratch.type = EVENT_ADVANCED;
    m_scratch.severity = found->second.severity;
    m_scratch.description = event.name;
    m_scratch.layer = LayerOf(event.id);
    m_scratch.timestamp = frame != nullptr ? frame->timestamp : m_lastSeen;
    m_scratch.packetIndex = frame != nullptr ? frame->packetIndex : 0;
    FillAddresses(m_scratch, frame);
    Record(found->second.actionKind, found->second.action);
}

// The lock covers the log alone. The actions are queued after it is released, from m_scratch,
// which only the packet thread touches, so GUI readers do not wait for the queueing.
void EventManagerLocal::Record(ActionKind kind, const SharedAction& own) {
    {
        std::lock_guard<std::mutex> lock(m_logLock);
        if (m_table.size() >= m_capacity) {
            // The oldest record is at the write position: it is rewritten in place.
            EventLog& oldest = *m_table[m_writePosition];
            // The old record's layer has to be read before the assignment below replaces it.
            --m_layerCounts[oldest.layer];
            oldest = m_scratch;
            m_writePosition = (m_writePosition + 1) % m_capacity;
        } else {
            m_table.push_back(std::make_unique<EventLog>(m_scratch));
            // Needed only while the table grows: overwriting leaves its size unchanged.
            // DiscardingNew reads this copy without the lock.
            m_count.store(static_cast<uint32_t>(m_table.size()));
        }
        ++m_total;
        ++m_layerCounts[m_scratch.layer];
        m_lastEventTime = m_scratch.timestamp;
    }
    if (m_actionThread == nullptr) {
        return;
    }
    if (kind == ACTION_KIND_GLOBAL) {
        // The bit position indexes the four action lists, so anything but a severity flag is kept
        // out. Severity 2 selects list 1.
        if (IsSeverityFlag(m_scratch.severity)) {
            for (const SharedAction& action : m_globalActions[VaeUtil::ZeroBitsOnRight(m_scratch.severity)]) {
                m_actionThread->Enqueue(action, &m_scratch);
            }
        }
    } else if (kind == ACTION_KIND_OWN && own != nullptr) {
        m_actionThread->Enqueue(own, &m_scratch);
    }
}
