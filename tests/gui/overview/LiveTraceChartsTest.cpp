// A live chart draws what the wire carried, second by second: a ramp and bursts
// after idle seconds go out of a veth pair the test makes while the monitor
// watches it and a packet socket of the test records every frame; the record is
// then saved as a trace file and opened as a trace. Read from the drawn pixels
// against each chart's own axes (the time axis's labelled ticks, the value axis's
// rows), the live Graphs view, the overview's graph and the packet trend draw
// each second of the generation, counted from its first frame, at the value the
// trace's Graphs view and overview graph draw there, which is the number of
// frames recorded in that second.
#include <gtest/gtest.h>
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
#include <memory>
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
#include "probecore/include/ComponentDataGraph.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/overview/ChartPixels.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"
#include "tests/probecore/engine/FrameRecorder.h"

namespace {

constexpr uint64_t kNs = 1000000000;

// Frames a second: a ramp, then bursts with an idle second between them.
const std::vector<int> kSeconds = {20, 60, 100, 140, 180, 40, 0, 40, 0, 120, 0, 20};

// The charts of one page: the Graphs view showing Packets, the overview's graph
// of Packets and, on a monitor page, the packet trend.
struct PageCharts {
    GraphPanel* view = nullptr;
    ComponentGraph* graph = nullptr;
    ComponentPktTrend* trend = nullptr;

    void Update() {
        for (wxWindow* window : std::vector<wxWindow*>{view, graph, trend}) {
            if (window != nullptr) {
                UpdateEvent event(0);
                window->GetEventHandler()->ProcessEvent(event);
            }
        }
    }
};

// The charts of page in frame, the curves zoomed by zoom.
PageCharts MakeCharts(wxWindow* frame, PageContext* page, bool trend, double zoom) {
    PageCharts charts;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    charts.view = new GraphPanel(frame, page);
    sizer->Add(charts.view, 1, wxEXPAND);
    charts.graph = new ComponentGraph(frame, page, new ComponentDataGraph(L"Packets", 0));
    sizer->Add(charts.graph, 1, wxEXPAND);
    if (trend) {
        charts.trend = new ComponentPktTrend(frame, page, nullptr);
        sizer->Add(charts.trend, 1, wxEXPAND);
    }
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
    if (zoom != 1.0) {
        charts.view->GetPlotPanel()->GetTrendPlot()->SetZoom(zoom);
        charts.graph->GetTrendPlot()->SetZoom(zoom);
        if (charts.trend != nullptr) {
            charts.trend->SetZoom(zoom);
        }
    }
    charts.Update();
    return charts;
}

// What one chart drew, read back from its pixels.
class DrawnChart {
public:
    DrawnChart(TrendPlot* plot, const wxString& name) : m_plot(plot) {
        const wxBitmap picture = charttest::Rendered(plot);
        guitest::SaveBitmap(picture, name);
        m_image = picture.ConvertToImage();
        std::vector<XyDataset*> datasets;
        if (auto* model = dynamic_cast<PlotModel*>(plot->GetModel())) {
            model->GetVisibleDatasets(datasets);
        }
        for (XyDataset* dataset : datasets) {
            m_colours.push_back(dataset->GetColour());
        }
        // The time axis as drawn: its ticks, whose times its labels give, place
        // every time.
        TimeAxis axis = plot->GetTimeAxis();
        wxMemoryDC dc;
        dc.SetFont(plot->GetFont());
        m_labels = axis.Layout(dc.GetTextExtent(axis.LabelTemplate()).x);
        m_labelled = std::any_of(m_labels.begin(), m_labels.end(), [](const TimeAxis::Tick& t) { return t.labelled; });
    }

