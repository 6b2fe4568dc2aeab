// The monitor page's dashboard and trend components and the top-host ranking:
// the wx-free figures (rates over an injected clock, counter differences, the
// ranking and the list's shares and sorts), then the components on a monitor
// page over a fake monitor (no engine: the state before monitoring started).
#include <gtest/gtest.h>
#include <wx/sizer.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <vector>

#include "gui/base/MonitorPageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/DashBoard.h"
#include "gui/overview/ComponentDashboard.h"
#include "gui/overview/ComponentTrend.h"
#include "gui/overview/MonitorMeter.h"
#include "gui/overview/OverviewComponent.h"
#include "gui/overview/OverviewPanel.h"
#include "gui/overview/TopHostRows.h"
#include "gui/shell/TarvineRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/stats/Utilization.h"
#include "tests/gui/overview/ChartPixels.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A monitor whose counters the test sets; no engine, as before monitoring starts.
class FakeMonitor : public IMonitorObj {
public:
    bool GetAdapterList(std::vector<AdapterInfo>&) override { return false; }
    bool Start(const AdapterInfo&, const bool&) override { return false; }
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    void ResetStatistics() override {
        packets = 0;
        ++resets;
    }
    bool SwitchAdapter(const AdapterInfo&, const bool&) override { return false; }
    uint32_t GetResetCount() const override { return resets; }
    IVaEngine* GetVaEngine() override { return nullptr; }
    uint64_t GetTotalPackets() override { return packets; }
    bool IsLinkUp() override { return true; }
    uint32_t GetUtilization() override { return utilization; }
    std::string GetLastErrorText() const override { return {}; }
    uint64_t GetKernelDrops() override { return 0; }
    MonitorTick GetLastTick() override { return ticks.empty() ? MonitorTick{} : ticks.back(); }
    void GetTicksSince(uint64_t serial, std::vector<MonitorTick>& out) override {
        out.clear();
        for (const MonitorTick& tick : ticks) {
            if (tick.serial > serial) {
                out.push_back(tick);
            }
        }
    }
    // Closes a second of packets frames raising raised events over utilization
    // (hundredths of a percent), ending at end (s).
    void Tick(uint64_t frames, uint64_t end, uint32_t raised = 0, double utilization = 0) {
        packets += frames;
        events += raised;
        ticks.push_back(
            MonitorTick{ticks.size() + 1, end * 1000000000, 1000000000, packets, utilization, events});
    }

    uint32_t resets = 0;
    uint64_t packets = 0;
    uint32_t utilization = 0;
    uint32_t events = 0;             // the ticks' running total
    std::vector<MonitorTick> ticks;  // none: no receive thread
};

// A host table the test fills; its records live as long as it does, those it
// cleared too (kept apart, never listed again): a ranking that still reads them
// shows their figures instead of the new hosts'.
template <class Record>
class FakeHostList : public IHostList<Record> {
public:
    // A host of bytes (all in) and packets (all out); the list changes.
    void Add(uint64_t bytes, uint64_t packets) {
        m_records.emplace_back();
        Record& host = m_records.back();
        const uint32_t n = static_cast<uint32_t>(m_records.size());
        const char ip[4] = {10, 0, static_cast<char>(n >> 8), static_cast<char>(n)};
        host.address.Store(Address(Address::IPV4, ip));
        host.bytesIn.Set(bytes);
        host.packetsOut.Set(packets);
        ++m_update;
    }
    Record& At(size_t i) { return m_records[i]; }
    void Touch() { ++m_update; }
    // As the engine's Reset All: the records go, the reset generation moves.
    void Clear() {
        m_cleared.push_back(std::move(m_records));
        m_records.clear();
        ++m_generation;
        ++m_update;
    }

    uint32_t GetCount() const override { return static_cast<uint32_t>(m_records.size()); }
    const Record* GetItem(uint32_t i) const override { return i < m_records.size() ? &m_records[i] : nullptr; }
    uint64_t GetLastUpdateTime() const override { return m_update; }
    uint64_t GetRecycleTime() const override { return 0; }
    uint32_t GetResetGeneration() const override { return m_generation; }

private:
    std::deque<Record> m_records;  // stable addresses
    std::vector<std::deque<Record>> m_cleared;
    uint64_t m_update = 0;
    uint32_t m_generation = 1;  // as a table made and cleared once
};

