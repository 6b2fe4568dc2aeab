#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../TestClock.h"
#include "ActionTestSupport.h"
#include "basekit/DataBuffer.h"
#include "dissect/DiskTraceFile.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/config/EventSettingLocal.h"
#include "probecore/engine/ChildProcess.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/EventManagerLocal.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/ActionEmail.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/RuleData.h"
#include "probecore/include/StatisticEvent.h"
#include "probecore/stats/PacketProcessor.h"
#include "probecore/stats/PhysicalProcessor.h"
#include "tests/CaptureReference.h"

using namespace actiontest;
using capturetest::CapturePath;
using capturetest::EpochNs;
using capturetest::ReferenceTable;

namespace {

using testclock::kSecond;

using FramePredicate = std::function<bool(const ConstructFrame&)>;

// Stands in for compiled filters where a test makes its own frames: the n-th packet
// event added gets the n-th predicate, whatever its rules say.
class StandInFilters {
public:
    void Add(FramePredicate predicate) { m_next.push_back(std::move(predicate)); }
    // The returned function holds a pointer to this object, which must therefore outlive the calls
    // to it. A call takes one predicate from the front of the queue and ignores the rules it is
    // given.
    PacketEventFilterFactory Factory() {
        return [this](const std::vector<RuleData*>&) -> std::unique_ptr<PacketEventFilter> {
            if (m_next.empty()) {
                return nullptr;
            }
            // Moving leaves an emptied function at the front of the queue, so it is popped at
            // once; otherwise the next event would get a filter that throws when called.
            auto filter = std::make_unique<Predicate>(std::move(m_next.front()));
            m_next.pop_front();
            return filter;
        };
    }

private:
    class Predicate : public PacketEventFilter {
    public:
        explicit Predicate(FramePredicate test) : m_test(std::move(test)) {}
        bool Match(const ConstructFrame& frame) const override { return m_test(frame); }

    private:
        FramePredicate m_test;
    };
    // Filled at the back and emptied at the front, which is what pairs predicates with events in
    // order.
    std::deque<FramePredicate> m_next;
};

FramePredicate OnPort(uint16_t port) {
    return [port](const ConstructFrame& frame) {
        // Only the first fragment of a datagram carries the port numbers, hence the test for
        // offset 0. 6 is TCP and 17 is UDP; the ports count in either direction.
        return frame.IsIpv4() && frame.FragmentOffset() == 0 && !frame.l4HeaderBad &&
               (frame.ipProtocol == 6 || frame.ipProtocol == 17) && (frame.srcPort == port || frame.dstPort == port);
    };
}

// With this filter the minimum interval and the space in the log alone decide what is recorded.
FramePredicate Always() {
    return [](const ConstructFrame&) { return true; };
}

// Defaults to overwriting the oldest record when full and to no minimum interval. Many tests pass
// *Settings(...) straight to the manager's constructor; that object is gone when the statement
// ends, so the manager must take what it needs while it is being constructed.
std::unique_ptr<EventSettingLocal> Settings(int maxEvents, int fullBehavior = 1, int minInterval = 0) {
    auto settings = std::make_unique<EventSettingLocal>();
    settings->SetMaxEvents(maxEvents);
    settings->SetFullBehavior(fullBehavior);
    settings->SetMinInterval(minInterval);
    return settings;
}

PacketEvent Event(const wchar_t* name, uint32_t severity = 1, int32_t layer = 0,
                  ActionKind kind = ACTION_KIND_NONE) {
    PacketEvent event;
    event.name = name;
    event.severity = severity;
    event.belongsTo = layer;
    event.actionKind = kind;
    return event;
}

// Every frame of a capture through the engine and the packet events, as a packet
// source feeds them.
void FeedCapture(const std::string& name, VaEngine& engine, EventManagerLocal& events) {
    DiskTraceFile* raw = nullptr;
    ASSERT_EQ(TraceFileFactory::CreateTraceFile(CapturePath(name).c_str(), raw), RESULT_OK) << name;
    // Takes ownership before the next ASSERT, which returns from this function when it fails and
    // would otherwise leak the file.
    std::unique_ptr<DiskTraceFile> file(raw);
    ASSERT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK);
    DataBuffer buffer;
    // One frame and one buffer serve the whole capture, so a log record must hold its own copies
    // of addresses and ports. A record that pointed into the frame would show the last packet's
    // values when the log is read afterwards.
    ConstructFrame frame;
    ConstructFailures failures;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        FrameData data;
        ASSERT_EQ(file->GetPacket(i, &buffer, &data), RESULT_OK);
        // i counts from 0 and comes back as the packetIndex of a log record, one less than the
        // reference's frame.number.
        frame.SetPacket(data, i);
        // A frame that cannot be constructed reaches neither the engine nor the events, yet it
        // still uses up its packet number, so later numbers stay in step with the capture.
        if (frame.ConstructLogged(VaEngine::kCrcLength, failures)) {
            engine.Process(frame);
            events.CheckPacketEvents(frame);
        }
    }
}

ConstructFrame Frame(uint64_t timestamp, uint16_t port = 80) {
    ConstructFrame frame;
    frame.timestamp = timestamp;
    frame.etherType = 0x0800;
    frame.ipProtocol = 6;
    const uint8_t source[] = {10, 1, 1, 1};
    const uint8_t destination[] = {10, 2, 2, 2};
    frame.srcIp = Address(Address::IPV4, source);
    frame.dstIp = Address(Address::IPV4, destination);
    frame.srcPort = 40000;
    frame.dstPort = port;
    return frame;
}

// Reads by slot, which is raising order only until a full log wraps: with three slots and five
// events the timestamps come out as 4, 5, 3. The count is taken first, so nothing may reset the
// log during the loop.
std::vector<EventLog> Log(const IEventManager& events) {
    std::vector<EventLog> records(events.GetEventLogCount());
    for (uint32_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(events.GetEventLog(i, records[i]));
    }
    return records;
}

// The reference has separate columns for TCP and UDP. A row with neither gives an empty text,
// which equals no port number and so counts as no match.
std::string PortText(const std::string& tcp, const std::string& udp) {
    return tcp.empty() ? udp : tcp;
}

// An event manager of engine with event, whose filter matches the port.
using EventsOnPort = std::function<std::unique_ptr<EventManagerLocal>(VaEngine&, const PacketEvent&, uint16_t)>;