    // Whether the axis labels two times or more, which place every other time.
    bool HasAxis() const {
        return m_labelled && m_labels.size() >= 2 && m_labels.back().time > m_labels.front().time;
    }
    // Pixels a second takes on the time axis.
    double SecondWidth() const {
        return double(m_labels.back().x - m_labels.front().x) / double(m_labels.back().time - m_labels.front().time);
    }
    // The column of time t (s) by the labelled ticks.
    int ColumnOf(double t) const {
        return int(std::lround(m_labels.front().x + (t - m_labels.front().time) * SecondWidth()));
    }
    // The value the curves draw at time t, by the value axis's rows: the top-most
    // curve pixel in t's column (the curves of one value lie on each other, the
    // total on top). NaN where no curve is drawn.
    double ValueAt(double t) const {
        const int x = ColumnOf(t);
        const wxRect area = m_plot->GetPlotArea();
        if (x < area.x || x >= area.x + area.width) {
            return NAN;
        }
        for (int y = area.y - 2; y < area.y + area.height + 2; ++y) {
            for (const wxColour& colour : m_colours) {
                if (charttest::IsColour(m_image, x, y, colour)) {
                    // A 2-pixel pen along the value's row covers the row above it too.
                    return ValueOfRow(double(y) + 1.0);
                }
            }
        }
        return NAN;
    }
    // The value of one pixel row.
    double ValuePerRow() const {
        const ValueAxis& axis = m_plot->GetValueAxis();
        const double top = axis.GetScale().top;
        return top / double(axis.RowOf(0) - axis.RowOf(top));
    }

private:
    double ValueOfRow(double row) const {
        const ValueAxis& axis = m_plot->GetValueAxis();
        return (double(axis.RowOf(0)) - row) * ValuePerRow();
    }

    TrendPlot* m_plot;
    wxImage m_image;
    std::vector<wxColour> m_colours;
    std::vector<TimeAxis::Tick> m_labels;
    bool m_labelled = false;
};

}  // namespace