std::vector<uint64_t> BytesOf(const std::vector<RankedHost>& hosts) {
    std::vector<uint64_t> bytes;
    for (const RankedHost& host : hosts) {
        bytes.push_back(host.bytes);
    }
    return bytes;
}

wxString Name(const Address& address) { return address.ToString(); }

TEST(HostRanking, TopHostsAreTheLargestAndFollowTheList) {
    FakeHostList<NET_HOST> list;
    HostRanking<NET_HOST> ranking(&list);
    std::vector<RankedHost> top;
    ranking.GetTopHosts(top, 10, true);
    EXPECT_TRUE(top.empty()) << "an empty list";

    for (uint64_t bytes : {300, 100, 200}) {
        list.Add(bytes, 1);
    }
    ranking.GetTopHosts(top, 10, true);
    EXPECT_EQ(BytesOf(top), (std::vector<uint64_t>{300, 200, 100})) << "3 hosts: those 3, largest first";

    // 11 and more: the ten largest; counters moving in place are read anew.
    for (uint64_t bytes = 1; bytes <= 9; ++bytes) {
        list.Add(bytes * 1000, 1);
    }
    list.At(1).bytesOut.Set(50000);  // the 100-byte host
    list.Touch();
    top.clear();
    ranking.GetTopHosts(top, 10, true);
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(BytesOf(top), (std::vector<uint64_t>{50100, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000}));
    EXPECT_EQ(top[0].address.ToString(), "10.0.0.2");
    EXPECT_EQ(ranking.HeldCount(), 12u) << "every record fetched once";

    // By packets; ties in the order of the list.
    top.clear();
    ranking.GetTopHosts(top, 2, false);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].address.ToString(), "10.0.0.1");
    EXPECT_EQ(top[1].address.ToString(), "10.0.0.2");

    // A list emptied behind the ranking's back is read from the start.
    list.Clear();
    list.Add(5, 1);
    top.clear();
    ranking.GetTopHosts(top, 10, true);
    EXPECT_EQ(BytesOf(top), (std::vector<uint64_t>{5}));
    // No list: nothing.
    HostRanking<NET_HOST> none(nullptr);
    top.clear();
    none.GetTopHosts(top, 10, true);
    EXPECT_TRUE(top.empty());
}

// A ranking that missed the list's reset while the list filled again to as many
// hosts (or more) as it had read: it starts over and ranks the new records only,
// never the cleared ones. A page's reset empties the ranking before any view reads.
TEST(HostRanking, AResetItMissedIsToldByTheGenerationNotTheCount) {
    FakeHostList<NET_HOST> list;
    HostRanking<NET_HOST> ranking(&list);
    for (uint64_t bytes : {9000, 8000, 7000}) {
        list.Add(bytes, 1);
    }
    std::vector<RankedHost> top;
    ranking.GetTopHosts(top, 10, true);
    ASSERT_EQ(BytesOf(top), (std::vector<uint64_t>{9000, 8000, 7000}));

    const struct {
        const char* what;
        std::vector<uint64_t> refill;
    } cases[] = {
        {"as many hosts again", {30, 10, 20}},
        {"more hosts than before", {4, 6, 5, 1}},
        {"an empty list", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.Clear();
        for (uint64_t bytes : c.refill) {
            list.Add(bytes, 1);
        }
        std::vector<uint64_t> expected = c.refill;
        std::sort(expected.rbegin(), expected.rend());
        top.clear();
        ranking.GetTopHosts(top, 10, true);
        EXPECT_EQ(BytesOf(top), expected);
        EXPECT_EQ(ranking.HeldCount(), c.refill.size()) << "only the new records are held";
    }
}

TEST(TopHostTable, SharesOfTheListedHostsAndStableSorts) {
    const Address a(Address::IPV4, "\x0a\x00\x00\x01");
    const Address b(Address::IPV4, "\x0a\x00\x00\x02");
    const Address c(Address::IPV4, "\x0a\x00\x00\x03");
    TopHostTable table;
    table.Fill({{a, 300, 1}, {b, 100, 9}}, Name);
    EXPECT_EQ(table.Total(), 400u);
    EXPECT_EQ(wxString::Format("%.3f%%", table.Share(0)), "75.000%");
    EXPECT_EQ(wxString::Format("%.3f%%", table.Share(1)), "25.000%");
    table.Fill({{a, 0, 1}, {b, 0, 1}}, Name);
    EXPECT_EQ(wxString::Format("%.3f%%", table.Share(0)), "0.000%") << "all at 0 bytes";
    EXPECT_EQ(HostShare(5, 0), 0.0);

    // Packets, bytes and names; equal keys keep their order.
    const struct {
        int column;
        bool descending;
        std::vector<wxString> names;
    } cases[] = {
        {TOPHOST_PACKETS, true, {"10.0.0.2", "10.0.0.1", "10.0.0.3"}},
        {TOPHOST_PACKETS, false, {"10.0.0.1", "10.0.0.3", "10.0.0.2"}},
        {TOPHOST_BYTES, true, {"10.0.0.3", "10.0.0.1", "10.0.0.2"}},
        {TOPHOST_PERCENTAGE, false, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {TOPHOST_HOST, true, {"10.0.0.3", "10.0.0.2", "10.0.0.1"}},
    };
    for (const auto& c2 : cases) {
        table.Fill({{a, 100, 1}, {b, 100, 9}, {c, 500, 1}}, Name);
        table.Sort(c2.column, c2.descending);
        std::vector<wxString> names;
        for (size_t i = 0; i < table.Count(); ++i) {
            names.push_back(table.Row(i).name);
        }
        EXPECT_EQ(names, c2.names) << c2.column << " " << c2.descending;
    }

    // The pie: one slice per row, the row's name and bytes, colours by position.
    TopPlotModel pie;
    table.Fill({{a, 300, 1}, {b, 100, 9}}, Name);
    pie.SetHosts(table);
    std::vector<YDataset*> slices;
    pie.GetDatasets(slices);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0]->GetName(false), "10.0.0.1");
    EXPECT_EQ(slices[0]->GetValue(), 300.0);
    unsigned position = 0;
    EXPECT_EQ(slices[0]->GetColour(), NextPaletteColour(position));
    EXPECT_EQ(slices[1]->GetColour(), NextPaletteColour(position));
}

