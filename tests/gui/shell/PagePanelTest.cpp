#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/listbox.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/base/CapturePageContext.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/PlaceholderView.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/kit/CategoryCtrl.h"
#include "gui/kit/CustomTab.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/TabContainer.h"
#include "gui/overview/OverviewPanel.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/CaptureStatusPnl.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/FilterData.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using Path = Navigator::Path;

// A page of each kind on a shown frame, its views the stand-ins of the views to
// come. The context outlives the frame, as TarvineRoot's contexts outlive their
// notebook pages.
template <class Context, class Panel>
struct Page {
    explicit Page(const wxString& name, PageType type) : context(name, type, nullptr, nullptr) {
        panel = new Panel(frame.get(), &context);
        context.SetNavigatable(panel);
        frame->Layout();
        guitest::Settle();
    }
    Notebook* Book() const { return panel->GetNotebook(); }
    PlaceholderView* View(int index) const { return dynamic_cast<PlaceholderView*>(Book()->GetPage(index)); }
    PlaceholderView* View(const wxString& title) const { return View(panel->FindIndex(title)); }
    // A stand-in view of the test's own as a further tab: what the page's ticks
    // and resets reach does not depend on which real views the folders built.
    PlaceholderView* AddProbe(const wxString& title) {
        auto* probe = new PlaceholderView(Book(), &context, title);
        Book()->AddPage(probe, title);
        return probe;
    }
    std::vector<wxString> Titles() const {
        std::vector<wxString> titles;
        for (int i = 0; i < Book()->GetPageCount(); ++i) {
            titles.push_back(Book()->GetPageText(i));
        }
        return titles;
    }

    Context context;
    guitest::TestFrame frame{wxSize(900, 560), "page"};
    Panel* panel = nullptr;
};

struct MonitorPage : Page<MonitorPageContext, MonitorPanel> {
    MonitorPage() : Page("::monitor", PAGE_MONITOR) {}
    LayeredPanel* Layered() const { return dynamic_cast<LayeredPanel*>(Book()->GetPage(1)); }
    wxWindow* MacHosts() const { return Layered()->GetTree(LayeredPanel::LAYER_PHYSICAL)->GetItemPage(1); }
    wxWindow* IpHosts() const { return Layered()->GetTree(LayeredPanel::LAYER_NET)->GetItemPage(1); }
};

}  // namespace