// A packet event on a port over real captures raises on exactly the frames the
// reference answers say match, with their packet numbers, addresses and ports.
void CheckPortEventsOverCaptures(const EventsOnPort& make) {
    // The three rows use three different layers, so a manager that counted under a fixed layer
    // would fail two of them.
    const struct {
        const char* capture;
        uint16_t port;
        int32_t layer;
    } kCases[] = {{"mixed.pcap", 53, 0}, {"http.pcap", 80, 1}, {"smtp.pcap", 25, 2}};
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.capture);
        VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
        // Needed here because FeedCapture runs frames through engine.Process. Tests that hand
        // frames to the event manager alone leave it out.
        engine.Initialize();
        const std::unique_ptr<EventManagerLocal> made = make(engine, Event(L"Watched port", 2, row.layer), row.port);
        EventManagerLocal& events = *made;
        FeedCapture(row.capture, engine, events);

        const ReferenceTable reference(CapturePath(row.capture) + ".fields.tsv");
        // Rows of the reference expected to raise, worked out from its text columns without the
        // manager. lastRaised moves only on a raising row, just as the minimum interval counts
        // from the last raising and not from the last match.
        std::vector<size_t> matching;
        uint64_t lastRaised = 0;
        for (size_t i = 0; i < reference.Rows(); ++i) {
            const std::string source = PortText(reference.Get(i, "tcp.srcport"), reference.Get(i, "udp.srcport"));
            const std::string destination = PortText(reference.Get(i, "tcp.dstport"), reference.Get(i, "udp.dstport"));
            const uint64_t time = EpochNs(reference.Get(i, "frame.time_epoch"));
            const bool onPort = source == std::to_string(row.port) || destination == std::to_string(row.port);
            // A minimum interval of 0 still needs a later timestamp.
            if (onPort && time > lastRaised) {
                matching.push_back(i);
                lastRaised = time;
            }
        }
        // Without a matching row the comparisons below would pass on an empty log.
        ASSERT_FALSE(matching.empty());
        const std::vector<EventLog> log = Log(events);
        // Must stop the function on a mismatch, since the loop below uses an index into log on
        // matching as well.
        ASSERT_EQ(log.size(), matching.size());
        EXPECT_EQ(events.GetTotalEventCount(), matching.size());
        EXPECT_EQ(events.GetLayerEventCount(row.layer), matching.size());
        for (size_t k = 0; k < log.size(); ++k) {
            const size_t i = matching[k];
            SCOPED_TRACE("frame " + reference.Get(i, "frame.number"));
            EXPECT_EQ(log[k].type, EVENT_PACKET);
            EXPECT_EQ(log[k].severity, 2u);
            EXPECT_EQ(log[k].layer, static_cast<uint32_t>(row.layer));
            EXPECT_EQ(log[k].description, L"Watched port");
            EXPECT_EQ(log[k].packetIndex + 1, std::stoul(reference.Get(i, "frame.number")));
            EXPECT_EQ(log[k].timestamp, EpochNs(reference.Get(i, "frame.time_epoch")));
            EXPECT_EQ(log[k].srcAddress.ToString(), reference.Get(i, "ip.src"));
            EXPECT_EQ(log[k].dstAddress.ToString(), reference.Get(i, "ip.dst"));
            EXPECT_EQ(std::to_string(log[k].srcPort),
                      PortText(reference.Get(i, "tcp.srcport"), reference.Get(i, "udp.srcport")));
            EXPECT_EQ(std::to_string(log[k].dstPort),
                      PortText(reference.Get(i, "tcp.dstport"), reference.Get(i, "udp.dstport")));
        }
        // Holds because the log is larger than the number of events: nothing wrapped, so the last
        // slot is also the latest event.
        EXPECT_EQ(events.GetLastEventTime(), log.back().timestamp);
    }
}

TEST(EventManagerLocalTest, PacketEventsOverCaptures) {
    StandInFilters filters;
    // Called once per capture. filters is captured by reference and shared by the three calls;
    // each queues its predicate just before adding the one event that takes it.
    CheckPortEventsOverCaptures([&](VaEngine& engine, const PacketEvent& event, uint16_t port) {
        filters.Add(OnPort(port));
        auto events = std::make_unique<EventManagerLocal>(engine, *Settings(100000), filters.Factory());
        events->AddPacketEvent(event);
        return events;
    });
}

// The same with the engine's own compiled filters: one port rule per event.
TEST(EventManagerLocalTest, CompiledPacketEventsOverCaptures) {
    CheckPortEventsOverCaptures([](VaEngine& engine, const PacketEvent& event, uint16_t port) {
        // Without a factory argument the manager compiles the event's rules itself, so here the
        // rule and not a predicate decides.
        auto events = std::make_unique<EventManagerLocal>(engine, *Settings(100000));
        // A local copy that is gone when the manager is returned, so the manager cannot rely on
        // this event or on the caller's.
        PacketEvent onPort = event;
        auto* rule = new RuleDataPort();
        rule->SetPorts1(PORT_LIST, std::to_string(port));
        onPort.rules.push_back(rule);
        events->AddPacketEvent(onPort);
        return events;
    });
}

// A frame that is not IPv4 is reported by its MAC addresses, without ports.
TEST(EventManagerLocalTest, NonIpFramesGiveMacAddresses) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    engine.Initialize();
    StandInFilters filters;
    // 0x0806 is the EtherType of ARP.
    filters.Add([](const ConstructFrame& frame) { return frame.etherType == 0x0806; });
    EventManagerLocal events(engine, *Settings(1000), filters.Factory());
    events.AddPacketEvent(Event(L"ARP", 1, 2));
    FeedCapture("arp-vlan.pcap", engine, events);
    const ReferenceTable reference(CapturePath("arp-vlan.pcap") + ".fields.tsv");
    size_t arp = 0;
    for (size_t i = 0; i < reference.Rows(); ++i) {
        // A row counts as ARP when the reference decoded an opcode for it, which does not depend
        // on the filter above.
        arp += reference.Get(i, "arp.opcode").empty() ? 0 : 1;
    }
    const std::vector<EventLog> log = Log(events);
    // Equal counts also need the ARP frames to have rising timestamps, since two matches at one
    // timestamp raise once.
    ASSERT_EQ(log.size(), arp);
    for (const EventLog& record : log) {
        SCOPED_TRACE(record.packetIndex);
        EXPECT_NE(reference.Get(record.packetIndex, "arp.opcode"), "");
        EXPECT_EQ(record.srcAddress.ToString(), reference.Get(record.packetIndex, "eth.src"));
        EXPECT_EQ(record.dstAddress.ToString(), reference.Get(record.packetIndex, "eth.dst"));
        // 0 stands for no port, as ARP has none.
        EXPECT_EQ(record.srcPort, 0);
        EXPECT_EQ(record.dstPort, 0);
    }
}