TEST(DashboardMeter, RatesOverTheInjectedClock) {
    int64_t now = 5000;
    DashboardMeter meter([&] { return now; });
    EXPECT_FALSE(meter.Sample({1234, 1000, 7})) << "the first reading sets the baselines";
    now += 1000;
    auto rates = meter.Sample({0, 1010, 257});
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->packetsPerSecond, 10.0);
    EXPECT_DOUBLE_EQ(rates->eventsPerSecond, 250.0);
    EXPECT_DOUBLE_EQ(PacketGaugeFraction(rates->packetsPerSecond), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(EventGaugeFraction(rates->eventsPerSecond), 1.0) << "250 events/s: full scale";

    // No time passed: skipped, the counts wait for the next reading.
    EXPECT_FALSE(meter.Sample({0, 1020, 257}));
    now += 500;
    rates = meter.Sample({0, 1030, 257});
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->packetsPerSecond, 40.0);

    // An event count below the previous one restarted from 0: 16 events in 2 s,
    // not the 32-bit wrap's 32 in 2 s.
    meter.Reset();
    EXPECT_FALSE(meter.Sample({0, 0, 0xFFFFFFF0u})) << "after a reset: a first reading again";
    now += 2000;
    rates = meter.Sample({0, 0, 0x10});
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->eventsPerSecond, 8.0);

    const struct {
        double rate;
        double fraction;
    } packets[] = {{0, 0}, {0.5, 0}, {1, 0}, {1000, 0.5}, {1e6, 1}, {1e9, 1}, {NAN, 0}};
    for (const auto& p : packets) {
        EXPECT_DOUBLE_EQ(PacketGaugeFraction(p.rate), p.fraction) << p.rate;
    }
    EXPECT_DOUBLE_EQ(EventGaugeFraction(50), 0.5);
    EXPECT_DOUBLE_EQ(EventGaugeFraction(-1), 0.0);

    // A counter below its previous reading started again from 0 (its statistics
    // were reset): the growth is the new reading, never a difference modulo the
    // counter's width (2^64 or 2^32 less a little).
    CounterDelta<uint32_t> events(0xFFFFFFFEu);
    EXPECT_EQ(events.Next(3), 3u) << "a count that went back restarted";
    EXPECT_EQ(events.Next(10), 7u);
    CounterDelta<uint64_t> total(5000);
    EXPECT_EQ(total.Next(5007), 7u);
    EXPECT_EQ(total.Next(5007), 0u);
    EXPECT_EQ(total.Next(12), 12u);
    meter.Reset();
    EXPECT_FALSE(meter.Sample({0, 900000, 4000}));
    now += 1000;
    rates = meter.Sample({0, 50, 20});
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->packetsPerSecond, 50.0) << "counters reset under the meter: counted from 0";
    EXPECT_DOUBLE_EQ(rates->eventsPerSecond, 20.0);
}