TEST(PagePanels, BuildTheirViewsInOrder) {
    MonitorPage monitor;
    Page<TracePageContext, TraceFilePanel> trace("/tmp/a.pcap", PAGE_TRACE_FILE);
    Page<CapturePageContext, CapturePanel> capture("::capture", PAGE_CAPTURE);

    using Titles = std::vector<wxString>;
    EXPECT_EQ(monitor.Titles(), (Titles{"Overview", "Layered View", "Events", "Matrix Map", "Graphs"}));
    EXPECT_EQ(trace.Titles(), (Titles{"Overview", "Layered View", "Packets", "Events", "Matrix Map", "Graphs"}));
    EXPECT_EQ(capture.Titles(), (Titles{"Capture Status", "Packets"}));

    // Names find the pages; "Events" moves behind the trace file's "Packets".
    EXPECT_EQ(monitor.panel->FindIndex("Events"), 2);
    EXPECT_EQ(trace.panel->FindIndex("Events"), 3);
    EXPECT_EQ(monitor.panel->FindIndex("Packets"), -1);
    EXPECT_EQ(capture.panel->FindIndex("Layered View"), -1);

    // Every tab holds a window; a stand-in shows its tab's title. Only the layered
    // view has navigation of its own. The views the folders built are checked in
    // their own tests; here only the two the page depends on.
    for (auto* book : {monitor.Book(), trace.Book()}) {
        auto* panel = book == monitor.Book() ? static_cast<Navigatable*>(monitor.panel)
                                             : static_cast<Navigatable*>(trace.panel);
        for (int i = 0; i < book->GetPageCount(); ++i) {
            ASSERT_NE(book->GetPage(i), nullptr) << book->GetPageText(i);
            if (auto* layered = dynamic_cast<LayeredPanel*>(book->GetPage(i))) {
                EXPECT_EQ(book->GetPageText(i), "Layered View");
                EXPECT_EQ(panel->GetChild(i), static_cast<Navigatable*>(layered));
                continue;
            }
            if (auto* standIn = dynamic_cast<PlaceholderView*>(book->GetPage(i))) {
                EXPECT_EQ(standIn->GetTitle(), book->GetPageText(i));
            }
            EXPECT_EQ(panel->GetChild(i), nullptr) << book->GetPageText(i);
        }
    }
    EXPECT_NE(dynamic_cast<PacketPanel*>(trace.Book()->GetPage(trace.panel->FindIndex("Packets"))), nullptr);
    EXPECT_NE(dynamic_cast<MonitorOverviewPnl*>(monitor.Book()->GetPage(0)), nullptr);
    EXPECT_EQ(capture.panel->GetChild(0), nullptr);

    // The opening page is shown and is the first recorded position; the capture
    // panel selects nothing itself and still starts on its first page. A trace
    // page opens on its overview (on its packet list while an overview is not
    // built, never on a stand-in).
    for (Navigator* nav : {static_cast<Navigator*>(monitor.panel), static_cast<Navigator*>(capture.panel)}) {
        EXPECT_EQ(nav->GetCurrent(), (Path{0}));
        EXPECT_TRUE(nav->GetBackList().empty());
    }
    EXPECT_EQ(trace.panel->GetCurrent(), (Path{0}));
    EXPECT_TRUE(trace.panel->GetBackList().empty());
    EXPECT_EQ(trace.Book()->GetSelection(), 0);
    EXPECT_TRUE(trace.Book()->GetPage(0)->IsShownOnScreen());
    // The capture page's first view is the capture status view.
    ASSERT_NE(dynamic_cast<CaptureStatusPnl*>(capture.Book()->GetPage(0)), nullptr);
    EXPECT_TRUE(capture.Book()->GetPage(0)->IsShownOnScreen());

    // The main frame tells the panels apart by their class information.
    EXPECT_TRUE(monitor.panel->IsKindOf(wxCLASSINFO(MonitorPanel)));
    EXPECT_FALSE(monitor.panel->IsKindOf(wxCLASSINFO(CapturePanel)));
    EXPECT_TRUE(capture.panel->IsKindOf(wxCLASSINFO(CapturePanel)));
    EXPECT_TRUE(trace.panel->IsKindOf(wxCLASSINFO(TraceFilePanel)));
    EXPECT_EQ(monitor.Book()->GetNotebookStyle(), NB_TABS_LEFT | NB_GRADIENT | NB_NO_DRAG | NB_ICONS_ONLY);
}

TEST(PagePanels, TabClicksAreRecordedAndNavigationIsNot) {
    MonitorPage page;
    auto tab = [&](int index) { return page.Book()->GetTabContainer()->GetTabAt(index); };

    guitest::Click(tab(2));
    ASSERT_TRUE(guitest::PumpUntil([&] { return page.Book()->GetSelection() == 2; }));
    guitest::Click(tab(4));
    ASSERT_TRUE(guitest::PumpUntil([&] { return page.Book()->GetSelection() == 4; }));
    guitest::Click(tab(4));  // the tab already shown
    guitest::Settle();
    EXPECT_EQ(page.panel->GetBackList(), (std::deque<Path>{{0}, {2}}));
    EXPECT_EQ(page.panel->GetCurrent(), (Path{4}));

    // Back, then a jump: the jump records exactly one entry and empties forward.
    page.panel->GoBackward();
    EXPECT_EQ(page.Book()->GetSelection(), 2);
    EXPECT_EQ(page.panel->GetForwardList(), (std::deque<Path>{{4}}));
    page.context.JumpToHost(Address(Address::MAC, "\x00\x11\x22\x33\x44\x55"));
    EXPECT_EQ(page.panel->GetCurrent(), (Path{1, 2, 1})) << "MAC Hosts in Physical in Layered View";
    EXPECT_EQ(page.panel->GetBackList(), (std::deque<Path>{{0}, {2}}));
    EXPECT_TRUE(page.panel->GetForwardList().empty());

    // The user's choice inside the layered view is a move of the page.
    page.Layered()->GetCategoryCtrl()->SetSelection(1, true);
    EXPECT_EQ(page.panel->GetCurrent(), (Path{0, 1, 1})) << "the overview of Net/Transport";
    EXPECT_EQ(page.panel->GetBackList().back(), (Path{1, 2, 1}));
    wxWindow* netOverview = page.Layered()->GetTree(LayeredPanel::LAYER_NET)->GetItemPage(0);

    // Back and forward come to the same places and leave the lists as they were.
    const auto back = page.panel->GetBackList();
    page.panel->GoBackward();
    EXPECT_TRUE(page.MacHosts()->IsShownOnScreen());
    page.panel->GoForward();
    EXPECT_TRUE(netOverview->IsShownOnScreen());
    EXPECT_EQ(page.panel->GetBackList(), back);
    EXPECT_TRUE(page.panel->GetForwardList().empty());
    EXPECT_EQ(page.panel->GetCurrent(), (Path{0, 1, 1}));
}