TEST(EventManagerLocalTest, MinimumInterval) {
    // The interval must be exceeded, not just reached. With 60, the event of second 1 blocks
    // second 61 (60 later) and lets 62 through; then 122 is blocked and 123 raises, then 184, and
    // the next would be 245, past the end. With 10, second 50 comes after 100: an unsigned 50 -
    // 100 would wrap to a huge number and look like a long wait, so order matters as well as
    // distance.
    const struct {
        int minInterval;
        std::vector<uint64_t> frames;  // seconds
        std::vector<uint64_t> raised;
    } kCases[] = {
        // Frames 1 s apart: the first, then once per more than 60 s.
        {60,
         [] {
             std::vector<uint64_t> times;
             for (uint64_t t = 1; t <= 200; ++t) {
                 times.push_back(t);
             }
             return times;
         }(),
         {1, 62, 123, 184}},
        {0, {5, 5, 6}, {5, 6}},    // one timestamp raises once
        {10, {100, 50, 111}, {100, 111}},  // an older frame is no later raising
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.minInterval);
        VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
        StandInFilters filters;
        filters.Add(Always());
        EventManagerLocal events(engine, *Settings(1000, 1, row.minInterval), filters.Factory());
        events.AddPacketEvent(Event(L"Every frame"));
        for (const uint64_t second : row.frames) {
            events.CheckPacketEvents(Frame(second * kSecond));
        }
        std::vector<uint64_t> raised;
        for (const EventLog& record : Log(events)) {
            raised.push_back(record.timestamp / kSecond);
        }
        EXPECT_EQ(raised, row.raised);
    }
}

TEST(EventManagerLocalTest, AFullLogOverwritesTheOldestOrDiscardsNewEvents) {
    // Three slots, five events. Overwriting puts event 4 in slot 0 and event 5 in slot 1, so the
    // slots read 4, 5, 3 and the total is 5. Discarding keeps 1, 2, 3, and the two refused events
    // do not count in the total either.
    const struct {
        int fullBehavior;
        std::vector<uint64_t> slots;  // timestamps (s) of slots 0, 1, 2
        uint32_t total;
    } kCases[] = {
        {1, {4, 5, 3}, 5},
        {0, {1, 2, 3}, 3},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.fullBehavior);
        VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
        StandInFilters filters;
        filters.Add(Always());
        // Shared between the test and the copies of the probe, which run on the action thread, so
        // the record of runs outlives whichever of them goes first.
        auto seen = std::make_shared<Seen>();
        auto settings = Settings(3, row.fullBehavior);
        ProbeAction probe(seen, true);
        // The four severities are the bits 1, 2, 4 and 8; 0xF selects them all.
        probe.SetSeverity(0xF);
        settings->AddAction(probe.Clone());
        EventManagerLocal events(engine, *settings, filters.Factory());
        events.AddPacketEvent(Event(L"e", 1, 0, ACTION_KIND_GLOBAL));
        for (uint64_t second = 1; second <= 5; ++second) {
            events.CheckPacketEvents(Frame(second * kSecond));
        }
        std::vector<uint64_t> slots;
        for (const EventLog& record : Log(events)) {
            slots.push_back(record.timestamp / kSecond);
        }
        EXPECT_EQ(slots, row.slots);
        EXPECT_EQ(events.GetEventLogCount(), 3u);
        EXPECT_EQ(events.GetTotalEventCount(), row.total);
        // Layer counts describe what the log holds now: they add up to 3 even where the total says
        // 5.
        EXPECT_EQ(events.GetLayerEventCount(0) + events.GetLayerEventCount(1) + events.GetLayerEventCount(2), 3u);
        // Asking for a layer out of range gives 0, although an event added with such a layer is
        // counted under layer 0.
        EXPECT_EQ(events.GetLayerEventCount(7), 0u);
        // Discarded events run no action either.
        EXPECT_TRUE(WaitUntil([&] { return seen->Count() == row.total; }));

        // A reset clears log, totals, layer counts and last time together. The next frame must be
        // recorded even where the full log was refusing events before.
        events.ResetEvents();
        EXPECT_EQ(events.GetEventLogCount(), 0u);
        EXPECT_EQ(events.GetTotalEventCount(), 0u);
        EXPECT_EQ(events.GetLayerEventCount(0), 0u);
        EXPECT_EQ(events.GetLastEventTime(), 0u);
        EventLog out;
        EXPECT_FALSE(events.GetEventLog(0, out));
        events.CheckPacketEvents(Frame(9 * kSecond));
        EXPECT_EQ(events.GetEventLogCount(), 1u);  // room again
        EXPECT_EQ(events.GetLastEventTime(), 9 * kSecond);
    }
}

