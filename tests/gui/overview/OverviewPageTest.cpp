// The overview as the program builds it: the "Overview" tab of a real trace-file
// page over a real capture (summary links and host jumps navigating the page, the
// pie/list switch stored with the layout, the frame menu's Delete and the title
// bar's Reset with their warnings), and the monitor page's overview moving with
// live traffic on a veth pair, driven by the program's one-second timer.
#include <gtest/gtest.h>

#include <functional>
#include <wx/button.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>
#include <wx/filefn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/base/DisabledPanel.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/DashBoard.h"
#include "gui/kit/FlatButton.h"
#include "gui/kit/Notebook.h"
#include "gui/overview/BarPlot.h"
#include "gui/overview/ComponentDashboard.h"
#include "gui/overview/ComponentSummary.h"
#include "gui/overview/ComponentTopHost.h"
#include "gui/overview/ComponentTrend.h"
#include "gui/overview/OverviewPanel.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/ComponentDataTopHost.h"
#include "probecore/include/IComponentConfig.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"

namespace {

using Path = Navigator::Path;
using guitest::kCaptures;

std::vector<std::vector<int>> Types(const ComponentMatrix& matrix) {
    std::vector<std::vector<int>> types;
    for (const auto& row : matrix) {
        std::vector<int> line;
        for (const ComponentData* data : row) {
            line.push_back(data->GetType());
        }
        types.push_back(line);
    }
    return types;
}

IComponentConfig* Components() { return IModuleRoot::GetConfigManager()->GetComponentConfig(); }

// Answers the overview's warning box with button, keeping its text.
guitest::ModalAnswer AnswerWarning(int button, wxString* text) {
    return guitest::ModalAnswer([=](wxDialog& dialog) {
        *text += guitest::TextsOf(&dialog);
        auto* target = dynamic_cast<wxButton*>(dialog.FindWindow(button));
        ASSERT_NE(target, nullptr) << "no button " << button;
        guitest::Click(target);
    });
}

// Turns the mouse wheel at the pointer, notches > 0 downwards, as a user's wheel
// does: the toolkit routes the turns to whichever window lies under the pointer.
bool TurnWheel(int notches) {
    for (int i = 0; i < std::abs(notches); ++i) {
        if (!guitest::ClickXButton(notches > 0 ? 5 : 4)) {  // X's wheel down and up
            return false;
        }
        guitest::Settle();
    }
    return true;
}

// The real trace-file page over a capture, opened on its overview.
class OverviewPage : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = guitest::TestHome() + "dns.pcap";
        ASSERT_TRUE(wxCopyFile(kCaptures + "dns.pcap", path));
        file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
        ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
        context = std::make_unique<TracePageContext>(path, PAGE_TRACE_FILE, file->GetVaEngine(),
                                                     file->GetDissectEngine());
        context->SetTraceFileObj(file);
        Open();
    }
    void TearDown() override { Close(); }

    void Open() {
        panel = new TraceFilePanel(frame.get(), context.get());
        context->SetNavigatable(panel);
        frame.Fill(panel);
        guitest::Settle();
        overview = dynamic_cast<OverviewPanel*>(panel->GetNotebook()->GetPage(0));
        ASSERT_NE(overview, nullptr);
        ASSERT_TRUE(overview->IsShownOnScreen());
    }
    // Closes the page as the program does: the overview stores its layout.
    void Close() {
        if (panel != nullptr) {
            context->SetNavigatable(nullptr);
            frame->SetSizer(nullptr);
            panel->Destroy();
            panel = nullptr;
            overview = nullptr;
            guitest::Settle();
        }
    }
    void ShowOverview() {
        panel->GetNotebook()->SetSelection(0);
        ASSERT_TRUE(guitest::PumpUntil([&] { return overview->IsShownOnScreen(); }));
    }
    template <class T>
    T* Component(size_t row, size_t column) const {
        return dynamic_cast<T*>(overview->GetFrames().at(row).at(column)->GetComponent());
    }
    // A frame-menu command as the frame's popup menu delivers it.
    static void FrameMenu(CollapsePanel* frame, int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
    }

    ShellTestEngine engine;
    guitest::TestFrame frame{wxSize(1000, 640), "overview page"};
    ITraceFileObj* file = nullptr;
    std::unique_ptr<TracePageContext> context;
    TraceFilePanel* panel = nullptr;
    OverviewPanel* overview = nullptr;
};