class MonitorComponents : public ::testing::Test {
protected:
    MonitorComponents() { page.SetMonitorObj(&monitor); }

    FakeMonitor monitor;
    MonitorPageContext page{"::monitor", PAGE_MONITOR, nullptr, nullptr};
    guitest::TestFrame frame{wxSize(600, 300)};
};

TEST_F(MonitorComponents, DashboardGaugesFollowTheMonitor) {
    int64_t now = 100000;
    auto* dashboard = new ComponentDashbord(frame.get(), &page, nullptr, [&] { return now; });
    frame->Layout();
    EXPECT_FALSE(dashboard->IsStretchable());
    EXPECT_EQ(dashboard->GetGauge(0)->GetText(), "0.0%");
    EXPECT_EQ(dashboard->GetGauge(1)->GetText(), "0");
    EXPECT_EQ(dashboard->GetGauge(2)->GetText(), "0");
    EXPECT_EQ(dashboard->GetGauge(1)->GetLabels().size(), 7u);
    EXPECT_EQ(dashboard->GetGauge(0)->GetBestSize(), wxSize(120, 120));
    auto tick = [&](int reason) {
        UpdateEvent event(reason);
        dashboard->GetEventHandler()->ProcessEvent(event);
    };

    // First tick: only the utilisation moves.
    monitor.utilization = 1234;
    monitor.packets = 5000;
    tick(0);
    EXPECT_EQ(dashboard->GetGauge(0)->GetText(), "12.34%");
    EXPECT_DOUBLE_EQ(dashboard->GetGauge(0)->GetValue(), 0.1234);
    EXPECT_EQ(dashboard->GetGauge(1)->GetText(), "0");
    // 10 packets in one second: a sixth of the scale.
    now += 1000;
    monitor.packets += 10;
    tick(0);
    EXPECT_EQ(dashboard->GetGauge(1)->GetText(), "10");
    EXPECT_NEAR(dashboard->GetGauge(1)->GetValue(), 1.0 / 6.0, 1e-12);
    EXPECT_EQ(dashboard->GetGauge(2)->GetText(), "0") << "no engine: no events, no crash";
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "overview_dashboard");

    // A reset, then a tick: rates only from the totals after the reset.
    monitor.ResetStatistics();
    tick(1);
    now += 1000;
    monitor.packets = 3;
    tick(0);
    EXPECT_EQ(dashboard->GetGauge(1)->GetText(), "10") << "the first tick after a reset sets baselines";
    now += 1000;
    monitor.packets = 1003;
    tick(0);
    EXPECT_EQ(dashboard->GetGauge(1)->GetText(), FormatScaledCount(1000));
    EXPECT_DOUBLE_EQ(dashboard->GetGauge(1)->GetValue(), 0.5);
}

