// Every chart that draws history draws each second the wire carried, at every zoom
// its user can choose: bursts with idle seconds between them, a Reset All inside
// a second under traffic and a ramp after it go out of a veth pair the test makes
// while the monitor watches it, refreshed once a second as the page refreshes,
// and a packet socket of the test records every frame; each generation's record
// is then opened as a trace. Every frame carries a bad IP header checksum, so it
// raises one event, and is small on a fast link, so a second of it uses a few
// thousandths of a percent. Read from the drawn pixels, each pixel column of the
// live Graphs view, overview graph and packet, event and utilisation trends and
// of the traces' Graphs view and overview graph spans exactly the values of the
// seconds it covers, counted from the generation's first frame: a second wider
// than a column is a level at its count (its events, its utilisation), an idle
// second a drop to 0, the generation's first second its own count, and a column
// of several seconds runs from their lowest to their highest, which the chart
// then says. The reopened traces raise their events in the same seconds.
#include <gtest/gtest.h>
#include <time.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/base/MonitorPageContext.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/overview/ComponentGraph.h"
#include "gui/overview/ComponentTrend.h"
#include "gui/overview/GraphPanel.h"
#include "gui/overview/MyPlotModel.h"
#include "gui/overview/TrendPlot.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/ComponentDataGraph.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/stats/Utilization.h"
#include "tests/gui/overview/ChartPixels.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"
#include "tests/probecore/engine/FrameRecorder.h"

namespace {

constexpr uint64_t kNs = 1000000000;
using Clock = std::chrono::steady_clock;

// Frames a second of the first generation: bursts with an idle second between them.
const std::vector<int> kFirst = {300, 0, 2000, 0, 300, 0, 2000};
// Frames a second of the second generation, from the Reset All on: the second the
// Reset All falls in goes on at its rate, then an idle second and a ramp.
const std::vector<int> kSecond = {500, 0, 150, 400, 900};
// Slots of the second the Reset All falls in that go before it.
constexpr int kSlotsBeforeReset = 5;
// Bytes of every frame sent.
constexpr int kFrameSize = 80;

uint64_t WallNanos() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return uint64_t(now.tv_sec) * kNs + uint64_t(now.tv_nsec);
}

// Sends seconds from start on, each in ten slots 100 ms apart (the first at start,
// the others 50 ms into their tenth), slots of them in all; refresh runs once a
// second, half a second in, as the page's timer would.
void SendSeconds(VethPair& veth, Clock::time_point start, const std::vector<int>& seconds, int slots,
                 const std::function<void()>& refresh) {
    for (int i = 0; i < slots; ++i) {
        const int k = i / 10;
        const int slot = i % 10;
        const int ms = i == 0 ? 0 : k * 1000 + slot * 100 + 50;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
        const int n = seconds[k] / 10 + (slot < seconds[k] % 10 ? 1 : 0);
        ASSERT_EQ(veth.SendBadIpChecksums(n, kFrameSize), n);
        if (slot == 5) {
            refresh();
        }
    }
}

// The charts of one page: the Graphs view showing Packets, the overview's graph
// of Packets and, on a monitor page, the packet, event and utilisation trends.
struct PageCharts {
    GraphPanel* view = nullptr;
    ComponentGraph* graph = nullptr;
    ComponentPktTrend* trend = nullptr;
    ComponentEvtTrend* events = nullptr;
    ComponentUtilTrend* utilisation = nullptr;

    void Send(int reason) {
        for (wxWindow* window : std::vector<wxWindow*>{view, graph, trend, events, utilisation}) {
            if (window != nullptr) {
                UpdateEvent event(reason);
                window->GetEventHandler()->ProcessEvent(event);
            }
        }
    }
    void Update() { Send(0); }
};