TEST_F(OverviewPage, SummaryLinksNavigateToTheirViews) {
    auto* summary = Component<ComponentSummary>(0, 0);
    ASSERT_NE(summary, nullptr);
    // Where each figure's label (or value) takes the page (paths innermost first);
    // "Events" carries its layer.
    const struct {
        int box;
        int id;
        bool label;
        Path path;
        int layer;
    } cases[] = {
        {1, SUMMARY_NET_HOSTS, true, {1, 1, 1}, -1},      // IP Hosts in Net/Transport
        {1, SUMMARY_NET_HOSTS, false, {1, 1, 1}, -1},     // the value is the same link
        {2, SUMMARY_PHY_HOSTS, true, {1, 2, 1}, -1},      // MAC Hosts in Physical
        {2, SUMMARY_TOTAL_BYTES, false, {0, 2, 1}, -1},   // the physical overview
        {1, SUMMARY_TCP_RETRIES, true, {0, 1, 1}, -1},    // the net/transport overview
        {0, SUMMARY_ACTIVE_FLOWS, true, {0, 0, 1}, -1},   // the application layer
        {2, SUMMARY_PHY_EVENTS, true, {3}, 2},            // the event log, physical layer
        {0, SUMMARY_APP_EVENTS, false, {3}, 0},
    };
    wxWindow* events = panel->GetNotebook()->GetPage(3);
    int layer = -9;
    // The view registered for the updates may be the page or a window inside it.
    std::function<void(wxWindow*)> watch = [&](wxWindow* window) {
        window->Bind(wxEVT_PAGE_UPDATE, [&](UpdateEvent& event) {
            layer = event.m_layer;
            event.Skip();
        });
        for (wxWindow* child : window->GetChildren()) {
            watch(child);
        }
    };
    watch(events);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ShowOverview();
        layer = -9;
        wxWindow* button = summary->GetBox(c.box)->FindWindow(c.id + (c.label ? kSummaryLabelOffset : 0));
        ASSERT_NE(dynamic_cast<FlatButton*>(button), nullptr);
        guitest::Click(button);
        ASSERT_TRUE(guitest::PumpUntil([&] { return panel->GetCurrent() == c.path; }))
            << "at " << ::testing::PrintToString(panel->GetCurrent());
        EXPECT_FALSE(overview->IsShownOnScreen());
        if (c.layer >= 0) {
            EXPECT_EQ(layer, c.layer);
            EXPECT_TRUE(events->IsShownOnScreen());
        }
    }
}

