// Short traces and small components on a trace page as a user opens them: a trace
// of two frames one second apart and the nine-second mixed.pcap drawn by the
// overview's "Current Utilization" and the "Graphs" view's "Packets" (curves
// across the whole axis, read from the drawn pixels), and the top-host pie at the
// component's minimum width and at the width the overview gives it.
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/base/UpdateEvent.h"
#include "gui/overview/BarPlot.h"
#include "gui/overview/ComponentGraph.h"
#include "gui/overview/ComponentTopHost.h"
#include "gui/overview/GraphPanel.h"
#include "gui/overview/MyPlotModel.h"
#include "gui/overview/TrendPlot.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/ComponentDataGraph.h"
#include "tests/CaptureReference.h"
#include "tests/gui/overview/ChartPixels.h"
#include "tests/gui/support/TracePageFixture.h"

namespace {

using charttest::CountPixels;
using charttest::IsColour;
using charttest::NoticePixels;
using charttest::Rendered;

// Pixel columns of bitmap holding at least one pixel of colour.
int ColumnsWith(const wxBitmap& bitmap, const std::vector<wxColour>& colours) {
    const wxImage image = bitmap.ConvertToImage();
    int columns = 0;
    for (int x = 0; x < image.GetWidth(); ++x) {
        bool found = false;
        for (int y = 0; y < image.GetHeight() && !found; ++y) {
            for (const wxColour& colour : colours) {
                found = found || IsColour(image, x, y, colour);
            }
        }
        columns += found ? 1 : 0;
    }
    return columns;
}

template <class T>
void CollectChildren(wxWindow* window, std::vector<T*>& out) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            out.push_back(found);
        }
        CollectChildren(child, out);
    }
}

// A trace page whose program folder holds the program's default graphs, opened
// in its page panel.
class ShortTracePage : public guitest::TracePageFixture {
protected:
    void SetUp() override {
        const std::string config = guitest::TestHome() + "program/config";
        wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(wxCopyFile(TARVINE_SOURCE_DIR "/probecore/config/data/graph.dft", config + "/graph.dft"));
        StartRoot();
    }

    // The page of a capture (a shared one by name, or a path) in a page panel of
    // size, on its overview after a tick.
    void OpenTrace(const std::string& capture, const wxSize& size) {
        LoadPage(capture);
        panel = OpenPagePanel(size, "short trace");
        guitest::Settle();
        Tick();
    }
    void Tick() {
        UpdateEvent tick(0);
        page->SendUpdate(tick, true);
        guitest::Settle();
    }
    void ShowView(const wxString& name) {
        panel->SelectIndex(panel->FindIndex(name), true);
        guitest::Settle();
        Tick();
    }
    // The overview's graph component showing the graph of that name.
    ComponentGraph* OverviewGraph(const wxString& name) {
        std::vector<ComponentGraph*> graphs;
        CollectChildren(panel, graphs);
        for (ComponentGraph* graph : graphs) {
            if (graph->GetModel() != nullptr && wxString(graph->GetGraphData()->m_graphName) == name) {
                return graph;
            }
        }
        return nullptr;
    }
    // The "Graphs" view with the graph of that name selected.
    GraphPanel* GraphsView(const wxString& name) {
        ShowView("Graphs");
        auto* view = guitest::FindChild<GraphPanel>(panel);
        if (view == nullptr) {
            return nullptr;
        }
        wxTreeCtrl* tree = view->GetTree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
             item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
            if (tree->GetItemText(item) == name) {
                tree->SelectItem(item);
            }
        }
        Tick();
        return view;
    }

    TraceFilePanel* panel = nullptr;
};

struct ShortTraceCase {
    const char* name;
    const char* capture;  // a shared capture, or null: http.pcap's frames 3 and 4, one second apart
};

const ShortTraceCase kShortTraces[] = {{"two_frames", nullptr}, {"nine_seconds", "mixed.pcap"}};

// The capture of a case, written into the test's folder when it is cut.
std::string CaseCapture(const ShortTraceCase& c) {
    if (c.capture != nullptr) {
        return c.capture;
    }
    return capturetest::WriteCutCapture("http.pcap", 2, 2, 1, guitest::TestHome() + "two-frames.pcap");
}