TEST(PageContext, TicksReachOnlyTheViewsOnScreen) {
    MonitorPage page;
    PlaceholderView* shown = page.AddProbe("probe A");
    PlaceholderView* hidden = page.AddProbe("probe B");
    PlaceholderView* inner = hidden->AddView("inner B");
    const std::vector<PlaceholderView*> views{shown, hidden, inner};
    page.Book()->SetSelection(page.panel->FindIndex("probe A"));
    page.context.StartTimer(50);
    ASSERT_TRUE(guitest::PumpUntil([&] { return shown->GetRefreshCount() >= 3; }));
    EXPECT_EQ(hidden->GetRefreshCount(), 0) << "a view on a tab not shown gets no tick";
    EXPECT_EQ(inner->GetRefreshCount(), 0) << "nor one inside a view not shown";

    // It catches up at the first tick after it is shown.
    page.Book()->SetSelection(page.panel->FindIndex("probe B"));
    ASSERT_TRUE(guitest::PumpUntil([&] { return inner->GetRefreshCount() >= 1; }));
    EXPECT_GE(hidden->GetRefreshCount(), 1);
    EXPECT_TRUE(page.context.IsTimerRunning());

    // A final update reaches every view once, forced; then no more ticks.
    std::vector<int> before;
    for (PlaceholderView* view : views) {
        before.push_back(view->GetRefreshCount());
    }
    page.context.StopTimer(true);
    guitest::Settle();
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->GetRefreshCount(), before[i] + 1) << views[i]->GetTitle();
    }
    EXPECT_FALSE(page.context.IsTimerRunning());
    page.context.StopTimer(false);
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->GetRefreshCount(), before[i] + 1) << "stopped without an event";
    }
}

TEST(PageContext, ResetAndForcedRefreshReachEveryView) {
    MonitorPage page;
    PlaceholderView* shown = page.AddProbe("probe A");
    PlaceholderView* hidden = page.AddProbe("probe B");
    PlaceholderView* inner = hidden->AddView("inner B");
    page.Book()->SetSelection(page.panel->FindIndex("probe A"));
    page.context.StartTimer(1000);
    page.context.Refresh(false);
    page.context.Reset();
    EXPECT_FALSE(page.context.IsTimerRunning()) << "the caller restarts it";
    page.context.Refresh(true);
    for (PlaceholderView* view : {shown, hidden, inner}) {
        EXPECT_EQ(view->GetResetCount(), 1) << view->GetTitle();
        EXPECT_EQ(view->GetRefreshCount(), view == shown ? 2 : 1) << view->GetTitle();
    }
}

TEST(PageContext, JumpToHostShowsTheHostList) {
    struct Case {
        const char* what;
        Address address;
        Path path;  // MAC Hosts or IP Hosts, deepest first
    };
    const uint8_t v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const Case cases[] = {
        {"IPv4", Address(Address::IPV4, "\x0a\x00\x00\x07"), {1, 1, 1}},
        {"IPv6", Address(Address::IPV6, v6), {1, 1, 1}},
        {"MAC", Address(Address::MAC, "\x00\x11\x22\x33\x44\x55"), {1, 2, 1}},
    };
    for (const Case& c : cases) {
        MonitorPage page;
        page.context.JumpToHost(c.address);
        EXPECT_EQ(page.panel->GetCurrent(), c.path) << c.what;
        wxWindow* target = c.address.kind == Address::MAC ? page.MacHosts() : page.IpHosts();
        wxWindow* other = c.address.kind == Address::MAC ? page.IpHosts() : page.MacHosts();
        EXPECT_TRUE(target->IsShownOnScreen()) << c.what;
        EXPECT_EQ(page.Layered()->GetShownPage(), target) << c.what;
        EXPECT_FALSE(other->IsShownOnScreen()) << c.what;
        EXPECT_FALSE(page.Book()->GetPage(0)->IsShownOnScreen()) << c.what << ": the overview is no longer shown";
        if (c.address.kind == Address::IPV4) {
            guitest::SaveScreenshot(page.frame.get(), "shell_monitor_page_jump_to_ip_host");
        }
    }
}