TEST_F(OverviewPage, TopHostsPieOrListStoredAndJumpToTheHost) {
    auto* mac = Component<ComponentTopHost<PHY_HOST>>(1, 0);
    ASSERT_NE(mac, nullptr);
    EXPECT_FALSE(mac->IsListShown());
    ASSERT_NE(mac->GetPie(), nullptr);
    EXPECT_TRUE(mac->GetPie()->IsShownOnScreen());
    EXPECT_EQ(mac->GetPie()->m_legendPosition, wxRIGHT);
    std::vector<YDataset*> slices;
    mac->GetPieModel()->GetDatasets(slices);
    EXPECT_EQ(slices.size(), 3u) << "dns.pcap: three MAC hosts, all shown";

    // The frame menu offers the other view; choosing it switches and marks the page.
    wxMenu menu;
    mac->AppendMenuItems(&menu);
    ASSERT_NE(menu.FindItem(ID_TOPHOST_TOGGLE), nullptr);
    EXPECT_EQ(menu.FindItem(ID_TOPHOST_TOGGLE)->GetItemLabelText(), "Host List");
    EXPECT_TRUE(menu.FindItem(ID_TOPHOST_TOGGLE)->IsEnabled());
    FrameMenu(overview->GetFrames()[1][0], ID_TOPHOST_TOGGLE);
    ASSERT_TRUE(mac->IsListShown());
    EXPECT_TRUE(mac->IsModified());
    TopHostGrid<PHY_HOST>* grid = mac->GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(guitest::PumpUntil([&] { return grid->IsShownOnScreen(); }));
    EXPECT_FALSE(mac->GetPie()->IsShown());
    const TopHostTable& rows = grid->GetModel()->Table();
    ASSERT_EQ(rows.Count(), 3u);
    double shares = 0;
    for (size_t i = 0; i < rows.Count(); ++i) {
        shares += rows.Share(i);
        EXPECT_LE(rows.Share(i), 100.0);
    }
    EXPECT_NEAR(shares, 100.0, 1e-9);
    wxMenu after;
    mac->AppendMenuItems(&after);
    EXPECT_EQ(after.FindItem(ID_TOPHOST_TOGGLE)->GetItemLabelText(), "Pie Chart");
    EXPECT_EQ(grid->GetColumn(3)->GetTitle(), "Packets");
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "overview_trace_file_host_list");

    // The list's context entry names the host; a double-click on a row jumps there.
    wxMenu context;
    grid->GetModel()->BuildContextMenu(0, &context);
    ASSERT_NE(context.FindItem(ID_TOPHOST_JUMP), nullptr);
    EXPECT_EQ(context.FindItem(ID_TOPHOST_JUMP)->GetItemLabelText(), "Jump to Host " + rows.Row(0).name);
    grid->Select(grid->GetModel()->GetItem(1));
    wxDataViewEvent activate(wxEVT_DATAVIEW_ITEM_ACTIVATED, grid, grid->GetModel()->GetItem(1));
    grid->GetEventHandler()->ProcessEvent(activate);
    EXPECT_EQ(panel->GetCurrent(), (Path{1, 2, 1})) << "MAC Hosts in Physical in Layered View";

    // Stored with the layout when the page closes, and shown so when it opens again.
    Close();
    const auto* stored = dynamic_cast<const ComponentDataTopHost*>(Components()->GetComponents(PAGE_TRACE_FILE)[1][0]);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->m_showList);
    Open();
    auto* again = Component<ComponentTopHost<PHY_HOST>>(1, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsListShown());
    EXPECT_FALSE(again->IsModified());
}

