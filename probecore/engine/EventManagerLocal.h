#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "probecore/engine/PacketEventFilter.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/AdvEventSetting.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/ProbeCoreExport.h"

class ConstructFrame;
class IEventSetting;
class StatisticEvent;
class ThreadDoAction;
class VaEngine;

// The events of one engine: packet events tested on every frame, statistic events
// tested once a second of packet time, and the advanced events its processors raise.
// Raised events go into a log of fixed capacity (the oldest overwritten, or new ones
// discarded, when it is full) and their actions to the action thread.
//
// Threads: built and configured (Add*) on the thread that builds the engine, before
// packets flow; Check* and the engine's event hook on the engine's packet thread;
// IEventManager on the GUI thread. The log is shared under m_logLock, taken only when
// an event is recorded (never per frame) and for each GUI read.
class PROBECORE_API EventManagerLocal : public IEventManager {
public:
    // Reads settings once: the log's capacity (1 to 100000), what a full log does,
    // the minimum interval of packet events, the global actions (cloned) and whether
    // actions run for a trace file's engine. Starts the action thread and sets itself
    // as core's event hook. core outlives the manager; compile makes packet events'
    // filters.
    EventManagerLocal(VaEngine& core, const IEventSetting& settings,
                      PacketEventFilterFactory compile = CompilePacketEventFilter);
    // Unhooks from the core and stops the action thread (bounded; see ThreadDoAction).
    ~EventManagerLocal() override;
    EventManagerLocal(const EventManagerLocal&) = delete;
    EventManagerLocal& operator=(const EventManagerLocal&) = delete;

    // IEventManager, GUI thread.
    uint32_t GetEventLogCount() const override;
    uint32_t GetTotalEventCount() const override;
    uint32_t GetLayerEventCount(uint32_t layer) const override;
    bool GetEventLog(uint32_t index, EventLog& out) const override;
    void CopyEventsSince(uint32_t first, EventLogBatch& out) const override;
    uint64_t GetLastEventTime() const override;
    void ResetEvents() override;

    // Configuration, on the building thread. A statistic event whose statistic, or an
    // advanced setting whose event, the engine does not register is left out.
    void AddPacketEvent(const PacketEvent& event);
    void AddStatisticEvent(const StatisticEvent& event);
    // Configures the registered event (parameters clamped to their declared range)
    // and keeps the setting when it is enabled.
    void AddAdvancedEvent(const AdvEventSetting& setting);

    // Packet thread: every frame after the processors; one test of the events'
    // screen for a frame none can match, and nothing allocated once the log is full.
    // Inline: every frame asks, and few go further.
    void CheckPacketEvents(const ConstructFrame& frame) {
        m_lastSeen = frame.timestamp;
        if (m_packetScreen.MayMatch(frame) && !DiscardingNew()) {
            RaisePacketEvents(frame);
        }
    }
    // Packet thread: each one-second tick after the processors' timers; now and
    // elapsed in ns of packet time.
    void CheckStatisticEvents(uint64_t now, uint64_t elapsed);
    // The statistics were reset: every statistic event measures its next rate from
    // the fresh count (0), and waits and latches anew. The log stays. Called with the
    // engine's reset, while its packet thread is parked or not running.
    void ResetStatisticEvents();
    // Packet thread, through the engine's event hook: a registered event was raised;
    // frame may be null.
    void OnEngineEvent(const EventInfo& event, const ConstructFrame* frame);

    bool HasActionThread() const { return m_actionThread != nullptr; }

private:
    using SharedAction = std::shared_ptr<const ActionBase>;

    struct PacketEventRecord {
        std::unique_ptr<PacketEvent> event;  // a copy; its rules stay in place for the filter
        uint32_t layer = 0;
        std::unique_ptr<PacketEventFilter> filter;  // null: matches nothing
        SharedAction action;                        // the own action
        bool raised = false;                        // the first match always raises
        uint64_t lastRaised = 0;                    // ns, when raised
    };
    struct StatisticEventRecord {
        std::wstring name;
        uint32_t severity = 1;
        ActionKind actionKind = ACTION_KIND_GLOBAL;
        SharedAction action;
        StatisticId id = 0;
        uint64_t duration = 0;  // ns
        uint32_t layer = 0;
        int32_t sampleType = 0;  // 0 rate per second, 1 the value
        int32_t relation = 0;    // 0 above the threshold, 1 below it
        double threshold = 0.0;
        double previous = 0.0;
        bool latched = false;
        uint64_t crossing = 0;  // ns since the condition has held; 0 when it does not
    };
    struct AdvancedRecord {
        uint32_t severity = 1;
        ActionKind actionKind = ACTION_KIND_GLOBAL;
        SharedAction action;
    };

    static void EventHook(void* context, const EventInfo* event, const ConstructFrame* frame);
    // The packet events the frame matches, each raised unless it was raised within
    // the minimum interval.
    void RaisePacketEvents(const ConstructFrame& frame);
    // Whether a full log discards new events now (tested once per Check call; inline,
    // as the packet-event check is).
    bool DiscardingNew() const { return m_fullBehavior == 0 && m_count.load() >= m_capacity; }
    bool Evaluate(StatisticEventRecord& record, uint64_t now, double seconds);
    // m_scratch into the log, counted; then its actions queued.
    void Record(ActionKind kind, const SharedAction& own);

    VaEngine& m_core;
    PacketEventFilterFactory m_compile;
    std::vector<PacketEventRecord> m_packetEvents;
    // What a frame needs for any packet event to match it.
    PacketScreen m_packetScreen = PacketScreen::None();
    std::vector<StatisticEventRecord> m_statisticEvents;
    std::unordered_map<EventId, AdvancedRecord> m_advanced;

    const uint32_t m_capacity;
    const int m_fullBehavior;      // 0 discards new events when full; else overwrites
    const uint64_t m_minInterval;  // ns between two raisings of one packet event

    mutable std::mutex m_logLock;
    std::vector<std::unique_ptr<EventLog>> m_table;  // reserved to m_capacity; under m_logLock
    uint32_t m_writePosition = 0;                    // under m_logLock
    uint64_t m_lastEventTime = 0;                    // under m_logLock
    uint32_t m_total = 0;                            // under m_logLock
    std::array<uint32_t, 3> m_layerCounts{};         // under m_logLock
    std::atomic<uint32_t> m_count{0};                // m_table's size, read without the lock

    EventLog m_scratch;      // the record being made; packet thread only
    uint64_t m_lastSeen = 0; // newest frame or tick time; packet thread only

    std::array<std::vector<SharedAction>, 4> m_globalActions;  // by severity bit
    std::unique_ptr<ThreadDoAction> m_actionThread;
};