// The charts of page in frame as the overview lays them out: the Graphs view
// above, the overview's graph and the packet trend side by side below; with
// trendFrame, the event and utilisation trends one above the other in it, each
// as wide as a second's several columns.
PageCharts MakeCharts(wxWindow* frame, PageContext* page, wxWindow* trendFrame) {
    PageCharts charts;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    charts.view = new GraphPanel(frame, page);
    sizer->Add(charts.view, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    charts.graph = new ComponentGraph(frame, page, new ComponentDataGraph(L"Packets", 0));
    row->Add(charts.graph, 1, wxEXPAND);
    if (trendFrame != nullptr) {
        charts.trend = new ComponentPktTrend(frame, page, nullptr);
        row->Add(charts.trend, 1, wxEXPAND);
        auto* trends = new wxBoxSizer(wxVERTICAL);
        charts.events = new ComponentEvtTrend(trendFrame, page, nullptr);
        trends->Add(charts.events, 1, wxEXPAND);
        charts.utilisation = new ComponentUtilTrend(trendFrame, page, nullptr);
        trends->Add(charts.utilisation, 1, wxEXPAND);
        trendFrame->SetSizer(trends);
        trendFrame->Layout();
    }
    sizer->Add(row, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
    wxTreeCtrl* tree = charts.view->GetTree();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
        if (tree->GetItemText(item) == "Packets") {
            tree->SelectItem(item);
        }
    }
    guitest::Settle();
    charts.Update();
    return charts;
}

// A value as the test prints it: whole from 10 up, else to three digits.
std::string Shown(double v) {
    if (std::fabs(v) >= 10.0) {
        return std::to_string(std::lround(v));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// What one chart drew at one zoom, kept to be read once the frames are counted.
// perFrame: what one frame adds to its second's value.
class DrawnChart {
public:
    DrawnChart(TrendPlot* plot, const std::string& name, double perFrame)
        : m_name(name), m_perFrame(perFrame) {
        plot->UpdatePlot();
        const wxBitmap picture = charttest::Rendered(plot);
        wxString file = "live_trace_charts_" + name;
        file.Replace(" ", "_");
        file.Replace("%", "");
        guitest::SaveBitmap(picture, file);
        m_image = picture.ConvertToImage();
        std::vector<XyDataset*> datasets;
        if (auto* model = dynamic_cast<PlotModel*>(plot->GetModel())) {
            model->GetVisibleDatasets(datasets);
        }
        for (XyDataset* dataset : datasets) {
            m_colours.push_back(dataset->GetColour());
        }
        m_area = plot->GetPlotArea();
        m_to = double(plot->GetTo());
        m_span = double(plot->GetSpan());
        const ValueAxis& axis = plot->GetValueAxis();
        m_zeroRow = axis.RowOf(0);
        const double top = axis.GetScale().top;
        m_valuePerRow = top / double(axis.RowOf(0) - axis.RowOf(top));
        const auto& markers = plot->GetLastMarkerCounts();
        m_markers = std::any_of(markers.begin(), markers.end(), [](size_t n) { return n > 0; });
        // The time axis as drawn: its labelled ticks stand where the window puts their times.
        TimeAxis timeAxis = plot->GetTimeAxis();
        wxMemoryDC dc;
        dc.SetFont(plot->GetFont());
        for (const TimeAxis::Tick& tick : timeAxis.Layout(dc.GetTextExtent(timeAxis.LabelTemplate()).x)) {
            if (tick.labelled) {
                EXPECT_NEAR(tick.x, ColumnOf(double(tick.time)), 1.0)
                    << name << ": the label of " << tick.time;
            }
        }
    }

    const std::string& Name() const { return m_name; }
    double PerFrame() const { return m_perFrame; }
    // The column, with its fraction, where time t (s) stands.
    double ColumnOf(double t) const {
        return double(m_area.x) + m_area.width - 1 - (m_to - t) * (m_area.width - 1) / m_span;
    }
    double SecondWidth() const { return (m_area.width - 1) / m_span; }
    bool HasArea() const { return m_area.width > 1 && m_area.height > 1; }
    int Left() const { return m_area.x; }
    int Right() const { return m_area.x + m_area.width; }
    // The highest and lowest value the top curve draws in column x (a 2-pixel pen
    // along a value's row covers the row above it too): the curve that reaches
    // highest there, the total of the curves that count parts of it (Packets
    // draws the broadcast frames over the total, the multicast ones along 0).
    // False where no curve is drawn.
    bool SpanAt(int x, double& high, double& low) const {
        int top = -1;
        int bottom = -1;
        const int pad = TrendPlot::kSinglePointRadius + 2;
        const int from = std::max(m_area.y - pad, 0);
        const int to = std::min(m_area.y + m_area.height + pad, m_image.GetHeight());
        for (const wxColour& colour : m_colours) {
            int first = -1;
            int last = -1;
            for (int y = from; y < to; ++y) {
                if (charttest::IsColour(m_image, x, y, colour)) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            }
            if (first >= 0 && (top < 0 || first < top || (first == top && last > bottom))) {
                top = first;
                bottom = last;
            }
        }
        if (top < 0) {
            return false;
        }
        high = ValueOfRow(double(top) + 1.0);
        low = ValueOfRow(double(bottom));
        return true;
    }
    // How far a drawn value may stand off its row: two rows and the pen, and the
    // dots of a sparse curve.
    double Tolerance() const {
        return (2.0 + (m_markers ? TrendPlot::kSinglePointRadius : 0)) * m_valuePerRow;
    }

private:
    double ValueOfRow(double row) const { return (double(m_zeroRow) - row) * m_valuePerRow; }

    std::string m_name;
    double m_perFrame;
    wxImage m_image;
    std::vector<wxColour> m_colours;
    wxRect m_area;
    double m_to = 0.0;
    double m_span = 1.0;
    int m_zeroRow = 0;
    double m_valuePerRow = 1.0;
    bool m_markers = false;
};

// The frames of one generation, counted in whole seconds from its first frame.
struct Generation {
    uint64_t first = 0;        // ns: the generation's first frame
    std::vector<int> counts;   // frames of second k, for the seconds compared
    std::vector<int> outside;  // frames of the seconds a chart may draw beyond them
};

Generation CountSeconds(const std::vector<uint64_t>& times, uint64_t from, uint64_t to, int seconds) {
    Generation generation;
    const auto first = std::find_if(times.begin(), times.end(), [&](uint64_t t) { return t >= from; });
    generation.first = first != times.end() ? *first : 0;
    for (int k = 0; k < seconds + 1; ++k) {
        const uint64_t a = generation.first + uint64_t(k) * kNs;
        const int n = livetest::FramesWithin(times, a, std::min(a + kNs, to));
        (k < seconds ? generation.counts : generation.outside).push_back(n);
    }
    generation.outside.push_back(0);  // before the first frame, after the last
    return generation;
}

// Checks each column of chart that the generation's seconds cover: its curve runs
// from the lowest to the highest value of the seconds within the column, no
// further than those of the seconds within reach of the pen, and at a second
// wider than the column, at its count. Prints the value drawn at the middle of
// each second when print.
void ExpectColumnsDrawSeconds(const DrawnChart& chart, const Generation& generation, bool print) {
    SCOPED_TRACE(chart.Name());
    ASSERT_TRUE(chart.HasArea());
    const double first = double(generation.first) / 1e9;
    const int seconds = int(generation.counts.size());
    const double tolerance = chart.Tolerance();
    int faults = 0;
    for (int x = chart.Left(); x < chart.Right(); ++x) {
        // The seconds within the column (kept off its edges by a tenth of a
        // column, where the curve may turn), and those within reach of a 2-pixel pen.
        double mustHigh = -1.0;
        double mustLow = 1e300;
        double mayHigh = -1.0;
        double mayLow = 1e300;
        for (int k = -1; k <= seconds; ++k) {
            // Before the generation: 0 or nothing; after the seconds compared: the
            // next one's frames, or 0.
            const double a = k < 0 ? -1e18 : chart.ColumnOf(first + k);
            const double b = k == seconds ? 1e18 : chart.ColumnOf(first + k + 1);
            std::vector<double> values;
            if (k < 0) {
                values = {0.0};
            } else if (k == seconds) {
                for (const int n : generation.outside) {
                    values.push_back(n * chart.PerFrame());
                }
            } else {
                values = {generation.counts[size_t(k)] * chart.PerFrame()};
            }
            // The pen's butt end leaves the last column of a curve unpainted.
            const double end = k == seconds - 1 ? b - 1.0 : b;
            for (const double value : values) {
                if (k >= 0 && k < seconds && end > x - 0.4 && a < x + 0.4) {
                    mustHigh = std::max(mustHigh, value);
                    mustLow = std::min(mustLow, value);
                }
                if (b > x - 1.5 && a < x + 1.5) {
                    mayHigh = std::max(mayHigh, value);
                    mayLow = std::min(mayLow, value);
                }
            }
        }
        if (mustHigh < 0.0) {
            // Well before the generation's first frame a chart draws 0 or nothing:
            // its first second is drawn over that second alone.
            double high = 0.0;
            double low = 0.0;
            if (x + 1.5 < chart.ColumnOf(first) && chart.SpanAt(x, high, low) && high > tolerance &&
                ++faults <= 12) {
                ADD_FAILURE() << "column " << x << ", before the first frame, draws " << Shown(low) << " to "
                              << Shown(high);
            }
            continue;
        }
        double high = 0.0;
        double low = 0.0;
        const bool drawn = chart.SpanAt(x, high, low);
        const bool ok = drawn && high >= mustHigh - tolerance && high <= mayHigh + tolerance &&
                        low <= mustLow + tolerance && low >= mayLow - tolerance;
        if (!ok && ++faults <= 12) {
            ADD_FAILURE() << "column " << x << " draws "
                          << (drawn ? Shown(low) + " to " + Shown(high) : std::string("nothing"))
                          << "; its seconds hold " << mustLow << " to " << mustHigh
                          << " (with the pen's reach " << mayLow << " to " << mayHigh << ", ± " << tolerance
                          << ")";
        }
    }
    EXPECT_EQ(faults, 0) << "columns that misdraw their seconds";
    if (print) {
        std::string line = chart.Name();
        line.resize(34, ' ');
        for (int k = 0; k < seconds; ++k) {
            // The column of the second that draws the narrowest span: its level
            // where the second is wider than the pen's turns.
            double high = NAN;
            double low = NAN;
            const int a = int(std::lround(chart.ColumnOf(first + k)));
            const int b = std::max(a, int(std::lround(chart.ColumnOf(first + k + 1))) - 1);
            for (int x = a; x <= b; ++x) {
                double h = 0.0;
                double l = 0.0;
                if (chart.SpanAt(x, h, l) && (std::isnan(high) || h - l < high - low)) {
                    high = h;
                    low = l;
                }
            }
            if (std::isnan(high)) {
                line += " -";
            } else if (high - low <= tolerance) {
                line += " " + Shown(high);
            } else {
                line += " " + Shown(low) + ".." + Shown(high);
            }
        }
        std::printf("%s\n", line.c_str());
    }
}

// One drawing of a chart at each zoom its user can choose, the default first:
// the Graphs view's zoom steps; the overview's graph and trend have one zoom.
struct ChartRef {
    std::string name;
    TrendPlot* plot = nullptr;
    PlotPanel* zooms = nullptr;  // the Graphs view's plot panel; null: one zoom
    double perFrame = 1.0;       // what one frame adds to its second's value
};

std::vector<DrawnChart> DrawAtEveryZoom(const std::vector<ChartRef>& charts, const std::string& when) {
    std::vector<DrawnChart> drawn;
    for (const ChartRef& chart : charts) {
        if (chart.zooms == nullptr) {
            drawn.emplace_back(chart.plot, when + " " + chart.name, chart.perFrame);
            continue;
        }
        wxChoice* choice = chart.zooms->GetZoomChoice();
        const int byDefault = chart.zooms->GetZoomStep();
        std::vector<int> steps = {byDefault};
        for (int step = 0; step < int(choice->GetCount()); ++step) {
            if (step != byDefault) {
                steps.push_back(step);
            }
        }
        for (int step : steps) {
            chart.zooms->SetZoomStep(step);
            drawn.emplace_back(
                chart.plot, when + " " + chart.name + " " + choice->GetString(unsigned(step)).ToStdString(),
                chart.perFrame);
        }
        chart.zooms->SetZoomStep(byDefault);
    }
    return drawn;
}

// utilisationPerFrame: the percent of the link one frame of a second uses.
std::vector<ChartRef> ChartsOf(const PageCharts& charts, const std::string& page,
                               double utilisationPerFrame = 0) {
    std::vector<ChartRef> refs;
    refs.push_back(
        {page + " Graphs view", charts.view->GetPlotPanel()->GetTrendPlot(), charts.view->GetPlotPanel()});
    refs.push_back({page + " overview graph", charts.graph->GetTrendPlot(), nullptr});
    if (charts.trend != nullptr) {
        refs.push_back({page + " packet trend", charts.trend, nullptr});
        refs.push_back({page + " event trend", charts.events, nullptr});
        refs.push_back({page + " utilisation trend %", charts.utilisation, nullptr, utilisationPerFrame});
    }
    return refs;
}

// The events the engine of a trace logged in each second of generation: every
// frame raised one, in its own second.
void ExpectEventsInTheirSeconds(IVaEngine* engine, const Generation& generation, const std::string& name) {
    SCOPED_TRACE(name);
    IEventManager* events = engine != nullptr ? engine->GetEventManager() : nullptr;
    ASSERT_NE(events, nullptr);
    EventLogBatch batch;
    events->CopyEventsSince(0, batch);
    ASSERT_EQ(batch.oldest, 0u) << "the log holds every event";
    std::vector<int> seconds(generation.counts.size(), 0);
    for (const EventLog& event : batch.records) {
        const uint64_t k = (event.timestamp - generation.first) / kNs;
        if (event.timestamp >= generation.first && k < seconds.size()) {
            ++seconds[k];
        }
    }
    EXPECT_EQ(seconds, generation.counts);
}

// The charts of the frames in [from, to) opened as a trace, drawn at every zoom;
// the trace's events are checked against the seconds of generation.
std::vector<DrawnChart> DrawTrace(livetest::FrameRecorder& recorder, uint64_t from, uint64_t to,
                                  const std::string& name, const Generation& generation) {
    const std::string path = guitest::TestHome() + name + ".pcap";
    EXPECT_TRUE(recorder.WriteTrace(path, from, to));
    ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    if (file == nullptr) {
        ADD_FAILURE() << path;
        return {};
    }
    EXPECT_EQ(file->Load(path, nullptr, nullptr), 1u);
    EXPECT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    ExpectEventsInTheirSeconds(file->GetVaEngine(), generation, name);
    TracePageContext page(path, PAGE_TRACE_FILE, file->GetVaEngine(), file->GetDissectEngine());
    page.SetTraceFileObj(file);
    guitest::TestFrame frame(wxSize(1000, 700), name);
    PageCharts charts = MakeCharts(frame.get(), &page, nullptr);
    EXPECT_NE(charts.view->GetPlotPanel()->GetModel(), nullptr);
    EXPECT_NE(charts.graph->GetModel(), nullptr);
    std::vector<DrawnChart> drawn = DrawAtEveryZoom(ChartsOf(charts, name), "");
    frame.get()->DestroyChildren();
    guitest::Settle();
    return drawn;
}

}  // namespace

TEST(LiveTraceCharts, EveryChartDrawsEachSecondAtEveryZoomLiveAndAsATrace) {
    const std::string config = ShellTestEngine::Folder() + "config";
    wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(wxCopyFile(TARVINE_SOURCE_DIR "/probecore/config/data/graph.dft", config + "/graph.dft"));
    ShellTestEngine engine;
    LIVE_VETH_OR_SKIP(veth, adapter);
    // The live and the traces' event logs hold every event of a generation.
    IModuleRoot::GetConfigManager()->GetEventSetting()->SetMaxEvents(10000);
    // No frames of the kernel's own on the pair (IPv6's solicitations): each
    // generation's first frame is the test's.
    std::ofstream("/proc/sys/net/ipv6/conf/" + veth.Name() + "/disable_ipv6") << "1\n";
    // Recording before the monitor starts: every frame the monitor counts is recorded.
    livetest::FrameRecorder recorder(veth.Name());
    ASSERT_TRUE(recorder.Ok());
    IMonitorObj& monitor = ShellTestEngine::Monitor();
    ASSERT_TRUE(monitor.Start(adapter, true));
    MonitorPageContext livePage("::monitor", PAGE_MONITOR, monitor.GetVaEngine(), nullptr);
    livePage.SetMonitorObj(&monitor);
    guitest::TestFrame liveFrame(wxSize(1000, 700), "live charts");
    guitest::TestFrame trendFrame(wxSize(1000, 560), "live trends");
    PageCharts live = MakeCharts(liveFrame.get(), &livePage, trendFrame.get());
    ASSERT_NE(live.view->GetPlotPanel()->GetModel(), nullptr) << "the Graphs view shows Packets";
    ASSERT_NE(live.graph->GetModel(), nullptr) << "the overview's graph shows Packets";
    // A frame's share of a second of the link, in percent, as the engine counts a
    // frame's bytes (its CRC included) on the adapter's link.
    ASSERT_GT(adapter.linkSpeed, 0u) << "a veth pair says its speed";
    const double utilisationPerFrame =
        CalcUtilizationFine(1, kFrameSize + VaEngine::kCrcLength, kNs, adapter.linkSpeed) / 100;
    const std::vector<ChartRef> liveCharts = ChartsOf(live, "live", utilisationPerFrame);
    IEventManager* liveEvents = monitor.GetVaEngine()->GetEventManager();
    ASSERT_TRUE(guitest::PumpUntil([&] { return monitor.GetLastTick().serial != 0; }));
    guitest::Pump(1200);

    // The first generation, and the second the Reset All falls in up to it. From
    // 10 ms after a whole second of the system clock: the seconds from the first
    // frame then hold the frames a reference capture's whole seconds hold.
    std::this_thread::sleep_until(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) +
                                  std::chrono::milliseconds(1010));
    std::vector<int> firstSeconds = kFirst;
    firstSeconds.push_back(kSecond.front());
    SendSeconds(veth, Clock::now(), firstSeconds, int(kFirst.size()) * 10 + kSlotsBeforeReset,
                [&] { live.Update(); });
    int sent = 0;
    for (int n : kFirst) {
        sent += n;
    }
    sent += kSecond.front() / 10 * kSlotsBeforeReset;
    // Every frame sent is counted and each second of the generation closed: the
    // charts are drawn at every zoom before the Reset All forgets them.
    ASSERT_TRUE(guitest::PumpUntil([&] {
        return recorder.Times().size() >= size_t(sent) && monitor.GetTotalPackets() >= uint64_t(sent);
    }));
    EXPECT_EQ(liveEvents->GetTotalEventCount(), monitor.GetTotalPackets()) << "one event per frame";
    live.Update();
    const std::vector<DrawnChart> firstLive = DrawAtEveryZoom(liveCharts, "first");

    // Reset All as the page does it, then the second generation from that moment.
    const uint64_t resetAt = WallNanos();
    monitor.ResetStatistics();
    live.Send(1);
    SendSeconds(veth, Clock::now(), kSecond, int(kSecond.size()) * 10, [&] { live.Update(); });
    for (int n : kSecond) {
        sent += n;
    }
    ASSERT_TRUE(guitest::PumpUntil([&] { return recorder.Times().size() >= size_t(sent); }));
    std::vector<uint64_t> times = recorder.Times();
    const auto after = std::find_if(times.begin(), times.end(), [&](uint64_t t) { return t >= resetAt; });
    ASSERT_NE(after, times.end());
    // Every second of the generation closes live, and the idle one after it.
    const uint64_t closed = *after + uint64_t(kSecond.size() + 1) * kNs;
    ASSERT_TRUE(guitest::PumpUntil([&] {
        guitest::Pump(100);
        return monitor.GetLastTick().end >= closed;
    }));
    EXPECT_EQ(liveEvents->GetTotalEventCount(), monitor.GetTotalPackets()) << "one event per frame";
    live.Update();
    guitest::Settle();
    const std::vector<DrawnChart> secondLive = DrawAtEveryZoom(liveCharts, "second");
    times = recorder.Times();

    // The live charts' generations, and the same frames opened as traces, whose
    // last second ends at their last frame.
    const Generation firstGeneration = CountSeconds(times, 0, resetAt, int(kFirst.size()));
    const Generation secondGeneration = CountSeconds(times, resetAt, UINT64_MAX, int(kSecond.size()));
    const Generation secondTrace = CountSeconds(times, resetAt, UINT64_MAX, int(kSecond.size()) - 1);
    const std::vector<DrawnChart> firstTraceCharts =
        DrawTrace(recorder, 0, resetAt, "first trace", firstGeneration);
    const std::vector<DrawnChart> secondTraceCharts =
        DrawTrace(recorder, resetAt, UINT64_MAX, "second trace", secondTrace);

    struct Reading {
        const std::vector<DrawnChart>& charts;
        const Generation& generation;
    };
    for (const Reading& reading :
         {Reading{firstLive, firstGeneration}, Reading{firstTraceCharts, firstGeneration},
          Reading{secondLive, secondGeneration}, Reading{secondTraceCharts, secondTrace}}) {
        for (size_t i = 0; i < reading.charts.size(); ++i) {
            // The default zoom of each chart comes first among its drawings.
            const std::string& name = reading.charts[i].Name();
            const bool byDefault = i == 0 || name.find("Graphs view") == std::string::npos ||
                                   reading.charts[i - 1].Name().find("Graphs view") == std::string::npos;
            ExpectColumnsDrawSeconds(reading.charts[i], reading.generation, byDefault);
        }
        std::string line = "recorded";
        line.resize(34, ' ');
        std::string percent = "recorded %";
        percent.resize(34, ' ');
        for (int n : reading.generation.counts) {
            line += " " + std::to_string(n);
            percent += " " + Shown(n * utilisationPerFrame);
        }
        std::printf("%s\n%s\n", line.c_str(), percent.c_str());
    }
    liveFrame.get()->DestroyChildren();
    trendFrame.get()->DestroyChildren();
    guitest::Settle();
    monitor.Stop();
}