TEST_F(MonitorComponents, TrendsSampleFromTheirBaseline) {
    monitor.packets = 5000;
    monitor.utilization = 10000;
    auto* packets = new ComponentPktTrend(frame.get(), &page, nullptr);
    auto* utilization = new ComponentUtilTrend(frame.get(), &page, nullptr);
    auto* events = new ComponentEvtTrend(frame.get(), &page, nullptr);
    auto tick = [&](ComponentTrend* trend, int reason) {
        UpdateEvent event(reason);
        trend->GetEventHandler()->ProcessEvent(event);
    };
    auto last = [](ComponentTrend* trend) {
        double x = 0;
        double y = 0;
        trend->GetSamples().GetPoint(trend->GetSamples().GetPointCount() - 1, x, y);
        return y;
    };
    for (ComponentTrend* trend : {static_cast<ComponentTrend*>(packets), static_cast<ComponentTrend*>(utilization),
                                  static_cast<ComponentTrend*>(events)}) {
        EXPECT_EQ(trend->GetSamples().GetPointCount(), 1u);
        EXPECT_EQ(last(trend), 0.0) << "starts with a 0 sample";
        EXPECT_FALSE(trend->m_showLegend);
    }
    monitor.packets = 5007;
    tick(packets, 0);
    EXPECT_EQ(last(packets), 7.0) << "the packets since construction, not since start";
    monitor.packets = 5010;
    tick(packets, 0);
    EXPECT_EQ(last(packets), 3.0);
    tick(utilization, 0);
    EXPECT_EQ(last(utilization), 100.0) << "full load";
    // The utilisation axis reads in percent; packet counts have no unit.
    for (ComponentTrend* trend : {static_cast<ComponentTrend*>(packets), static_cast<ComponentTrend*>(utilization)}) {
        guitest::PaintToBitmap(wxSize(400, 300), [&](wxDC& dc) { trend->Render(dc, wxRect(0, 0, 400, 300)); });
    }
    EXPECT_EQ(utilization->GetValueAxis().Label(100), "100%") << "scaled for 100 %: whole steps";
    EXPECT_FALSE(packets->GetValueAxis().Label(1).EndsWith("%")) << packets->GetValueAxis().Label(1);
    tick(events, 0);
    EXPECT_EQ(last(events), 0.0) << "no engine: no events";
    // A reset starts the curve again with one 0 sample; the next counts from there.
    monitor.ResetStatistics();
    tick(packets, 1);
    EXPECT_EQ(packets->GetSamples().GetPointCount(), 1u);
    monitor.packets = 4;
    tick(packets, 0);
    EXPECT_EQ(last(packets), 4.0);
    std::unique_ptr<ComponentData> defaults(packets->CreateDefaultData());
    EXPECT_EQ(defaults->GetType(), COMPONENT_PACKET_TREND);
}

// A refresh that comes late, or an update interval of several seconds, finds
// several seconds closed: each is a sample of its own, over its own second, for
// packets, events and utilisation alike; a second of little traffic keeps its
// utilisation below a hundredth of a percent.
TEST_F(MonitorComponents, EachTrendTakesEverySecondClosedSinceTheLastRefresh) {
    struct Second {
        uint64_t frames;
        uint32_t events;
        double utilization;  // hundredths of a percent
    };
    const Second seconds[] = {{300, 30, 0.25}, {0, 0, 0},       {2000, 200, 1.66},
                              {0, 0, 0},       {21, 0, 0.0007}, {139, 9, 0.05}};
    monitor.Tick(0, 1765500000, 5, 0.5);
    ComponentTrend* trends[] = {new ComponentPktTrend(frame.get(), &page, nullptr),
                                new ComponentEvtTrend(frame.get(), &page, nullptr),
                                new ComponentUtilTrend(frame.get(), &page, nullptr)};
    auto refresh = [&] {
        for (ComponentTrend* trend : trends) {
            UpdateEvent event(0);
            trend->GetEventHandler()->ProcessEvent(event);
        }
    };
    auto close = [&](int k) {
        monitor.Tick(seconds[k].frames, 1765500001 + k, seconds[k].events, seconds[k].utilization);
    };
    for (int k = 0; k < 4; ++k) {
        close(k);
    }
    refresh();
    close(4);
    close(5);
    refresh();
    refresh();  // nothing closed since
    const char* names[] = {"packets", "events", "utilisation"};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(names[t]);
        TinyDataset& samples = trends[t]->GetSamples();
        ASSERT_EQ(samples.GetPointCount(), std::size(seconds) + 1);
        for (unsigned i = 0; i < samples.GetPointCount(); ++i) {
            double x = 0;
            double y = -1;
            samples.GetPoint(i, x, y);
            EXPECT_EQ(x, 1765500000.0 + i) << i;
            if (i == 0) {
                EXPECT_EQ(y, 0.0) << "starts with a 0 sample";
                continue;
            }
            const Second& second = seconds[i - 1];
            const double figure[] = {double(second.frames), double(second.events), second.utilization / 100};
            EXPECT_EQ(y, figure[t]) << i;
        }
    }
}