// An incremental reader asks for the events numbered from the first it has not
// seen: in raising order, also once a full log wraps round (reading the slots by
// the fill level used to stop at the capacity and miss every later event).
TEST(EventManagerLocalTest, CopyEventsSinceFollowsTheWrappingLog) {
    // Events are numbered from 0, so number n has the timestamp n + 1. After five events in three
    // slots the oldest one kept is number 5 - 3 = 2: a reader asking from 0 gets numbers 2 to 4,
    // seconds 3 to 5, and one asking from 3 gets seconds 4 and 5. When a full log discards, the
    // refused events get no number and the total stays 3.
    const struct {
        int fullBehavior;
        uint32_t first;
        uint32_t total, oldest;
        std::vector<uint64_t> seconds;  // timestamps of the records handed out
    } kCases[] = {
        {1, 0, 5, 2, {3, 4, 5}},  // overwritten events are skipped
        {1, 3, 5, 2, {4, 5}},
        {1, 5, 5, 2, {}},
        {1, 9, 5, 2, {}},  // a reader ahead of the log: it was reset meanwhile
        {0, 0, 3, 0, {1, 2, 3}},
        {0, 2, 3, 0, {3}},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(testing::Message() << "behaviour " << row.fullBehavior << " from " << row.first);
        VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
        StandInFilters filters;
        filters.Add(Always());
        EventManagerLocal events(engine, *Settings(3, row.fullBehavior), filters.Factory());
        events.AddPacketEvent(Event(L"e"));
        for (uint64_t second = 1; second <= 5; ++second) {
            events.CheckPacketEvents(Frame(second * kSecond));
        }
        EventLogBatch batch;
        batch.records.resize(7);  // replaced, not appended to
        events.CopyEventsSince(row.first, batch);
        std::vector<uint64_t> seconds;
        for (const EventLog& record : batch.records) {
            seconds.push_back(record.timestamp / kSecond);
        }
        EXPECT_EQ(batch.total, row.total);
        EXPECT_EQ(batch.oldest, row.oldest);
        // An event that was discarded does not move the last time: 5 s when overwriting, 3 s when
        // discarding.
        EXPECT_EQ(batch.lastTime, (row.fullBehavior == 1 ? 5 : 3) * kSecond);
        EXPECT_EQ(seconds, row.seconds);
    }
    // After a reset the numbers start again at 0.
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    StandInFilters filters;
    filters.Add(Always());
    EventManagerLocal events(engine, *Settings(3), filters.Factory());
    events.AddPacketEvent(Event(L"e"));
    // One event before the reset, so that the zeros below show something was cleared.
    events.CheckPacketEvents(Frame(kSecond));
    events.ResetEvents();
    EventLogBatch batch;
    events.CopyEventsSince(0, batch);
    EXPECT_EQ(batch.total, 0u);
    EXPECT_EQ(batch.lastTime, 0u);
    EXPECT_TRUE(batch.records.empty());
}

// The event log view's reading: the GUI thread copies the new events while the
// packet thread raises and overwrites them (run under ThreadSanitizer in CI).
TEST(EventManagerLocalTest, CopyEventsSinceConcurrentWithAWriter) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    StandInFilters filters;
    filters.Add(Always());
    EventManagerLocal events(engine, *Settings(50), filters.Factory());
    events.AddPacketEvent(Event(L"e"));
    // Sixty times the capacity of 50, so the writer wraps the log over and over while the reader
    // copies.
    constexpr uint64_t kEvents = 3000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint64_t second = 1; second <= kEvents; ++second) {
            events.CheckPacketEvents(Frame(second * kSecond));
        }
        done = true;
    });
    // The number of the first event not read yet, carried from one batch to the next.
    uint32_t next = 0;
    uint64_t lastSeen = 0;
    EventLogBatch batch;
    auto readNew = [&] {
        events.CopyEventsSince(next, batch);
        ASSERT_LE(batch.records.size(), 50u);
        // Holds only if records, total and oldest come from one consistent moment. With next 10,
        // total 100 and oldest 50, exactly the 50 records from number 50 on must be there; a
        // writer getting in between would break the sum.
        ASSERT_EQ(batch.records.size(), batch.total - std::max(next, batch.oldest));
        for (const EventLog& record : batch.records) {
            ASSERT_GT(record.timestamp, lastSeen) << "in raising order, none twice";
            lastSeen = record.timestamp;
        }
        if (!batch.records.empty()) {
            ASSERT_EQ(batch.lastTime, lastSeen);
        }
        // Continues from the total, not from the number of records read, so events overwritten
        // before they were read are skipped and not asked for again.
        next = batch.total;
    };
    while (!done) {
        readNew();
    }
    writer.join();
    // The writer may have raised events between the last read and the loop's look at done. After
    // join nothing more can come, so this read must reach the last event.
    readNew();
    // The reader may have missed overwritten events, but its position and the last timestamp must
    // still end at the writer's.
    EXPECT_EQ(next, kEvents);
    EXPECT_EQ(lastSeen, kEvents * kSecond);
}

TEST(EventManagerLocalTest, LayerCountsFollowOverwrites) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    StandInFilters filters;
    for (int i = 0; i < 4; ++i) {
        // One port per event, so a frame raises exactly one event of a known layer.
        filters.Add(OnPort(static_cast<uint16_t>(100 + i)));
    }
    EventManagerLocal events(engine, *Settings(2), filters.Factory());
    // Layers 0, 1, 2 and an out-of-range layer, which counts as the application.
    for (const int32_t layer : {0, 1, 2, 7}) {
        events.AddPacketEvent(Event(L"layer", 1, layer));
    }
    const uint16_t ports[] = {100, 101, 102, 103};
    std::vector<std::vector<uint32_t>> counts;
    for (size_t i = 0; i < 4; ++i) {
        events.CheckPacketEvents(Frame((i + 1) * kSecond, ports[i]));
        counts.push_back({events.GetLayerEventCount(0), events.GetLayerEventCount(1), events.GetLayerEventCount(2)});
    }
    // Two slots. The third event overwrites the first and takes layer 0 back to 0. The fourth,
    // added with layer 7, overwrites the second, so layer 1 falls to 0 and layer 0 rises to 1.
    EXPECT_EQ(counts, (std::vector<std::vector<uint32_t>>{{1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}}));
}

// A statistic the test sets, answered by the physical layer.
class SettableStatistic : public PacketProcessor {
public:
    // Ignores the id: whichever registered counter an event watches, it reads the same value. The
    // tests choose a counter for its kind, not for its number.
    double GetStatistic(uint32_t) const override { return value; }
    double value = 0.0;
};

struct StatisticEngine {
    StatisticEngine() : engine(0, 0, 0, VaEngine::kCrcLength) {
        auto processor = std::make_unique<SettableStatistic>();
        // The plain pointer is taken before the move, as the engine owns the processor afterwards.
        // It may be used as long as engine lives.
        statistic = processor.get();
        engine.GetPhysical().Install(PhysicalProcessor::PART_STAT, std::move(processor));
        engine.GetRegistry().RegisterModule(kModulePhyGeneral, L"phy.general", L"General");
        // The two counters differ in kind, which decides whether an event may sample them as a
        // rate.
        engine.GetRegistry().RegisterStatistic(kModulePhyGeneral, 1, L"Packets", COUNTER_COUNT);
        engine.GetRegistry().RegisterStatistic(kModulePhyGeneral, 2, L"Utilization", COUNTER_VALUE);
    }
    VaEngine engine;
    SettableStatistic* statistic;
};