TEST_F(OverviewPage, DeleteAndResetAskFirstAndResetRestoresTheDefaults) {
    const auto defaults = Types(Components()->GetDefaultComponents(PAGE_TRACE_FILE));
    CollapsePanel* ip = overview->GetFrames()[1][1];
    // The default layout: the summary, the top hosts, and the graphs' row.
    const size_t components = overview->GetComponentCount();
    const size_t rows = overview->GetFrames().size();
    // Delete: "No" keeps the component.
    wxString text;
    {
        auto answer = AnswerWarning(wxID_NO, &text);
        FrameMenu(ip, ID_OVERVIEW_DELETE);
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_TRUE(text.Contains("Delete component, are you sure?")) << text;
    EXPECT_EQ(overview->GetComponentCount(), components);
    EXPECT_FALSE(overview->IsModified());
    {
        auto answer = AnswerWarning(wxID_YES, &text);
        FrameMenu(ip, ID_OVERVIEW_DELETE);
    }
    guitest::Settle();
    EXPECT_EQ(overview->GetComponentCount(), components - 1);
    ASSERT_EQ(overview->GetFrames()[1].size(), 1u);
    // A second delete of the row's last component removes the row.
    {
        auto answer = AnswerWarning(wxID_YES, &text);
        FrameMenu(overview->GetFrames()[1][0], ID_OVERVIEW_DELETE);
    }
    guitest::Settle();
    EXPECT_EQ(overview->GetFrames().size(), rows - 1);

    // Reset: asked first, then the page kind's default layout.
    text.clear();
    {
        auto answer = AnswerWarning(wxID_YES, &text);
        guitest::Click(overview->FindWindow(ID_OVERVIEW_RESET));
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_TRUE(text.Contains("Reset overview components, are you sure?")) << text;
    guitest::Settle();
    ComponentMatrix collected = overview->CollectMatrix();
    EXPECT_EQ(Types(collected), defaults);
    IComponentConfig::ReleaseComponentMatrix(collected);
    EXPECT_EQ(overview->GetFrames().size(), rows);
    // Closing stores it: reopened, the page shows the defaults.
    Close();
    EXPECT_EQ(Types(Components()->GetComponents(PAGE_TRACE_FILE)), defaults);
}

TEST_F(OverviewPage, GraphComponentWithoutGraphShowsItsNotice) {
    const ComponentRegistry::Entry* graph = ComponentRegistry::Instance().Find(COMPONENT_GRAPH);
    ASSERT_NE(graph, nullptr);
    if (!graph->factory) {
        GTEST_SKIP() << "the graph component is not built into this program";
    }
    ASSERT_TRUE(overview->AddComponent(COMPONENT_GRAPH, overview->GetFrames().size(), 0));
    CollapsePanel* added = overview->GetFrames().back().at(0);
    EXPECT_EQ(added->GetBar()->GetTitle(), graph->name);
    auto* notice = guitest::FindChild<DisabledPanel>(added->GetComponent()->GetWindow());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetFirstLine(), "Invalid or disabled graph");
}

TEST(MonitorOverviewLive, GaugesAndTrendsMoveWithTraffic) {
    ShellTestEngine engine;
    LIVE_VETH_OR_SKIP(veth, listed);
    // A slow link, so a little traffic shows as utilisation.
    AdapterInfo adapter = listed;
    adapter.linkSpeed = 1000;
    IMonitorObj& monitor = ShellTestEngine::Monitor();
    ASSERT_TRUE(monitor.Start(adapter, true));
    {
        // The program's root exists before its pages: the overview listens to its timer.
        TarvineRoot::Instance();
        MonitorPageContext page("::monitor", PAGE_MONITOR, monitor.GetVaEngine(), nullptr);
        page.SetMonitorObj(&monitor);
        guitest::TestFrame frame(wxSize(1100, 800), "monitor overview");
        auto* panel = new MonitorPanel(frame.get(), &page);
        page.SetNavigatable(panel);
        frame.Fill(panel);
        guitest::Settle();
        auto* overview = dynamic_cast<MonitorOverviewPnl*>(panel->GetNotebook()->GetPage(0));
        ASSERT_NE(overview, nullptr);
        // The monitor's default layout (the graph kind is carried when not built).
        const auto frames = overview->GetFrames();
        ASSERT_EQ(frames.size(), 3u);
        auto* dashboard = dynamic_cast<ComponentDashbord*>(frames[0][0]->GetComponent());
        ASSERT_NE(dashboard, nullptr);
        EXPECT_NE(dynamic_cast<ComponentSummary*>(frames[0][1]->GetComponent()), nullptr);
        EXPECT_NE(dynamic_cast<ComponentTopHost<PHY_HOST>*>(frames[1][0]->GetComponent()), nullptr);
        EXPECT_NE(dynamic_cast<ComponentTopHost<NET_HOST>*>(frames[1][1]->GetComponent()), nullptr);
        auto* utilization = dynamic_cast<ComponentUtilTrend*>(frames[2][0]->GetComponent());
        ASSERT_NE(utilization, nullptr);
        auto* mac = dynamic_cast<ComponentTopHost<PHY_HOST>*>(frames[1][0]->GetComponent());

        // The root timer drives the page, also while another tab is shown.
        TarvineRoot::Instance()->StartTimer();
        panel->GetNotebook()->SetSelection(2);
        const uint32_t samplesBefore = utilization->GetSamples().GetPointCount();
        const auto moving = [&] {
            veth.Send(50, 600);
            // The traffic's pace while the page is watched, no wait for the page.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return dashboard->GetGauge(1)->GetValue() > 0 && dashboard->GetGauge(0)->GetValue() > 0 &&
                   utilization->GetSamples().GetMaxY() > 0 && utilization->GetSamples().GetPointCount() >= samplesBefore + 2;
        };
        ASSERT_TRUE(guitest::PumpUntil(moving))
            << "packets/s " << dashboard->GetGauge(1)->GetText() << ", utilisation " << dashboard->GetGauge(0)->GetText();
        EXPECT_NE(dashboard->GetGauge(1)->GetText(), "0");
        EXPECT_EQ(dashboard->GetGauge(2)->GetText(), "0") << "no event raised";
        std::vector<YDataset*> hosts;
        mac->GetPieModel()->GetDatasets(hosts);
        EXPECT_GE(hosts.size(), 1u) << "the sender and the broadcast address";

        // A packet trend added now counts from its own start.
        ASSERT_TRUE(overview->AddComponent(COMPONENT_PACKET_TREND, 2, 1));
        auto* packets = dynamic_cast<ComponentPktTrend*>(overview->GetFrames()[2][1]->GetComponent());
        ASSERT_NE(packets, nullptr);
        const uint64_t before = monitor.GetTotalPackets();
        ASSERT_TRUE(guitest::PumpUntil(
            [&] {
                veth.Send(20, 100);
                // The traffic's pace, as above.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return packets->GetSamples().GetPointCount() >= 3;
            }));
        double first = 0;
        double x = 0;
        packets->GetSamples().GetPoint(1, x, first);
        EXPECT_GT(first, 0.0);
        EXPECT_LE(first, static_cast<double>(monitor.GetTotalPackets() - before) + 1000.0)
            << "a difference from the baseline, not the count since start (" << before << ")";
        EXPECT_LT(first, static_cast<double>(before)) << "not the whole count since the start";

        panel->GetNotebook()->SetSelection(0);
        guitest::Settle();
        guitest::SaveScreenshot(frame.get(), "overview_monitor_live");
        TarvineRoot::Instance()->StopTimer();
        panel->Destroy();
        guitest::Settle();
    }
    monitor.Stop();
}

TEST(TopHostsModules, ADisabledHostListShowsItsPanelAndNoSwitch) {
    // The views take the module options active when the configuration was loaded:
    // store them, then start again as a restart would.
    {
        ShellTestEngine before;
        ModuleConfig modules;
        modules.ipHost = false;
        ASSERT_TRUE(GetGeneralConfig()->SetModuleConfig(modules));
        IModuleRoot::GetConfigManager()->SaveAll();
    }
    ShellTestEngine engine;
    ASSERT_FALSE(GetGeneralConfig()->GetActiveModuleConfig().ipHost);
    guitest::TestFrame frame(wxSize(600, 300));
    TracePageContext page("/tmp/a.pcap", PAGE_TRACE_FILE, nullptr, nullptr);
    auto* ip = new ComponentTopHost<NET_HOST>(frame.get(), &page, nullptr);
    ASSERT_NE(ip->GetDisabledPanel(), nullptr);
    EXPECT_EQ(ip->GetDisabledPanel()->GetFirstLine(), "IP Hosts is currently disabled.");
    EXPECT_EQ(ip->GetDisabledPanel()->GetOptionPage(), "Analysis Modules");
    EXPECT_EQ(ip->GetPie(), nullptr);
    wxMenu menu;
    ip->AppendMenuItems(&menu);
    ASSERT_NE(menu.FindItem(ID_TOPHOST_TOGGLE), nullptr);
    EXPECT_FALSE(menu.FindItem(ID_TOPHOST_TOGGLE)->IsEnabled());
    // The MAC hosts' module is on: its pie (empty without an engine).
    auto* mac = new ComponentTopHost<PHY_HOST>(frame.get(), &page, nullptr);
    EXPECT_EQ(mac->GetDisabledPanel(), nullptr);
    EXPECT_NE(mac->GetPie(), nullptr);
    UpdateEvent tick(0);
    mac->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ(mac->GetPieModel()->GetCount(), 0) << "no engine: no hosts, no crash";
}

// A component added in a new bottom row of the real page could not be wheeled
// into view: the wheel stopped as soon as a chart came under the pointer, since
// the chart took the turns it had no use for.
TEST_F(OverviewPage, TheWheelScrollsANewBottomRowIntoView) {
    // A tooltip popping up under the resting pointer would take the turns.
    wxToolTip::Enable(false);
    for (ComponentType type : {COMPONENT_GRAPH, COMPONENT_TOP_IP_HOSTS, COMPONENT_LAYERED_SUMMARY}) {
        ASSERT_TRUE(overview->AddComponent(type, overview->GetFrames().size(), 0)) << type;
        guitest::Settle();
        CollapsePanel* added = overview->GetFrames().back().front();
        // From the top of the page, with the pointer over the left column, where
        // the top hosts' pie comes to rest under it.
        overview->Scroll(0, 0);
        guitest::Settle();
        wxUIActionSimulator mouse;
        guitest::MovePointer(mouse, overview->GetScreenPosition() + wxPoint(100, 12));
        ASSERT_TRUE(TurnWheel(40));
        // The wheel scrolls up and down: the frame's rows must be in view (a row
        // wider than the window scrolls sideways, which the wheel does not do).
        const int shown = overview->GetClientSize().y;
        const wxRect rect(overview->ScreenToClient(added->GetScreenPosition()), added->GetSize());
        EXPECT_TRUE(rect.y >= 0 && rect.GetBottom() < shown)
            << type << ": frame " << rect.y << "+" << rect.height << " in client " << shown << ", virtual "
            << overview->GetVirtualSize().y;
    }
    wxToolTip::Enable(true);
    guitest::SaveScreenshot(frame.get(), "overview_page_wheeled_to_the_bottom");
}

// The same with the pointer resting on the top hosts shown as a list longer than
// its frame: the list is a native view with a scroller of its own, which took every
// turn, also those it could not use at its ends, and each tick rebuilt its rows and
// sent it back to its top, so the page never moved.
TEST_F(OverviewPage, TheWheelScrollsPastATopHostList) {
    // Twelve MAC hosts of a local experimental EtherType: ten rows, more than the
    // list's frame shows.
    Close();
    const std::string path = guitest::TestHome() + "many-hosts.pcap";
    {
        std::ofstream out(path, std::ios::binary);
        const uint32_t header[6] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        for (uint32_t i = 0; i < 12; ++i) {
            const uint32_t record[4] = {1700000000, 1000 * i, 60 + i, 60 + i};
            out.write(reinterpret_cast<const char*>(record), sizeof record);
            unsigned char bytes[72] = {0x02, 0, 0, 0, 0, 0xff, 0x02, 0, 0, 0, 0, static_cast<unsigned char>(i + 1),
                                       0x88, 0xb5};
            out.write(reinterpret_cast<const char*>(bytes), 60 + i);
        }
    }
    file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    context = std::make_unique<TracePageContext>(path, PAGE_TRACE_FILE, file->GetVaEngine(),
                                                 file->GetDissectEngine());
    context->SetTraceFileObj(file);
    ASSERT_NO_FATAL_FAILURE(Open());

    wxToolTip::Enable(false);
    auto* mac = Component<ComponentTopHost<PHY_HOST>>(1, 0);
    ASSERT_NE(mac, nullptr);
    FrameMenu(overview->GetFrames()[1][0], ID_TOPHOST_TOGGLE);
    ASSERT_TRUE(mac->IsListShown());
    ASSERT_TRUE(overview->AddComponent(COMPONENT_LAYERED_SUMMARY, overview->GetFrames().size(), 0));
    guitest::Settle();
    ASSERT_EQ(mac->GetGrid()->GetModel()->GetCount(), 10u);
    CollapsePanel* added = overview->GetFrames().back().front();
    ASSERT_GT(overview->GetVirtualSize().y, overview->GetClientSize().y) << "the page must scroll";
    overview->Scroll(0, 0);
    guitest::Settle();
    // The pointer rests on the list.
    ASSERT_TRUE(mac->GetGrid()->GetItemRect(mac->GetGrid()->GetModel()->GetItem(9)).IsEmpty())
        << "the list's last row starts out of view";
    const wxRect list = mac->GetGrid()->GetScreenRect();
    wxUIActionSimulator mouse;
    guitest::MovePointer(mouse, wxPoint(list.x + 100, list.y + list.height / 2));
    for (int notch = 0; notch < 40; ++notch) {
        ASSERT_TRUE(TurnWheel(1));
        context->Refresh(false);  // a tick of the page between turns
        guitest::Settle();
    }
    TopHostGrid<PHY_HOST>* grid = mac->GetGrid();
    EXPECT_FALSE(grid->GetItemRect(grid->GetModel()->GetItem(9)).IsEmpty()) << "the list used its turns first";
    const wxRect shown(overview->GetClientSize());
    const wxRect rect(overview->ScreenToClient(added->GetScreenPosition()), added->GetSize());
    EXPECT_TRUE(shown.Contains(rect)) << "frame " << rect.y << "+" << rect.height << " in client " << shown.height
                                      << ", virtual " << overview->GetVirtualSize().y;
    wxToolTip::Enable(true);
    guitest::SaveScreenshot(frame.get(), "overview_page_wheeled_past_a_host_list");
}

}  // namespace
