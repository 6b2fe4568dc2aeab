// The event log's rows without a window, over a real event manager: incremental
// fetches, the filters and counts, a log that fills and wraps round or is reset,
// the cell texts, the sort, and a writer thread raising events meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "gui/events/EventLogRows.h"
#include "probecore/config/EventSettingLocal.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EventManagerLocal.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/PacketEvent.h"

namespace {

constexpr uint64_t kSecond = 1000000000ull;

// An event manager over a bare engine whose packet events match by destination
// port: each event added answers the frames sent to its port.
class PortEvents {
public:
    explicit PortEvents(int capacity, int fullBehavior = 1)
        : m_core(0, 0, 0, VaEngine::kCrcLength),
          m_settings(MakeSettings(capacity, fullBehavior)),
          m_events(m_core, *m_settings, [this](const std::vector<RuleData*>&) {
              auto filter = std::make_unique<PortFilter>(m_ports.front());
              m_ports.pop_front();
              return filter;
          }) {}

    void Add(const wchar_t* name, uint32_t severity, int32_t layer, uint16_t port) {
        PacketEvent event;
        event.name = name;
        event.severity = severity;
        event.belongsTo = layer;
        event.actionKind = ACTION_KIND_NONE;
        m_ports.push_back(port);
        m_events.AddPacketEvent(event);
    }
    // One frame from 10.0.0.<source>:source to 10.2.2.2:port at second s.
    void Send(uint16_t port, uint64_t second, uint8_t source = 1) {
        ConstructFrame frame;
        frame.timestamp = second * kSecond;
        frame.etherType = 0x0800;
        frame.ipProtocol = 6;
        const uint8_t from[] = {10, 0, 0, source};
        const uint8_t to[] = {10, 2, 2, 2};
        frame.srcIp = Address(Address::IPV4, from);
        frame.dstIp = Address(Address::IPV4, to);
        frame.srcPort = source;
        frame.dstPort = port;
        m_events.CheckPacketEvents(frame);
    }
    EventManagerLocal& Manager() { return m_events; }

private:
    class PortFilter : public PacketEventFilter {
    public:
        explicit PortFilter(uint16_t port) : m_port(port) {}
        bool Match(const ConstructFrame& frame) const override { return frame.dstPort == m_port; }

    private:
        uint16_t m_port;
    };
    static std::unique_ptr<EventSettingLocal> MakeSettings(int capacity, int fullBehavior) {
        auto settings = std::make_unique<EventSettingLocal>();
        settings->SetMaxEvents(capacity);
        settings->SetFullBehavior(fullBehavior);
        settings->SetMinInterval(0);
        return settings;
    }