TEST(PageContext, NavigateAndUpdateCarriesTheEvent) {
    Page<TracePageContext, TraceFilePanel> page("/tmp/b.pcap", PAGE_TRACE_FILE);
    PlaceholderView* packets = page.AddProbe("probe");
    const int index = page.panel->FindIndex("probe");
    UpdateEvent flow(0);
    flow.SetAction(2, "Flow - 10.0.0.1:80");
    flow.m_packetIndex = 17;
    flow.m_filter = new FilterData;
    page.context.NavigateAndUpdate({"probe"}, flow);
    ASSERT_NE(packets->GetLastEvent(), nullptr);
    EXPECT_EQ(packets->GetLastEvent()->m_action, 2);
    EXPECT_EQ(packets->GetLastEvent()->m_caption, "Flow - 10.0.0.1:80");
    EXPECT_EQ(packets->GetLastEvent()->m_packetIndex, 17);
    ASSERT_NE(packets->GetLastEvent()->m_filter, nullptr);
    EXPECT_NE(packets->GetLastEvent()->m_filter, flow.m_filter) << "the kept copy has its own filter";
    EXPECT_EQ(page.panel->GetCurrent(), (Path{index}));
    EXPECT_FALSE(page.Book()->GetPage(1)->IsShownOnScreen()) << "the layered view is not shown";

    // A context without a navigator (its panel failed) only sends the event.
    page.context.SetNavigatable(nullptr);
    UpdateEvent layer(0);
    layer.m_layer = 1;
    page.context.NavigateAndUpdate({_("Packets")}, layer);
    EXPECT_EQ(page.Book()->GetSelection(), index);
    EXPECT_EQ(packets->GetLastEvent()->m_layer, 1);
    guitest::SaveScreenshot(page.frame.get(), "shell_trace_file_page_packets");
}

TEST(PageContext, DestroyedViewsAreNeverCalledAndLateOnesWait) {
    guitest::TestFrame frame;
    PageContext page("::capture", PAGE_CAPTURE, nullptr, nullptr);
    EXPECT_EQ(page.GetEngine(), nullptr);
    EXPECT_TRUE(page.GetAppRows().empty());
    EXPECT_EQ(page.GetNetHostRanking(), nullptr) << "no engine, no ranking";

    auto* first = new PlaceholderView(frame.get(), &page, "first");
    auto* gone = new PlaceholderView(frame.get(), &page, "gone");
    PlaceholderView* late = nullptr;
    // The first view's handler registers another view: it waits for the next event.
    first->Bind(wxEVT_PAGE_UPDATE, [&](UpdateEvent& event) {
        if (!late) {
            late = new PlaceholderView(frame.get(), &page, "late");
        }
        event.Skip();
    });
    gone->Destroy();
    guitest::Settle();
    page.Refresh(true);  // must not touch the destroyed view (the sanitizer watches)
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(first->GetRefreshCount(), 1);
    EXPECT_EQ(late->GetRefreshCount(), 0);
    EXPECT_EQ(page.GetViewCount(), 2u);
    page.Refresh(true);
    EXPECT_EQ(late->GetRefreshCount(), 1);
}

TEST(UpdateEvent, DefaultsAndCopies) {
    UpdateEvent event(1);
    EXPECT_EQ(event.GetEventType(), wxEVT_PAGE_UPDATE);
    EXPECT_EQ(event.GetId(), 0);
    EXPECT_EQ(event.m_reason, 1);
    EXPECT_EQ(event.m_action, 0);
    EXPECT_EQ(event.m_packetIndex, -1);
    EXPECT_EQ(event.m_layer, -1);
    EXPECT_EQ(event.m_filter, nullptr);
    EXPECT_EQ(event.GetAddress().kind, Address::NONE);
    EXPECT_TRUE(event.GetAddress().bytes == "E");

    std::unique_ptr<wxEvent> plain(event.Clone());
    EXPECT_EQ(static_cast<UpdateEvent*>(plain.get())->m_filter, nullptr) << "null stays null";
    event.m_filter = new FilterData;
    event.m_filter->SetName(L"web");
    event.m_address = Address(Address::IPV4, "\xc0\xa8\x01\x02");
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* update = static_cast<UpdateEvent*>(copy.get());
    EXPECT_EQ(update->GetEventType(), wxEVT_PAGE_UPDATE);
    ASSERT_NE(update->m_filter, nullptr);
    EXPECT_NE(update->m_filter, event.m_filter);
    EXPECT_EQ(update->m_filter->GetName(), L"web");
    EXPECT_TRUE(update->GetAddress() == event.GetAddress());
}