// sampleType 0 compares the change per second and 1 the value itself; relation 0 means above and 1
// below. The value has to be beyond 10, as 10 itself does not count, and to stay there for more
// than 5 s.
StatisticEvent Threshold(uint32_t counter, int32_t sampleType, int32_t relation = 0) {
    StatisticEvent event;
    event.name = L"Busy";
    event.severity = 4;
    event.actionKind = ACTION_KIND_NONE;
    event.statPid = {L"phy.general", counter};
    event.sampleType = sampleType;
    event.relation = relation;
    event.threshold = 10.0;
    event.duration = 5;
    return event;
}

TEST(EventManagerLocalTest, StatisticEventsWaitForTheDurationAndLatch) {
    // In the first row the wait starts at 1 s. At 6 s exactly 5 s have passed, which is not
    // enough, so it fires at 7 s and stays silent at 8 and 9. The 10 at 10 s ends the condition,
    // the wait starts again at 11 s and fires at 17 s. The utilisation row asks for a rate of a
    // constant 11, which would be 0 after the first tick; it fires because the value itself is
    // compared. NaN compares false with any number, so its condition does not hold.
    const struct {
        const char* name;
        StatisticEvent event;
        std::vector<double> values;  // one per tick, at 1 s, 2 s, ...
        std::vector<uint64_t> fired;  // seconds
    } kCases[] = {
        // Above the threshold from the first tick: fires at the first tick more
        // than 5 s later, once; after a drop to 10 the wait starts anew.
        {"value",
         Threshold(1, 1),
         {11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 11, 11},
         {7, 17}},
        // The exact duration is not enough.
        {"short", Threshold(1, 1), {11, 11, 11, 11, 11, 11, 10}, {}},
        // A rate: differences per elapsed second, the first against 0.
        {"rate", Threshold(1, 0), {11, 22, 33, 44, 55, 66, 77, 88}, {7}},
        {"slow rate", Threshold(1, 0), {10, 20, 30, 40, 50, 60, 70, 80}, {}},
        // A value statistic is never taken as a rate.
        {"utilisation", Threshold(2, 0), {11, 11, 11, 11, 11, 11, 11}, {7}},
        // Below the threshold.
        {"below", Threshold(1, 1, 1), {9, 9, 9, 9, 9, 9, 9, 12, 9}, {7}},
        // The counter restarts from 0 (statistics reset) at 3 s: the rate counts
        // from 0 again (11 a second, still above), never a negative difference that
        // would break the condition and restart its wait.
        {"rate over a counter reset", Threshold(1, 0), {1000, 2000, 11, 22, 33, 44, 55, 66, 77, 88}, {7}},
        {"not a number", Threshold(1, 1), {NAN, NAN, NAN, NAN, NAN, NAN, NAN}, {}},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        // A fresh engine and manager for each row, as the wait, the latch and the last sample of a
        // rate are state kept between ticks.
        StatisticEngine source;
        EventManagerLocal events(source.engine, *Settings(1000));
        events.AddStatisticEvent(row.event);
        uint64_t now = 0;
        for (const double value : row.values) {
            // Set before the check, which reads the statistic during the call.
            source.statistic->value = value;
            now += kSecond;
            // The second argument is the time since the previous tick, by which a rate is divided;
            // here it matches the step of now.
            events.CheckStatisticEvents(now, kSecond);
        }
        std::vector<uint64_t> fired;
        for (const EventLog& record : Log(events)) {
            fired.push_back(record.timestamp / kSecond);
            EXPECT_EQ(record.type, EVENT_STATISTIC);
            EXPECT_EQ(record.layer, LAYER_PHYSICAL);
            EXPECT_EQ(record.severity, 4u);
            EXPECT_EQ(record.description, L"Busy");
            // A statistic event has no packet behind it, so its record carries no address.
            EXPECT_EQ(record.srcAddress.kind, Address::NONE);
        }
        EXPECT_EQ(fired, row.fired);
    }
}

// The clock steps back an hour while a statistic stays above its threshold: the
// wait starts again at the new time instead of an hour later.
TEST(EventManagerLocalTest, AStatisticEventStillFiresAfterTheClockStepsBack) {
    StatisticEngine source;
    EventManagerLocal events(source.engine, *Settings(1000));
    events.AddStatisticEvent(Threshold(1, 1));
    source.statistic->value = 11;
    // Ticks at 10000, 10001 and 10002 start the wait without ending it. The clock then shows 6400
    // to 6409: the wait begins again at 6400, 6405 is exactly 5 s later and not enough, and 6406
    // fires. A wait still counted from 10000 would record nothing within these ticks.
    const uint64_t start = 10000;
    for (uint64_t second : {start, start + 1, start + 2}) {
        events.CheckStatisticEvents(second * kSecond, kSecond);
    }
    for (uint64_t second = start - 3600; second < start - 3590; ++second) {
        events.CheckStatisticEvents(second * kSecond, kSecond);
    }
    std::vector<uint64_t> fired;
    for (const EventLog& record : Log(events)) {
        fired.push_back(record.timestamp / kSecond);
    }
    EXPECT_EQ(fired, std::vector<uint64_t>{start - 3600 + 6});
}

TEST(EventManagerLocalTest, UnregisteredStatisticsAreLeftOut) {
    StatisticEngine source;
    EventManagerLocal events(source.engine, *Settings(1000));
    // Two ways to miss: an unknown counter of a known module, then an unknown module key. Both are
    // dropped when added and do not fail later.
    StatisticEvent event = Threshold(9, 1);  // not registered
    events.AddStatisticEvent(event);
    event.statPid.mod = L"no.such.module";
    events.AddStatisticEvent(event);
    // Far above the threshold and held for 19 ticks, so an event that had been kept would have
    // fired.
    source.statistic->value = 1e9;
    for (uint64_t second = 1; second < 20; ++second) {
        events.CheckStatisticEvents(second * kSecond, kSecond);
    }
    EXPECT_EQ(events.GetTotalEventCount(), 0u);
}

