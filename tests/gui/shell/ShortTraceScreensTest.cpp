// Short traces in the main window as a user opens them, at the two screen sizes
// users have (1600x1000 and 1280x800): a trace of two frames one second apart and
// the nine-second mixed.pcap, on their overview (Current Utilization, the top-host
// pies) and in the "Graphs" view's Packets. Each view is saved as a screenshot
// for a person to look at.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/base/PageContext.h"
#include "gui/overview/BarPlot.h"
#include "gui/overview/ComponentGraph.h"
#include "gui/overview/ComponentTopHost.h"
#include "gui/overview/GraphPanel.h"
#include "gui/overview/MyPlotModel.h"
#include "gui/overview/TrendPlot.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/ComponentDataGraph.h"
#include "tests/CaptureReference.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/support/ScreenSize.h"

namespace {

template <class T>
void CollectShown(wxWindow* window, std::vector<T*>& out) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child); found != nullptr && found->IsShownOnScreen()) {
            out.push_back(found);
        }
        CollectShown(child, out);
    }
}

class ShortTraceScreens : public testing::Test {
protected:
    void SetUp() override {
        // The program's default graphs lie beside it.
        const std::string config = guitest::TestHome() + "program/config";
        wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(wxCopyFile(TARVINE_SOURCE_DIR "/probecore/config/data/graph.dft", config + "/graph.dft"));
        m_engine = std::make_unique<ShellTestEngine>();
    }
    void TearDown() override {
        if (m_frame) {
            m_frame->Close();
            guitest::PumpUntil([&] { return !m_frame; });
        }
        m_engine.reset();
    }

    // The main window of size with the trace at path on its page.
    TraceFilePanel* Open(const wxSize& size, const std::string& path) {
        m_frame = new MainFrame("Tarvine", wxDefaultPosition, size);
        m_frame->Show();
        guitest::PumpUntil([&] { return m_frame->IsShownOnScreen(); });
        // The window remembers the size of the one before it.
        m_frame->Maximize(false);
        // Under a window manager the frame's borders change when it is restored, and
        // a size asked for before they came holds for the client area with the
        // maximised frame's borders: asked again until the frame has it and keeps it.
        const auto sized = [&] {
            if (m_frame->GetSize() != size) {
                m_frame->SetSize(wxRect(wxPoint(0, 0), size));
            }
            guitest::Settle();
            return m_frame->GetSize() == size;
        };
        if (!guitest::PumpUntil(sized)) {
            ADD_FAILURE() << "the main window is " << m_frame->GetSize().x << "x" << m_frame->GetSize().y;
        }
        m_frame->OpenTraceFile(path);
        if (!guitest::PumpUntil([&] { return m_frame->GetPostAnalysisCount() == 0; })) {
            return nullptr;
        }
        WaitForTicks(2);
        return guitest::FindChild<TraceFilePanel>(m_frame->GetNotebook());
    }
    void Show(TraceFilePanel* panel, const wxString& view) {
        panel->SelectIndex(panel->FindIndex(view), true);
        WaitForTicks(2);
    }
    // The views of a page refresh on the ticks of the program's timer.
    static void WaitForTicks(int ticks) {
        guitest::EventCount seen(wxEVT_TIMER, guitest::TimerOf(TarvineRoot::Instance()));
        seen.WaitFor(ticks, "ticks of the program's timer");
        guitest::Settle();
    }

    std::unique_ptr<ShellTestEngine> m_engine;
    wxWeakRef<MainFrame> m_frame;
};

TEST_F(ShortTraceScreens, CurvesAndPiesOfShortTracesAtBothScreenSizes) {
    const std::string two = capturetest::WriteCutCapture("http.pcap", 2, 2, 1, guitest::TestHome() + "two-frames.pcap");
    ASSERT_FALSE(two.empty());
    const std::string mixed = guitest::TestHome() + "mixed.pcap";
    ASSERT_TRUE(wxCopyFile(capturetest::CapturePath("mixed.pcap"), mixed));
    struct Trace {
        const char* name;
        std::string path;
    } traces[] = {{"two_frames", two}, {"nine_seconds", mixed}};
    for (const wxSize size : {wxSize(1600, 1000), wxSize(1280, 800)}) {
        // The main window fills its screen: the program keeps every window within it.
        guitest::ScreenOfSize screen(size);
        if (!screen.Resizable()) {
            GTEST_SKIP() << "the X server cannot show " << size.x << "x" << size.y;
        }
        for (const Trace& trace : traces) {
            const std::string name = std::string(trace.name) + "_" + std::to_string(size.x) + "x" +
                                     std::to_string(size.y);
            SCOPED_TRACE(name);
            TraceFilePanel* panel = Open(size, trace.path);
            ASSERT_NE(panel, nullptr);
            guitest::SaveScreenshot(m_frame, "short_trace_overview_" + name);
            // The utilisation curve spans its axis; each top-host pie is drawn.
            std::vector<ComponentGraph*> graphs;
            CollectShown(panel, graphs);
            ASSERT_FALSE(graphs.empty());
            for (ComponentGraph* graph : graphs) {
                if (graph->GetGraphData()->m_graphName == L"Current Utilization") {
                    EXPECT_TRUE(graph->GetTrendPlot()->IsFitted());
                }
            }
            std::vector<PiePlot*> pies;
            CollectShown(panel, pies);
            EXPECT_EQ(pies.size(), 2u);
            for (PiePlot* pie : pies) {
                EXPECT_FALSE(pie->GetPieBox().IsEmpty());
            }

            Show(panel, "Graphs");
            auto* view = guitest::FindChild<GraphPanel>(panel);
            ASSERT_NE(view, nullptr);
            wxTreeCtrl* tree = view->GetTree();
            wxTreeItemIdValue cookie;
            for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
                 item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
                if (tree->GetItemText(item) == "Packets") {
                    tree->SelectItem(item);
                }
            }
            WaitForTicks(2);
            ASSERT_EQ(view->GetPlotPanel()->GetModel()->GetTitle(), "Packets");
            EXPECT_TRUE(view->GetPlotPanel()->GetTrendPlot()->IsFitted());
            guitest::SaveScreenshot(m_frame, "short_trace_packets_" + name);
            m_frame->Close();
            guitest::PumpUntil([&] { return !m_frame; });
        }
    }
}

}  // namespace