// One 60-byte frame in a second on a 100 Gbit/s link uses 7e-8 % of it: the
// utilisation trend keeps that much and scales to it, so the second is drawn
// above the zero row.
TEST_F(MonitorComponents, ASecondOfOneFrameOnAFastLinkDrawsAboveZero) {
    monitor.Tick(0, 1765500000);
    auto* trend = new ComponentUtilTrend(frame.get(), &page, nullptr);
    const double hundredths = CalcUtilizationFine(1, 64, 1000000000, 1000000000);
    ASSERT_GT(hundredths, 0.0);
    monitor.Tick(1, 1765500001, 0, hundredths);
    monitor.Tick(0, 1765500002);
    UpdateEvent refresh(0);
    trend->GetEventHandler()->ProcessEvent(refresh);
    const wxSize size(400, 300);
    trend->SetSize(size);
    const wxImage image =
        guitest::PaintToBitmap(size, [&](wxDC& dc) { trend->Render(dc, wxRect(size)); }).ConvertToImage();
    const wxRect area = trend->GetPlotArea();
    const int zeroRow = trend->GetValueAxis().RowOf(0);
    int above = 0;
    for (int y = area.y; y < zeroRow - 2; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            above += charttest::IsColour(image, x, y, trend->GetSamples().GetColour());
        }
    }
    EXPECT_GT(above, 0) << "the busy second stands above 0 (" << trend->GetValueAxis().Label(hundredths / 100)
                        << ")";
    guitest::SaveBitmap(wxBitmap(image), "overview_utilisation_trend_one_frame");
}

// Reset All under traffic: every component that keeps a previous reading starts
// again from 0 and never shows more than the traffic can produce, whichever way
// the monitor's reset and the page's reset event meet.
TEST_F(MonitorComponents, AResetUnderTrafficNeverShowsMoreThanTheTraffic) {
    enum Order { STATISTICS_THEN_EVENT, EVENT_THEN_STATISTICS, STATISTICS_ONLY };
    const struct {
        const char* name;
        Order order;
    } rows[] = {
        {"statistics reset, then the reset event (the page's order)", STATISTICS_THEN_EVENT},
        {"the reset event, then the statistics reset", EVENT_THEN_STATISTICS},
        {"statistics reset that no event announced", STATISTICS_ONLY},
    };
    constexpr uint64_t kPerTick = 100;  // packets one tick of traffic brings
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int64_t now = 100000;
        monitor.packets = 987654321;
        auto* trend = new ComponentPktTrend(frame.get(), &page, nullptr);
        auto* dashboard = new ComponentDashbord(frame.get(), &page, nullptr, [&] { return now; });
        auto send = [&](wxWindow* view, int reason) {
            UpdateEvent event(reason);
            view->GetEventHandler()->ProcessEvent(event);
        };
        auto traffic = [&] {
            now += 1000;
            monitor.packets += kPerTick;
            send(trend, 0);
            send(dashboard, 0);
        };
        for (int i = 0; i < 3; ++i) {
            traffic();
        }
        if (row.order == EVENT_THEN_STATISTICS) {
            send(trend, 1);
            send(dashboard, 1);
        }
        monitor.ResetStatistics();
        if (row.order == STATISTICS_THEN_EVENT) {
            send(trend, 1);
            send(dashboard, 1);
        }
        if (row.order != STATISTICS_ONLY) {
            ASSERT_EQ(trend->GetSamples().GetPointCount(), 1u);
            double x = 0;
            double y = -1;
            trend->GetSamples().GetPoint(0, x, y);
            EXPECT_EQ(y, 0.0) << "the curve starts again at 0";
        }
        const uint32_t firstAfter = trend->GetSamples().GetPointCount();
        for (int i = 0; i < 4; ++i) {
            traffic();
            EXPECT_LE(trend->GetSamples().GetValue(), double(kPerTick)) << "tick " << i;
            EXPECT_GE(trend->GetSamples().GetValue(), 0.0) << "tick " << i;
            EXPECT_LE(dashboard->GetGauge(1)->GetValue(), PacketGaugeFraction(double(kPerTick)))
                << "tick " << i;
        }
        EXPECT_EQ(trend->GetSamples().GetPointCount(), firstAfter + 4);
        EXPECT_EQ(trend->GetSamples().GetValue(), double(kPerTick)) << "steady traffic once past the reset";
        EXPECT_EQ(dashboard->GetGauge(1)->GetText(), FormatScaledCount(kPerTick));
        trend->Destroy();
        dashboard->Destroy();
    }
}