// Global actions run for the severities of their mask; an event's own action runs
// for it alone; "no action" runs nothing.
TEST(EventManagerLocalTest, ActionsBySeverityAndKind) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    StandInFilters filters;
    auto settings = Settings(1000);
    auto globalSeen = std::make_shared<Seen>();
    auto ownSeen = std::make_shared<Seen>();
    ProbeAction global(globalSeen, true);
    // 0x5 is 1 + 4, so the global action runs for severities 1 and 4 and not for 2 or 8.
    global.SetSeverity(0x5);  // Informational and Major
    settings->AddAction(global.Clone());
    const struct {
        const wchar_t* name;
        uint32_t severity;
        ActionKind kind;
        // Whether the event is given an action of its own. The kind decides, not the presence of
        // an action: "own none" has the kind without an action and "none" has an action without
        // the kind, and neither runs anything.
        bool own;
    } kEvents[] = {
        {L"info", 1, ACTION_KIND_GLOBAL, false},  {L"minor", 2, ACTION_KIND_GLOBAL, false},
        {L"major", 4, ACTION_KIND_GLOBAL, false}, {L"severe", 8, ACTION_KIND_GLOBAL, false},
        {L"own", 1, ACTION_KIND_OWN, true},       {L"own none", 4, ACTION_KIND_OWN, false},
        {L"none", 4, ACTION_KIND_NONE, true},
    };
    for (size_t i = 0; i < std::size(kEvents); ++i) {
        filters.Add(OnPort(static_cast<uint16_t>(1000 + i)));
    }
    EventManagerLocal events(engine, *settings, filters.Factory());
    for (const auto& row : kEvents) {
        PacketEvent event = Event(row.name, row.severity, 0, row.kind);
        if (row.own) {
            event.SetAction(new ProbeAction(ownSeen, true));
        }
        events.AddPacketEvent(event);
    }  // the manager keeps its own copies
    ASSERT_TRUE(events.HasActionThread());
    for (size_t i = 0; i < std::size(kEvents); ++i) {
        // The frame for port 1000 + i matches just event i, so the events are raised in the order
        // of the table.
        events.CheckPacketEvents(Frame((i + 1) * kSecond, static_cast<uint16_t>(1000 + i)));
    }
    ASSERT_TRUE(WaitUntil([&] { return globalSeen->Count() == 2 && ownSeen->Count() == 1; }));
    // The action thread takes requests in queue order, so the names can be compared as a sequence.
    EXPECT_EQ(globalSeen->Runs(), (std::vector<std::string>{"info", "major"}));
    EXPECT_EQ(ownSeen->Runs(), std::vector<std::string>{"own"});
    // Whether an action runs has no effect on recording: the seven events are all counted.
    EXPECT_EQ(events.GetTotalEventCount(), std::size(kEvents));
}

TEST(EventManagerLocalTest, ActionThreadUnlessATraceFileDisablesIt) {
    // Only the flag and the setting together leave the thread out; either one alone keeps it.
    const struct {
        uint32_t flags;
        bool disableTraceAction;
        bool thread;
    } kCases[] = {{0, true, true}, {0, false, true}, {1, true, false}, {1, false, true}};
    for (const auto& row : kCases) {
        // Shows both inputs in one number: 11 is flag 1 with the setting on, 10 the same flag with
        // it off.
        SCOPED_TRACE(row.flags * 10 + row.disableTraceAction);
        VaEngine engine(0, 0, row.flags, VaEngine::kCrcLength);
        auto settings = Settings(1000);
        settings->SetDisableTraceAction(row.disableTraceAction);
        EventManagerLocal events(engine, *settings);
        EXPECT_EQ(events.HasActionThread(), row.thread);
    }
}

// A burst of events against a program that sleeps a second: the programs run one at
// a time in queue order, a full queue drops what comes, and every one is reaped.
TEST(EventManagerLocalTest, ABurstOfEventsRunsTheProgramOneAtATime) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    StandInFilters filters;
    filters.Add(Always());
    auto settings = Settings(1000);
    const int capacity = settings->GetMaxPendingActions();
    TempDir dir;
    const std::wstring program =
        wxString::FromUTF8(HelperPath("one_at_a_time.sh") + " " + dir.Path()).ToStdWstring();
    // %p becomes the event's source port, which the loop below makes different for each event, so
    // a line of the runs file tells which event started the program.
    auto* run = new ActionExecute(program.c_str(), L"%p");
    run->SetSeverity(1);
    settings->AddAction(run);
    {
        EventManagerLocal events(engine, *settings, filters.Factory());
        events.AddPacketEvent(Event(L"burst", 1, 0, ACTION_KIND_GLOBAL));
        for (uint16_t i = 0; i < 64; ++i) {
            ConstructFrame frame = Frame((i + 1) * kSecond);
            frame.srcPort = static_cast<uint16_t>(40000 + i);
            events.CheckPacketEvents(frame);
        }
        // A full action queue costs actions, not records: the 64 events are all logged.
        EXPECT_EQ(events.GetTotalEventCount(), 64u);
        // The queue drains within capacity + 1 seconds and a margin.
        const auto drained = [&] {
            // Equal numbers of starts and ends mean no program is in progress. The lower bound is
            // needed too, as the two are also equal at 0 before the first start and in the gaps
            // between programs.
            const size_t ended = FileLines(dir.Path() + "ended").size();
            return ended >= static_cast<size_t>(capacity) && ended == FileLines(dir.Path() + "runs").size();
        };
        ASSERT_TRUE(WaitUntil(drained, std::chrono::seconds(3 * capacity)));
    }
    const std::vector<std::string> runs = FileLines(dir.Path() + "runs");
    // One request more than the capacity can get through: the one already running and a full queue
    // behind it.
    EXPECT_LE(runs.size(), static_cast<size_t>(capacity) + 1);
    EXPECT_TRUE(FileLines(dir.Path() + "overlaps").empty()) << ReadFile(dir.Path() + "overlaps");
    for (size_t i = 0; i < runs.size(); ++i) {
        // A full queue refuses the newcomers and keeps what it holds, so the ports that ran form
        // an unbroken series from 40000.
        EXPECT_EQ(runs[i], std::to_string(40000 + i));  // queue order, the first events
    }
    EXPECT_EQ(ChildProcess::GetUnreapedCount(), 0u);
    EXPECT_EQ(ZombieChildren(), 0);
}

// The requests a log counts in lines of "<prefix><n><suffix>".
size_t CountedInLog(const std::string& log, const std::string& prefix, const std::string& suffix) {
    size_t total = 0;
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        size_t digits = 0;
        const size_t count = std::stoul(log.substr(at + prefix.size()), &digits);
        EXPECT_EQ(log.compare(at + prefix.size() + digits, suffix.size(), suffix), 0) << log;
        total += count;
    }
    return total;
}