TEST(LiveTraceCharts, LiveChartsDrawEachSecondAsTheSameFramesDrawAsATrace) {
    const std::string config = ShellTestEngine::Folder() + "config";
    wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(wxCopyFile(TARVINE_SOURCE_DIR "/probecore/config/data/graph.dft", config + "/graph.dft"));
    ShellTestEngine engine;
    LIVE_VETH_OR_SKIP(veth, adapter);
    // No frames of the kernel's own on the pair (IPv6's solicitations): the
    // generation's first frame is the ramp's.
    std::ofstream("/proc/sys/net/ipv6/conf/" + veth.Name() + "/disable_ipv6") << "1\n";
    // Recording before the monitor starts: every frame the monitor counts is recorded.
    livetest::FrameRecorder recorder(veth.Name());
    ASSERT_TRUE(recorder.Ok());
    IMonitorObj& monitor = ShellTestEngine::Monitor();
    ASSERT_TRUE(monitor.Start(adapter, true));
    // Live curves zoomed beyond the view's own steps (400 %) to 30 s a window: a
    // second some 25 pixels wide, read a quarter in from either edge.
    const double zoom = 10.0;
    MonitorPageContext livePage("::monitor", PAGE_MONITOR, monitor.GetVaEngine(), nullptr);
    livePage.SetMonitorObj(&monitor);
    guitest::TestFrame liveFrame(wxSize(1000, 900), "live charts");
    PageCharts live = MakeCharts(liveFrame.get(), &livePage, true, zoom);
    ASSERT_NE(live.view->GetPlotPanel()->GetModel(), nullptr) << "the Graphs view shows Packets";
    ASSERT_NE(live.graph->GetModel(), nullptr) << "the overview's graph shows Packets";

    // Quiet first: the ticks before the first frame are no samples. Then the
    // seconds, in ten slots 100 ms apart; the trend takes every tick's sample.
    guitest::Pump(1200);
    // From 10 ms after a whole second of the system clock: the seconds from the
    // first frame then hold the frames a reference capture's whole seconds hold.
    {
        using System = std::chrono::system_clock;
        const auto now = System::now();
        std::this_thread::sleep_until(std::chrono::floor<std::chrono::seconds>(now) + std::chrono::milliseconds(1010));
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (size_t k = 0; k < kSeconds.size(); ++k) {
        for (int slot = 0; slot < 10; ++slot) {
            const int ms = k == 0 && slot == 0 ? 0 : int(k) * 1000 + slot * 100 + 50;
            std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
            const int n = kSeconds[k] / 10 + (slot < kSeconds[k] % 10 ? 1 : 0);
            ASSERT_EQ(veth.Send(n, 80), n);
            if (slot % 2 == 0) {
                live.Update();
            }
        }
    }
    int sent = 0;
    for (int n : kSeconds) {
        sent += n;
    }
    ASSERT_TRUE(guitest::PumpUntil([&] { return recorder.Times().size() >= size_t(sent); }));
    // The kernel may send a frame of its own on the pair: it is recorded and counted too.
    std::vector<uint64_t> times = recorder.Times();
    const uint64_t first = times.front();
    // The whole seconds of the generation that hold frames (the last one, cut at
    // the trace's last frame, is compared where it is whole: not at all).
    const int seconds = int((times.back() - first) / kNs);
    ASSERT_GE(seconds, int(kSeconds.size()) - 2);
    // Every second of the record closes live, and one after it.
    const uint64_t closed = first + uint64_t(seconds + 2) * kNs;
    ASSERT_TRUE(guitest::PumpUntil([&] {
        live.Update();
        guitest::Pump(50);
        return monitor.GetLastTick().end >= closed;
    }));
    live.Update();
    guitest::Settle();
    times = recorder.Times();

    // The same frames as a trace.
    const std::string path = guitest::TestHome() + "live-record.pcap";
    ASSERT_TRUE(recorder.WriteTrace(path));
    ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    TracePageContext tracePage(path, PAGE_TRACE_FILE, file->GetVaEngine(), file->GetDissectEngine());
    tracePage.SetTraceFileObj(file);
    guitest::TestFrame traceFrame(wxSize(1000, 600), "trace charts");
    PageCharts trace = MakeCharts(traceFrame.get(), &tracePage, false, 1.0);
    ASSERT_NE(trace.view->GetPlotPanel()->GetModel(), nullptr);
    ASSERT_NE(trace.graph->GetModel(), nullptr);

    struct Chart {
        const char* name;
        TrendPlot* plot;
    };
    const Chart liveCharts[] = {{"live Graphs view", live.view->GetPlotPanel()->GetTrendPlot()},
                                {"live overview graph", live.graph->GetTrendPlot()},
                                {"live packet trend", live.trend}};
    const Chart traceCharts[] = {{"trace Graphs view", trace.view->GetPlotPanel()->GetTrendPlot()},
                                 {"trace overview graph", trace.graph->GetTrendPlot()}};
    const DrawnChart reference(traceCharts[0].plot, "live_trace_charts_trace_view");
    ASSERT_TRUE(reference.HasAxis());
    std::printf("first frame %llu.%06llu\n", static_cast<unsigned long long>(first / kNs),
                static_cast<unsigned long long>(first % kNs / 1000));
    for (const Chart& chart : {liveCharts[0], liveCharts[1], liveCharts[2], traceCharts[0], traceCharts[1]}) {
        SCOPED_TRACE(chart.name);
        wxString name = wxString("live_trace_charts_") + chart.name;
        name.Replace(" ", "_");
        const DrawnChart drawn(chart.plot, name);
        ASSERT_TRUE(drawn.HasAxis());
        EXPECT_GE(drawn.SecondWidth(), 8.0) << "a second wide enough to read";
        // Two pixel rows of either chart, and the step's pen.
        const double tolerance = 2.0 * (drawn.ValuePerRow() + reference.ValuePerRow());
        std::string line = chart.name;
        line.resize(22, ' ');
        for (int k = 0; k < seconds; ++k) {
            const int frames = livetest::FramesWithin(times, first + uint64_t(k) * kNs, first + uint64_t(k + 1) * kNs);
            // A quarter into the second and three quarters: the step lies over the
            // whole second, not a stretch beside it.
            for (const double at : {0.25, 0.75}) {
                const double t = double(first) / 1e9 + k + at;
                const double value = drawn.ValueAt(t);
                const double expected = reference.ValueAt(t);
                EXPECT_NEAR(expected, frames, 2.0 * reference.ValuePerRow()) << "trace, second " << k << " + " << at;
                EXPECT_NEAR(value, expected, tolerance) << "second " << k << " + " << at << ": " << frames << " frames";
                if (at == 0.25) {
                    line += " " + std::to_string(std::lround(value));
                }
            }
        }
        std::printf("%s\n", line.c_str());
    }
    std::printf("%-22s", "recorded");
    for (int k = 0; k < seconds; ++k) {
        std::printf(" %d", livetest::FramesWithin(times, first + uint64_t(k) * kNs, first + uint64_t(k + 1) * kNs));
    }
    std::printf("\n%-22s", "whole system seconds");
    const uint64_t second = first / kNs * kNs;
    for (int k = 0; k < seconds; ++k) {
        std::printf(" %d", livetest::FramesWithin(times, second + uint64_t(k) * kNs, second + uint64_t(k + 1) * kNs));
    }
    std::printf("\n");
    traceFrame.get()->DestroyChildren();
    liveFrame.get()->DestroyChildren();
    guitest::Settle();
    monitor.Stop();
}