    VaEngine m_core;
    std::unique_ptr<EventSettingLocal> m_settings;
    std::deque<uint16_t> m_ports;
    EventManagerLocal m_events;
};

std::vector<uint64_t> RowSeconds(const EventLogRows& rows) {
    std::vector<uint64_t> seconds;
    for (size_t i = 0; i < rows.RowCount(); ++i) {
        seconds.push_back(rows.Row(i)->timestamp / kSecond);
    }
    return seconds;
}

std::vector<uint64_t> Counts(const EventLogRows& rows) {
    return {rows.Count(0), rows.Count(1), rows.Count(2), rows.Count(3)};
}

// Web (application, Informational), ssh (net/transport, Minor), arp (physical,
// Major), attack (application, Severe); six events: web, ssh, ssh, arp, attack, web.
void RaiseSix(PortEvents& log) {
    log.Add(L"web", 1, 0, 80);
    log.Add(L"ssh", 2, 1, 22);
    log.Add(L"arp", 4, 2, 7);
    log.Add(L"attack", 8, 0, 666);
    uint64_t second = 1;
    for (const uint16_t port : {80, 22, 22, 7, 666, 80}) {
        log.Send(port, second++);
    }
}

TEST(EventLogRows, LayerAndSeverityFiltersWithCountsThatIgnoreTheMask) {
    PortEvents log(100);
    RaiseSix(log);
    EventLogRows rows(&log.Manager());
    const EventLogRows::Change change = rows.Fetch();
    EXPECT_TRUE(change.changed);
    EXPECT_FALSE(change.rebuilt);
    EXPECT_EQ(change.appended, 6u);
    const struct {
        int layer;
        uint32_t mask;
        std::vector<uint64_t> rows;    // seconds of the rows shown
        std::vector<uint64_t> counts;  // per severity of the layer
        uint64_t total;
    } cases[] = {
        {3, 15, {1, 2, 3, 4, 5, 6}, {2, 2, 1, 1}, 6},  // all: the rows are the held records
        {3, 15 & ~2u, {1, 4, 5, 6}, {2, 2, 1, 1}, 6},  // minor hidden: its count and the total stay
        {2, 15, {4}, {0, 0, 1, 0}, 1},                 // physical events only, counted alone
        {1, 15 & ~2u, {}, {0, 2, 0, 0}, 2},
        {0, 8, {5}, {2, 0, 0, 1}, 3},
        {7, 15, {1, 2, 3, 4, 5, 6}, {2, 2, 1, 1}, 6},  // an unknown layer is all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " mask " << c.mask);
        rows.SetLayer(c.layer);
        rows.SetSeverityMask(c.mask);
        EXPECT_EQ(RowSeconds(rows), c.rows);
        EXPECT_EQ(Counts(rows), c.counts);
        EXPECT_EQ(rows.Total(), c.total);
        EXPECT_EQ(rows.HeldCount(), 6u);
    }
}

TEST(EventLogRows, FetchesOnlyWhatIsNewAndStartsAgainAfterAReset) {
    PortEvents log(100);
    RaiseSix(log);
    EventLogRows rows(&log.Manager());
    rows.SetLayer(2);  // the physical events only: new rows are appended by the filter
    ASSERT_EQ(rows.Fetch().appended, 1u);
    EXPECT_FALSE(rows.Fetch().changed) << "no new event: nothing read";

    log.Send(7, 10);
    log.Send(80, 11);
    EventLogRows::Change change = rows.Fetch();
    EXPECT_TRUE(change.changed);
    EXPECT_FALSE(change.rebuilt);
    EXPECT_TRUE(change.removed.empty());
    EXPECT_EQ(change.appended, 1u);
    EXPECT_EQ(RowSeconds(rows), (std::vector<uint64_t>{4, 10}));
    EXPECT_EQ(rows.HeldCount(), 8u);

    // The log was reset and has fewer events than seen: the rows start again.
    log.Manager().ResetEvents();
    log.Send(7, 20);
    change = rows.Fetch();
    EXPECT_TRUE(change.rebuilt);
    EXPECT_EQ(RowSeconds(rows), (std::vector<uint64_t>{20}));
    EXPECT_EQ(rows.HeldCount(), 1u);
    EXPECT_EQ(rows.Total(), 1u);

    // Reset again, and as many new events as were seen, at another time.
    log.Manager().ResetEvents();
    log.Send(80, 30);
    change = rows.Fetch();
    EXPECT_TRUE(change.rebuilt);
    EXPECT_EQ(rows.HeldCount(), 1u);
    EXPECT_TRUE(RowSeconds(rows).empty()) << "an application event under the physical filter";

    rows.Clear();
    EXPECT_EQ(rows.HeldCount(), 0u);
    EXPECT_EQ(rows.Fetch().appended, 0u) << "after Clear everything the log holds is read again";
    EXPECT_EQ(rows.HeldCount(), 1u);
}

// Reading by the log's fill level used to stop at its capacity: once full in
// overwrite mode, the newest events never showed.
TEST(EventLogRows, AFullLogThatOverwritesKeepsShowingNewEvents) {
    PortEvents log(3);
    log.Add(L"web", 1, 0, 80);
    log.Add(L"ssh", 2, 1, 22);
    EventLogRows rows(&log.Manager());
    log.Send(80, 1);
    log.Send(22, 2);
    ASSERT_EQ(rows.Fetch().appended, 2u);

    log.Send(80, 3);
    log.Send(80, 4);
    log.Send(22, 5);  // events 0 and 1 are overwritten
    EventLogRows::Change change = rows.Fetch();
    EXPECT_FALSE(change.rebuilt);
    EXPECT_EQ(change.removed, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(change.appended, 3u);
    EXPECT_EQ(RowSeconds(rows), (std::vector<uint64_t>{3, 4, 5}));
    EXPECT_EQ(Counts(rows), (std::vector<uint64_t>{2, 1, 0, 0}));

    // With the web events hidden, an overwritten web event removes no row.
    rows.SetSeverityMask(2);
    log.Send(22, 6);
    change = rows.Fetch();
    EXPECT_TRUE(change.removed.empty());
    EXPECT_EQ(change.appended, 1u);
    EXPECT_EQ(RowSeconds(rows), (std::vector<uint64_t>{5, 6}));
    EXPECT_EQ(rows.HeldCount(), 3u);
    EXPECT_EQ(Counts(rows), (std::vector<uint64_t>{1, 2, 0, 0}));

    // More new events than the log holds between two fetches.
    for (uint64_t second = 10; second < 20; ++second) {
        log.Send(80, second);
    }
    change = rows.Fetch();
    EXPECT_EQ(change.removed, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(change.appended, 0u);
    rows.SetSeverityMask(15);
    EXPECT_EQ(RowSeconds(rows), (std::vector<uint64_t>{17, 18, 19}));
}

TEST(EventLogRows, AFullLogThatDiscardsShowsItsFirstEvents) {
    PortEvents log(3, 0);
    log.Add(L"web", 1, 0, 80);
    EventLogRows rows(&log.Manager());
    for (uint64_t second = 1; second <= 5; ++second) {
        log.Send(80, second);
    }
    EXPECT_EQ(rows.Fetch().appended, 3u);
    log.Send(80, 6);
    EXPECT_FALSE(rows.Fetch().changed);
    EXPECT_EQ(RowSeconds(rows), (std::vector<uint64_t>{1, 2, 3}));
}

// An event name from an imported file: its line breaks and direction override are
// written out, so the log's row stays one line and its other columns keep their order.
TEST(EventLogRows, DescriptionShowsControlsWrittenOut) {
    EventLog record;
    record.description = L"scan\r\n\u202eevil\x1b[2J";
    const EventAddressNamer namer = [](const Address& address) { return address.ToString(); };
    EXPECT_EQ(EventLogRows::CellText(record, 2, namer), "scan\\r\\n\\u202eevil\\x1b[2J");
}

TEST(EventLogRows, CellTexts) {
    const struct {
        uint16_t port;
        const char* text;
    } ports[] = {{0, "N/A"}, {7, "7"}, {8080, "8,080"}, {65535, "65,535"}};
    for (const auto& c : ports) {
        EXPECT_EQ(EventPortText(c.port), c.text) << c.port;
    }

    PortEvents log(10);
    log.Add(L"web server", 2, 1, 8080);
    log.Send(8080, 1, 9);
    EventLogRows rows(&log.Manager());
    rows.Fetch();
    ASSERT_EQ(rows.RowCount(), 1u);
    const EventAddressNamer namer = [](const Address& address) { return "<" + address.ToString() + ">"; };
    const std::vector<wxString> expected = {"",           "web server", "<10.0.0.9>", "9",
                                            "<10.2.2.2>", "8,080",      "Packet",     "Net/Transport Layer"};
    for (int column = 2; column < EventLogRows::COLUMN_COUNT; ++column) {
        EXPECT_EQ(EventLogRows::CellText(*rows.Row(0), column, namer), expected[column - 1]) << column;
    }
    EXPECT_FALSE(EventLogRows::CellText(*rows.Row(0), 1, namer).empty()) << "the time";
    EXPECT_EQ(EventLogRows::CellText(*rows.Row(0), 9, namer), "");

    // The severity icon of a flag: its lowest bit, Informational beyond bit 3.
    EXPECT_EQ(EventSeverityIndex(8), 3);
    EXPECT_EQ(EventSeverityIndex(6), 1);
    EXPECT_EQ(EventSeverityIndex(16), 0);
    EXPECT_EQ(EventSeverityIndex(0), 0);
}

TEST(EventLogRows, SortsStablyByKeysOrByNames) {
    PortEvents log(10);
    log.Add(L"b", 2, 0, 80);
    log.Add(L"a", 1, 0, 22);
    log.Send(80, 1, 20);  // sources 10.0.0.20, .3, .100, .3
    log.Send(22, 2, 3);
    log.Send(80, 3, 100);
    log.Send(80, 4, 3);
    EventLogRows rows(&log.Manager());
    rows.Fetch();
    const struct {
        int column;
        bool descending;
        bool byNames;
        std::vector<uint64_t> order;
    } cases[] = {
        {1, true, false, {4, 3, 2, 1}},
        {2, false, false, {2, 4, 3, 1}},  // "a" first, the b's in their previous order
        {3, false, false, {2, 4, 1, 3}},  // raw bytes: .3 < .20 < .100 (after the name sort)
        {4, true, false, {3, 1, 2, 4}},   // ports 100, 20, 3, 3 (equal ones keep their order)
        {3, false, true, {3, 1, 2, 4}},   // names: "10.0.0.100" < "10.0.0.20" < "10.0.0.3"
        {0, false, false, {2, 3, 1, 4}},  // severity 1 before 2
    };
    const EventAddressNamer namer = [](const Address& address) { return wxString(address.ToString()); };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column);
        EXPECT_TRUE(rows.Sort(c.column, c.descending, c.byNames ? &namer : nullptr));
        EXPECT_EQ(RowSeconds(rows), c.order);
    }
    EXPECT_FALSE(rows.Sort(9, false, nullptr));
    // Later events come after the sorted ones.
    log.Send(22, 9, 1);
    rows.Fetch();
    EXPECT_EQ(RowSeconds(rows), (std::vector<uint64_t>{2, 3, 1, 4, 9}));
}

// The engine's thread raises events while the view fetches (run under
// ThreadSanitizer in CI): every fetch is consistent, and the view ends with what
// the log holds.
TEST(EventLogRows, AWriterThreadRaisesEventsWhileTheViewFetches) {
    PortEvents log(50);
    log.Add(L"web", 1, 0, 80);
    EventLogRows rows(&log.Manager());
    constexpr uint64_t kEvents = 3000;
    std::atomic<bool> done{false};
    std::atomic<size_t> fetches{0};
    std::thread writer([&] {
        // The view fetches first, however late a loaded machine runs this thread
        // or the test's (bounded: the fetches' count is checked below).
        for (int wait = 0; wait < 10000 && fetches.load() == 0; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (uint64_t second = 1; second <= kEvents; ++second) {
            log.Send(80, second);
        }
        done = true;
    });
    while (!done) {
        rows.Fetch();
        ++fetches;
        const std::vector<uint64_t> seconds = RowSeconds(rows);
        ASSERT_LE(seconds.size(), 50u);
        for (size_t i = 1; i < seconds.size(); ++i) {
            ASSERT_EQ(seconds[i], seconds[i - 1] + 1) << "held events are consecutive";
        }
    }
    writer.join();
    rows.Fetch();
    EXPECT_GT(fetches.load(), 0u);
    ASSERT_EQ(rows.RowCount(), 50u);
    EXPECT_EQ(rows.Row(0)->timestamp, (kEvents - 49) * kSecond);
    EXPECT_EQ(rows.Row(49)->timestamp, kEvents * kSecond);
}

}  // namespace