// Closed right after a burst, with a slow program queued: each event's action has
// run or is counted in the log, the ones dropped at the close included.
TEST(EventManagerLocalTest, ClosingWithActionsQueuedRunsOrCountsEachOne) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    StandInFilters filters;
    filters.Add(Always());
    auto settings = Settings(1000);
    const int capacity = settings->GetMaxPendingActions();
    TempDir dir;
    const std::wstring program =
        wxString::FromUTF8(HelperPath("note_run.sh") + " " + dir.Path()).ToStdWstring();
    auto* run = new ActionExecute(program.c_str(), L"%p");
    run->SetSeverity(1);
    settings->AddAction(run);
    constexpr uint16_t kEvents = 40;
    // Declared outside the block below, so it is still capturing when the manager's destructor
    // logs what it drops.
    LogCapture log;
    {
        EventManagerLocal events(engine, *settings, filters.Factory());
        events.AddPacketEvent(Event(L"burst", 1, 0, ACTION_KIND_GLOBAL));
        for (uint16_t i = 0; i < kEvents; ++i) {
            ConstructFrame frame = Frame((i + 1) * kSecond);
            frame.srcPort = static_cast<uint16_t>(40000 + i);
            events.CheckPacketEvents(frame);
        }
        // Recording does not wait for actions, so the count is complete as soon as the loop ends.
        EXPECT_EQ(events.GetTotalEventCount(), kEvents);
        // The first program runs (and holds the queue) when the program closes.
        ASSERT_TRUE(WaitUntil([&] { return !FileLines(dir.Path() + "runs").empty(); }));
    }
    // Every program started has ended (and noted its run).
    ASSERT_TRUE(WaitUntil([] { return ChildProcess::GetUnreapedCount() == 0; }));
    const std::vector<std::string> runs = FileLines(dir.Path() + "runs");
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i], std::to_string(40000 + i));  // queue order, the first events
    }
    // A request ends in one of three ways: it runs, it is refused by a full queue, or it is
    // dropped at the close. The three numbers must add up to 40; a smaller sum would mean an
    // action vanished without a trace in the log.
    const size_t full = CountedInLog(log.Text(), "Action queue full: ", " action request(s) dropped");
    const size_t atClose =
        CountedInLog(log.Text(), "Action thread stopped: ", " queued action request(s) dropped");
    EXPECT_EQ(runs.size() + full + atClose, kEvents) << log.Text();
    // The close found a queue: what the running program left in it.
    EXPECT_GE(runs.size(), 1u);
    EXPECT_GT(atClose, 0u) << log.Text();
    // What is dropped at the close was waiting in the queue, so it cannot exceed the queue's
    // capacity.
    EXPECT_LE(atClose, static_cast<size_t>(capacity));
    EXPECT_EQ(ZombieChildren(), 0);
}

// A compiled filter may keep the rules it was made from: they stay where they were
// however many events follow.
TEST(EventManagerLocalTest, FiltersMayKeepTheirRules) {
    // Copies the pointers but not the rules, and follows the first one at each match. It works
    // only while the manager's rules stay at the same address.
    class RuleReader : public PacketEventFilter {
    public:
        explicit RuleReader(const std::vector<RuleData*>& rules) : m_rules(rules) {}
        bool Match(const ConstructFrame&) const override { return m_rules.at(0)->GetType() == RULE_PORT; }

    private:
        std::vector<RuleData*> m_rules;  // borrowed
    };
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    EventManagerLocal events(engine, *Settings(1000), [](const std::vector<RuleData*>& rules) {
        return std::make_unique<RuleReader>(rules);
    });
    // Fifty events make a growing container move its elements several times. The local event is
    // gone after each pass, so the pointers the filters hold have to be those of the manager's own
    // rules.
    for (int i = 0; i < 50; ++i) {
        PacketEvent event = Event(L"e");
        event.rules.push_back(new RuleDataPort());
        events.AddPacketEvent(event);
    }
    events.CheckPacketEvents(Frame(kSecond));
    // One frame raises all fifty at the same timestamp, so the minimum interval is kept per event
    // and not for the whole manager.
    EXPECT_EQ(events.GetTotalEventCount(), 50u);
}

// Settings beyond their range: a log and a queue of at least one.
TEST(EventManagerLocalTest, ACapacityOfZeroKeepsOneRecord) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    StandInFilters filters;
    filters.Add(Always());
    // Three settings below their range. With a capacity of 0 taken as 1, the second event
    // overwrites the first: one record, a total of two. The interval of -5 must act like 0; turned
    // into an unsigned number it would be huge and would block the second event.
    auto settings = Settings(0);
    settings->SetMaxPendingActions(0);
    settings->SetMinInterval(-5);
    EventManagerLocal events(engine, *settings, filters.Factory());
    events.AddPacketEvent(Event(L"e"));
    events.CheckPacketEvents(Frame(1 * kSecond));
    events.CheckPacketEvents(Frame(2 * kSecond));
    EXPECT_EQ(events.GetEventLogCount(), 1u);
    EXPECT_EQ(events.GetTotalEventCount(), 2u);
    EXPECT_EQ(events.GetLastEventTime(), 2 * kSecond);
}

struct AdvancedEngine {
    AdvancedEngine() : engine(0, 0, 0, VaEngine::kCrcLength) {
        EngineRegistry& registry = engine.GetRegistry();
        registry.RegisterModule(kModuleNetAdvanced, L"net.advanced", L"Advanced");
        slow = registry.RegisterEvent(kModuleNetAdvanced, 1, L"Slow TCP connection", 2);
        // Set before AddParameter, which takes it as the default. The parameter points into the
        // event itself, so configuring it changes the threshold that raising compares with.
        slow->threshold = 3000;
        EventInfo::AddParameter(slow, L"threshold", L"Threshold (ms)", &slow->threshold, 100, 60000);
    }
    // Names the event by module key and number and gives the threshold as text, as the registry
    // expects its parameters. Severity 8 differs from the registered 2, so a record shows which of
    // the two was used.
    AdvEventSetting Setting(bool enable, const wchar_t* threshold) const {
        AdvEventSetting setting;
        setting.eventPid = {L"net.advanced", 1};
        setting.severity = 8;
        setting.enable = enable;
        setting.actionKind = ACTION_KIND_NONE;
        setting.preferences = {{L"threshold", threshold}};
        return setting;
    }
    VaEngine engine;
    // Belongs to the registry inside engine, so it is good as long as engine is.
    EventInfo* slow;
};