// Checks a curve chart of a finished trace from what it drew: the axis spans the
// trace (from its first frame's second to the second after its last frame), the
// curves' colours stand in most pixel columns from the first frame to the last,
// each of its samples has a dot when it has few, and no "No Data." is shown.
void ExpectCurveAcrossTheAxis(TrendPlot* trend, uint32_t firstSecond, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_NE(trend, nullptr);
    ASSERT_TRUE(trend->IsShownOnScreen());
    auto* model = dynamic_cast<MyPlotModel*>(trend->GetModel());
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(model->GetTrendDatasets().empty());
    TrendDataset* series = model->GetTrendDatasets()[0];
    ASSERT_GE(series->GetPointCount(), 1u) << "the engine sampled the trace";
    const wxBitmap picture = Rendered(trend);
    guitest::SaveBitmap(picture, wxString("short_trace_") + what);
    EXPECT_TRUE(trend->IsFitted());
    EXPECT_EQ(trend->GetFrom(), int64_t(firstSecond)) << "the axis starts at the trace's first second";
    EXPECT_EQ(trend->GetTo(), int64_t(std::ceil(model->GetMaxX()))) << "and ends after its last frame";
    const int width = trend->GetClientSize().x;
    const wxRect area = trend->GetPlotArea();
    const auto column = [&](double t) {
        return TimeColumnAt(area.x, area.width, double(trend->GetTo()), t, double(trend->GetSpan()));
    };
    // The samples' stretches, from the first frame to the last.
    const int covered = column(model->GetMaxX()) - column(model->GetMinX());
    // Where the first curve reads 0 with the others (idle seconds), the later
    // curves are drawn over it: the curves together cross the axis.
    std::vector<wxColour> colours;
    for (TrendDataset* dataset : model->GetTrendDatasets()) {
        colours.push_back(dataset->GetColour());
    }
    const int columns = ColumnsWith(picture, colours);
    EXPECT_GE(columns, covered * 3 / 4) << "the curves cross the trace: " << columns << " of " << covered << " columns";
    EXPECT_GE(covered, width / 3);
    ASSERT_FALSE(trend->GetLastMarkerCounts().empty());
    EXPECT_EQ(trend->GetLastMarkerCounts()[0], series->GetPointCount()) << "a dot on every sample of a sparse curve";
    // The newest sample is drawn up to the last frame.
    const int right = column(model->GetMaxX());
    EXPECT_GT(CountPixels(picture, series->GetColour(), wxRect(right - 40, 0, 60, picture.GetHeight())), 30);
    EXPECT_EQ(NoticePixels(picture), 0);
}

// A trace of two frames one second apart used to draw Current Utilization as an
// empty plot with one time label, and Packets as a dot on the right border; the
// nine-second trace filled about 3 % of the axis. Both now span their axis.
TEST_F(ShortTracePage, FinishedTracesDrawCurvesAcrossTheirAxis) {
    for (const ShortTraceCase& c : kShortTraces) {
        SCOPED_TRACE(c.name);
        const std::string capture = CaseCapture(c);
        ASSERT_FALSE(capture.empty());
        OpenTrace(capture, wxSize(1400, 900));
        const uint32_t first = capturetest::FirstFrameSecond(capture.find('/') == std::string::npos
                                                    ? capturetest::CapturePath(capture)
                                                    : capture);
        ASSERT_NE(first, 0u);

        ComponentGraph* utilization = OverviewGraph("Current Utilization");
        ASSERT_NE(utilization, nullptr);
        ExpectCurveAcrossTheAxis(utilization->GetTrendPlot(), first, std::string(c.name) + "_utilization");
        // The utilisation axis names its unit; the packet counts have none.
        const ValueAxis& percent = utilization->GetTrendPlot()->GetValueAxis();
        EXPECT_TRUE(percent.Label(percent.GetScale().top).EndsWith("%")) << percent.Label(percent.GetScale().top);

        GraphPanel* graphs = GraphsView("Packets");
        ASSERT_NE(graphs, nullptr);
        TrendPlot* packets = graphs->GetPlotPanel()->GetTrendPlot();
        ExpectCurveAcrossTheAxis(packets, first, std::string(c.name) + "_packets");
        EXPECT_FALSE(packets->GetValueAxis().Label(packets->GetValueAxis().GetScale().top).EndsWith("%"));
        // Zoomed in, the finished trace scrolls: half of it at 200 %.
        graphs->GetPlotPanel()->SetZoomStep(7);
        EXPECT_EQ(packets->GetSpan(), std::max<int64_t>(1, (packets->GetTo() - packets->GetFrom()) / 2));
        ClosePage();
    }
}