TEST_F(MonitorComponents, MonitorKindsOnlyOnTheMonitorPage) {
    TracePageContext trace("/tmp/a.pcap", PAGE_TRACE_FILE, nullptr, nullptr);
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    for (ComponentType type : {COMPONENT_DASHBOARD, COMPONENT_PACKET_TREND, COMPONENT_UTILIZATION_TREND,
                               COMPONENT_EVENT_TREND}) {
        // Refused on a trace-file page; the stored data stays the caller's (freed once).
        auto* data = new ComponentData(type);
        EXPECT_EQ(registry.Create(frame.get(), &trace, data), nullptr) << type;
        delete data;
        ovComponent* made = registry.Create(frame.get(), &page, type);
        ASSERT_NE(made, nullptr) << type;
        EXPECT_EQ(made->GetName(), registry.Find(type)->name);
        EXPECT_EQ(made->GetData()->GetType(), type);
        made->GetWindow()->Destroy();
    }
    // Top hosts of the wrong data class: refused, the data left to the caller.
    auto* wrong = new ComponentData(COMPONENT_TOP_IP_HOSTS);
    EXPECT_EQ(registry.Create(frame.get(), &trace, wrong), nullptr);
    delete wrong;
    // The dialog's choices: every kind that can be made on the monitor page, the
    // host and summary kinds on a trace-file page.
    std::vector<int> monitorKinds;
    for (const ComponentTypeItem& item : registry.List(PAGE_MONITOR)) {
        monitorKinds.push_back(item.type);
    }
    std::vector<int> expected = {0, 1, 2, 3, 5, 6, 8};
    if (registry.Find(COMPONENT_GRAPH)->factory) {
        expected.push_back(9);
    }
    EXPECT_EQ(monitorKinds, expected);
    std::vector<int> traceKinds;
    for (const ComponentTypeItem& item : registry.List(PAGE_TRACE_FILE)) {
        traceKinds.push_back(item.type);
    }
    expected.erase(expected.begin(), expected.begin() + 4);
    EXPECT_EQ(traceKinds, expected);
    guitest::Settle();
}

TEST_F(MonitorComponents, OverviewFollowsTheRootTimerUntilDestroyed) {
    guitest::TestConfig config;
    TarvineRoot::Instance();
    auto* overview = new MonitorOverviewPnl(frame.get(), &page);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(overview, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->SetSize(wxSize(1100, 800));
    frame->Layout();
    guitest::Settle();
    // The monitor page's default layout (the graph kind is carried when not built).
    std::vector<std::vector<int>> shown;
    for (const auto& row : overview->GetFrames()) {
        shown.emplace_back();
        for (CollapsePanel* component : row) {
            shown.back().push_back(component->GetComponent()->GetData()->GetType());
        }
    }
    const bool graphs = ComponentRegistry::Instance().Find(COMPONENT_GRAPH)->factory != nullptr;
    EXPECT_EQ(shown, (std::vector<std::vector<int>>{{0, 8}, {6, 5}, graphs ? std::vector<int>{2, 9} : std::vector<int>{2}}));
    auto* trend = dynamic_cast<ComponentUtilTrend*>(overview->GetFrames()[2][0]->GetComponent());
    ASSERT_NE(trend, nullptr);
    const uint32_t before = trend->GetSamples().GetPointCount();

    // Each root tick is one sample, on screen or not; the page's refreshes are not.
    monitor.utilization = 5000;
    TarvineRoot::Instance()->StartTimer();  // ticks at once
    TarvineRoot::Instance()->StopTimer();
    EXPECT_EQ(trend->GetSamples().GetPointCount(), before + 1);
    EXPECT_EQ(trend->GetSamples().GetValue(), 50.0);
    overview->Hide();
    TarvineRoot::Instance()->StartTimer();
    TarvineRoot::Instance()->StopTimer();
    EXPECT_EQ(trend->GetSamples().GetPointCount(), before + 2);
    overview->Show();
    page.Refresh(true);
    EXPECT_EQ(trend->GetSamples().GetPointCount(), before + 2) << "the page's refresh is not a sample";
    // The page's reset reaches the components.
    page.Reset();
    EXPECT_EQ(trend->GetSamples().GetPointCount(), 1u);
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "overview_monitor_default");

    // Destroyed, the page gets no more ticks (the sanitizer watches).
    frame->SetSizer(nullptr);
    overview->Destroy();
    guitest::Settle();
    TarvineRoot::Instance()->StartTimer();
    TarvineRoot::Instance()->StopTimer();
    TarvineRoot::Destroy();
}

}  // namespace