TEST(EventManagerLocalTest, AdvancedEventsAreConfiguredAndRecorded) {
    // A number out of range is moved to the nearest limit, 0 to 100 and the 20-digit one to 60000.
    // Text that is not an unsigned number is ignored and leaves 3000.
    const struct {
        const wchar_t* threshold;
        uint32_t kept;
    } kCases[] = {{L"2500", 2500}, {L"0", 100}, {L"99999999999999999999", 60000}, {L"abc", 3000}, {L"-1", 3000}};
    for (const auto& row : kCases) {
        SCOPED_TRACE(wxString(row.threshold).utf8_string());
        // A new engine per row, so the threshold starts at 3000 again and a kept value cannot come
        // from the row before.
        AdvancedEngine source;
        EventManagerLocal events(source.engine, *Settings(1000));
        events.AddAdvancedEvent(source.Setting(true, row.threshold));
        EXPECT_EQ(source.slow->threshold, row.kept);

        const ConstructFrame frame = Frame(42 * kSecond, 443);
        // Reaching the threshold is enough here, unlike a statistic event, whose value has to go
        // beyond it.
        source.engine.RaiseEventOverThreshold(source.slow, &frame, row.kept);
        source.engine.RaiseEventOverThreshold(source.slow, &frame, row.kept - 1);  // under: not raised
        const std::vector<EventLog> log = Log(events);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].type, EVENT_ADVANCED);
        EXPECT_EQ(log[0].severity, 8u);  // the setting's
        EXPECT_EQ(log[0].layer, LAYER_NET);
        EXPECT_EQ(log[0].description, L"Slow TCP connection");
        EXPECT_EQ(log[0].timestamp, 42 * kSecond);
        EXPECT_EQ(log[0].srcAddress.ToString(), "10.1.1.1");
        EXPECT_EQ(log[0].dstPort, 443);
    }
}

TEST(EventManagerLocalTest, DisabledOrUnknownAdvancedEventsRecordNothing) {
    AdvancedEngine source;
    EventManagerLocal events(source.engine, *Settings(1000));
    events.AddAdvancedEvent(source.Setting(false, L"0"));
    EXPECT_FALSE(source.slow->enabled);
    EXPECT_EQ(source.slow->threshold, 3000u);  // a disabled event keeps its parameters
    source.slow->enabled = true;  // raised anyway: no setting is kept for it
    const ConstructFrame frame = Frame(kSecond);
    // Raises without comparing a threshold, so it is the lack of a stored setting that keeps the
    // record out.
    source.engine.RaiseEvent(source.slow, &frame);
    AdvEventSetting unknown = source.Setting(true, L"1");
    // No event is registered under number 77, so the setting has nothing to configure and is
    // ignored.
    unknown.eventPid.id = 77;
    events.AddAdvancedEvent(unknown);
    EXPECT_EQ(events.GetTotalEventCount(), 0u);
}

// The whole road: a packet event over a real capture mails the event to the server
// and runs the script with the event's texts.
TEST(EventManagerLocalTest, APacketEventMailsAndRunsItsActions) {
    ASSERT_TRUE(EnterPrivateNetwork());
    // Fixes the zone for times turned into text, so the result does not depend on the machine.
    // tzset makes the C library take up the new value, which then holds for the rest of the
    // process.
    setenv("TZ", "UTC", 1);
    tzset();
    MailServer server;
    TempDir dir;
    const std::string out = dir.Path() + "args.txt";
    const std::wstring recorder = wxString::FromUTF8(HelperPath("record_args.sh") + " " + out).ToStdWstring();

    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    engine.Initialize();
    auto settings = Settings(1000, 1, 60);
    // The quotes keep "%T event" together as one argument although it contains a space, so the
    // script receives six arguments and writes "Packet event" on one line.
    auto* run = new ActionExecute(recorder.c_str(), L"%h %p %H %P \"%T event\" %s");
    // Matches the severity of the second event alone. The first has severity 4 and the kind for
    // its own action, so it can only send the mail.
    run->SetSeverity(2);
    settings->AddAction(run);
    EventManagerLocal events(engine, *settings);

    // Makes a new rule at each call, so the two events do not share one object.
    const auto onDns = [] {
        auto* rule = new RuleDataPort();
        rule->SetPorts1(PORT_LIST, "53");
        return rule;
    };
    PacketEvent mailed = Event(L"DNS query", 4, 0, ACTION_KIND_OWN);
    mailed.rules.push_back(onDns());
    auto* mail = new ActionEmail();
    mail->SetParameters(L"127.0.0.1", L"", L"", L"noc@example.org", L"probe@example.org", L"Tarvine: %T event %d");
    mailed.SetAction(mail);
    events.AddPacketEvent(mailed);
    PacketEvent global = Event(L"DNS again", 2, 0, ACTION_KIND_GLOBAL);
    global.rules.push_back(onDns());
    events.AddPacketEvent(global);
    FeedCapture("mixed.pcap", engine, events);

    // Raised once each (the capture is shorter than the minimum interval), on the
    // first DNS frame.
    const std::vector<EventLog> log = Log(events);
    ASSERT_EQ(log.size(), 2u);
    const ReferenceTable reference(CapturePath("mixed.pcap") + ".fields.tsv");
    // Both events watch port 53 and were raised by the same frame, so the packet number of the
    // first record serves for the mail and the script alike.
    const size_t first = log[0].packetIndex;
    const std::string source = reference.Get(first, "ip.src");
    const std::string destination = reference.Get(first, "ip.dst");
    const std::string sourcePort = reference.Get(first, "udp.srcport");
    const std::string destinationPort = reference.Get(first, "udp.dstport");

    // The script runs as a separate program started by the action thread, so its file appears some
    // time after FeedCapture has returned.
    ASSERT_TRUE(WaitUntil([&] { return Exists(out); }));
    // The arguments in the order of the format: source address and port, destination address and
    // port, the event's type, and its severity, where 2 reads as Minor.
    EXPECT_EQ(ReadFile(out), source + "\n" + sourcePort + "\n" + destination + "\n" + destinationPort +
                                 "\nPacket event\nMinor\n");
    const std::string received = server.Mail(1);
    // In the subject %T became the type and %d the event's name, the text that the log calls
    // description.
    EXPECT_TRUE(Contains(received, "SUBJECT: Tarvine: Packet event DNS query\n")) << received;
    EXPECT_TRUE(Contains(received, "Source host: " + source + "\r\nSource port: " + sourcePort + "\r\n"))
        << received;
    EXPECT_TRUE(Contains(received, "Severity: Major\r\n")) << received;
}

}  // namespace