// The top-host pie at the component's 200-pixel minimum width used to leave all
// the room to its legend and draw no pie; the labels of small neighbouring slices
// stood on each other. mixed.pcap: seven MAC hosts, six IP hosts with resolved
// names, and slices of 1.3 to 3.5 % side by side.
TEST_F(ShortTracePage, TopHostPieShowsAtEveryWidthWithLabelsApart) {
    LoadPage("mixed.pcap");
    OpenFrame(wxSize(800, 260), "top hosts");
    auto* ip = new ComponentTopHost<NET_HOST>(frame->get(), page.get(), nullptr);
    auto* mac = new ComponentTopHost<PHY_HOST>(frame->get(), page.get(), nullptr);
    for (ovComponent* component : {static_cast<ovComponent*>(ip), static_cast<ovComponent*>(mac)}) {
        const bool isIp = component == ip;
        SCOPED_TRACE(isIp ? "IP hosts" : "MAC hosts");
        PiePlot* pie = isIp ? ip->GetPie() : mac->GetPie();
        ASSERT_NE(pie, nullptr);
        TopPlotModel* model = isIp ? ip->GetPieModel() : mac->GetPieModel();
        Fill(component->GetWindow());
        component->GetWindow()->Show();
        (isIp ? static_cast<wxWindow*>(mac) : static_cast<wxWindow*>(ip))->Hide();
        for (int width : {200, 250, 300, 450, 620, 800}) {
            SCOPED_TRACE(width);
            (*frame)->SetClientSize(wxSize(width, 220));
            (*frame)->Layout();
            // A loaded X server may hand an earlier width back first: wait for this one.
            ASSERT_TRUE(guitest::PumpUntil([&] { return pie->GetClientSize().x == width; }))
                << pie->GetClientSize().x;
            guitest::Settle();
            UpdateEvent tick(0);
            component->GetWindow()->GetEventHandler()->ProcessEvent(tick);
            ASSERT_EQ(pie->GetClientSize().x, width);
            std::vector<YDataset*> slices;
            model->GetDatasets(slices);
            ASSERT_GE(slices.size(), 6u);
            const wxBitmap picture = Rendered(pie);
            if (width == 200) {
                guitest::SaveBitmap(picture, wxString("short_trace_top_hosts_200_") + (isIp ? "ip" : "mac"));
            }
            // The pie: the two largest hosts' slices fill far more than their legend squares.
            const wxRect box = pie->GetPieBox();
            EXPECT_FALSE(box.IsEmpty()) << "no pie at " << width << " px";
            EXPECT_GE(box.width, kMinPieDiameter - 4);
            for (int i = 0; i < 2 && !box.IsEmpty(); ++i) {
                EXPECT_GT(CountPixels(picture, slices[i]->GetColour(), box), 8 * 81) << slices[i]->GetName(false);
            }
            // Labels apart, inside the chart, off the pie (a square well inside its disc).
            const std::vector<wxRect>& labels = pie->GetLabelRects();
            wxRect core = box;
            core.Deflate(box.width * 3 / 10);
            for (size_t a = 0; a < labels.size(); ++a) {
                EXPECT_TRUE(wxRect(pie->GetClientSize()).Contains(labels[a])) << a;
                EXPECT_FALSE(labels[a].Intersects(core)) << a;
                for (size_t b = a + 1; b < labels.size(); ++b) {
                    wxRect spaced = labels[a];
                    spaced.Inflate(kPieLabelGap - 1, 0);
                    EXPECT_FALSE(spaced.Intersects(labels[b])) << "labels " << a << " and " << b << " overlap or touch";
                }
            }
            if (width >= 620) {
                EXPECT_FALSE(pie->IsLegendBelow()) << "room for the legend at the right";
                EXPECT_GE(labels.size(), 4u) << "the large slices keep their labels";
            }
        }
    }
}

}  // namespace
