#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/bookctrl.h>
#include <wx/treebook.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/base/ActionDialog.h"
#include "gui/base/ActionPickerDlg.h"
#include "gui/base/CapturePageContext.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/Navigatable.h"
#include "gui/base/PacketColumn.h"
#include "gui/base/ViewRegistry.h"
#include "gui/events/AdvEventDlg.h"
#include "gui/events/EventFrame.h"
#include "gui/events/PktEventDlg.h"
#include "gui/events/StatEventDlg.h"
#include "gui/events/StatisticDlg.h"
#include "gui/filters/FilterEditDlg.h"
#include "gui/filters/FilterFrame.h"
#include "gui/filters/FilterPickerDlg.h"
#include "gui/filters/FilterRuleAddressDlg.h"
#include "gui/filters/FilterRuleErrorDlg.h"
#include "gui/filters/FilterRuleLengthDlg.h"
#include "gui/filters/FilterRulePatternDlg.h"
#include "gui/filters/FilterRulePortDlg.h"
#include "gui/filters/FilterRuleProtoDlg.h"
#include "gui/filters/FilterRuleValueDlg.h"
#include "gui/filters/ProtoReferenceDlg.h"
#include "gui/hosts/AppEditDlg.h"
#include "gui/kit/Notebook.h"
#include "gui/options/NameItemEditDlg.h"
#include "gui/options/NameTableFrame.h"
#include "gui/options/OptionsDlg.h"
#include "gui/options/ProtocolFrame.h"
#include "gui/overview/AddComponentDlg.h"
#include "gui/overview/GraphEditDlg.h"
#include "gui/overview/GraphFrame.h"
#include "gui/packet/PacketFindDlg.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/shell/AboutDialog.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/CaptureOptionDlg.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/IProtoConfig.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/IStatEventConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticEvent.h"
#include "tests/gui/support/TracePageFixture.h"

// Every dialog, frame and view of the program at its default size, as a person
// at the default font sees it: nothing outside its parent, nothing lying on a
// sibling, no column narrower than its title and no label narrower than its text.
// The screenshots (layout_<name>.png) are kept for a person to look at.
namespace {

class WindowLayoutTest : public guitest::TracePageFixture {
protected:
    void SetUp() override {
        StartRoot();
        LoadPage("http.pcap");
    }
};

// One window of the table: how it is made over its parent, and what is done to it
// once it is shown (a choice a person makes first), or nothing.
struct LayoutCase {
    const char* name;
    std::function<wxTopLevelWindow*(wxWindow* parent)> make;
    std::function<void(wxTopLevelWindow&)> then;
};

void LayoutLookAtTopLevel(wxTopLevelWindow* window, const LayoutCase& row) {
    ASSERT_NE(window, nullptr);
    window->Show();
    guitest::WaitUntilPlaced(window);
    guitest::Pump(150);
    if (row.then) {
        row.then(*window);
        guitest::Pump(150);
    }
    guitest::ExpectLayoutWhole(window, row.name);
    window->Destroy();
    guitest::Pump(30);
}

}  // namespace

TEST_F(WindowLayoutTest, EveryDialogAndFrameIsWholeAtItsDefaultSize) {
    OpenFrame(wxSize(1024, 700), "owner");
    static NameTableLocal names;
    static PacketFindOptions find;
    static ApplicationConfig application;
    static GraphSetting graph;
    IRegisterMgr* registry = engine->GetRegisterMgr();
    PageContext* context = page.get();
    auto action = [](bool assignTo) {
        return [assignTo](wxWindow* parent) -> wxTopLevelWindow* {
            return new ActionDialog(parent, "Create Action", nullptr, assignTo);
        };
    };
    auto toEmail = [](wxTopLevelWindow& window) {
        // As the choice does: the e-mail panel replaces the sound panel.
        static_cast<ActionDialog&>(window).SelectPanel(ACTION_EMAIL);
    };
    const LayoutCase table[] = {
        {"create_action", action(false), {}},
        {"create_action_email", action(false), toEmail},
        {"create_action_assign_to", action(true), {}},
        {"create_action_assign_to_email", action(true), toEmail},
        {"action_picker", [](wxWindow* p) { return new ActionPickerDlg(p, wxID_ANY); }, {}},
        {"advanced_event", [](wxWindow* p) { return new AdvEventDlg(p, "Edit Advanced Event", nullptr, {}); }, {}},
        {"packet_event", [](wxWindow* p) { return new PktEventDlg(p, "Create Packet Event", nullptr); }, {}},
        {"statistic_event",
         [registry](wxWindow* p) {
             return new StatEventDlg(p, "Create Statistic Event", nullptr, [registry] { return registry; });
         },
         {}},
        {"statistic_picker",
         [registry](wxWindow* p) { return new StatisticDlg(p, "Pick a Statistic", registry, nullptr); }, {}},
        {"event_manager", [](wxWindow* p) { return new EventFrame(p, "Event Manager"); }, {}},
        {"filter_add",
         [](wxWindow* p) { return new FilterEditDlg(p, nullptr, wxID_ANY, "Add Filter", false, false); }, {}},
        {"filter_picker", [](wxWindow* p) { return new FilterPickerDlg(p); }, {}},
        {"filter_manager", [](wxWindow* p) { return new FilterFrame(p, "Filter Manager"); }, {}},
        {"rule_address", [](wxWindow* p) { return new FilterRuleAddressDlg(p, nullptr); }, {}},
        {"rule_error", [](wxWindow* p) { return new FilterRuleErrorDlg(p, nullptr); }, {}},
        {"rule_length", [](wxWindow* p) { return new FilterRuleLengthDlg(p, nullptr); }, {}},
        {"rule_pattern", [](wxWindow* p) { return new FilterRulePatternDlg(p, nullptr); }, {}},
        {"rule_port", [](wxWindow* p) { return new FilterRulePortDlg(p, nullptr); }, {}},
        {"rule_protocol", [](wxWindow* p) { return new FilterRuleProtoDlg(p, nullptr); }, {}},
        {"rule_value", [](wxWindow* p) { return new FilterRuleValueDlg(p, nullptr); }, {}},
        {"protocol_reference", [](wxWindow* p) { return new ProtoReferenceDlg(p, "Protocol Reference", 1); }, {}},
        {"application_edit",
         [](wxWindow* p) { return new AppEditDlg(p, "Edit Application Protocol", application, false); }, {}},
        {"name_add",
         [](wxWindow* p) { return new NameItemEditDlg(p, "Add", nullptr, ENTRY_NAME_IP, false, names); }, {}},
        {"name_table", [](wxWindow* p) { return new NameTableFrame(p, "Name Table"); }, {}},
        {"protocol_manager", [](wxWindow* p) { return new ProtocolFrame(p, "Protocol Manager"); }, {}},
        {"add_component",
         [](wxWindow* p) {
             return new AddComponentDlg(p, {{COMPONENT_TOP_IP_HOSTS, "Top IP Hosts"}}, {1, 2});
         },
         {}},
        {"graph_edit", [registry](wxWindow* p) { return new GraphEditDlg(p, "Add Graph", registry, graph); }, {}},
        {"graph_manager", [](wxWindow* p) { return new GraphFrame(p, "Graph Manager"); }, {}},
        {"graph_picker", [context](wxWindow* p) { return new GraphPickerDlg(p, "Select a Graph", context); }, {}},
        {"packet_find", [](wxWindow* p) { return new PacketFindDlg(p, "Find", &find); }, {}},
        {"about", [](wxWindow* p) { return new AboutDialog(p, "About Tarvine"); }, {}},
        {"adapter", [](wxWindow* p) { return new AdapterDlg(p, {}, "Open Adapter", "", true); }, {}},
        {"capture_options", [](wxWindow* p) { return new CaptureOptionDlg(p, "Capture Options"); }, {}},
    };
    for (const LayoutCase& row : table) {
        SCOPED_TRACE(row.name);
        LayoutLookAtTopLevel(row.make(frame->get()), row);
    }
}

// The columns that used to cut their titles or cells at the default size (the
// last one of a manager while its first had hundreds of pixels of blank) show
// them whole, over a running monitor's statistics and the rows a user has.
TEST_F(WindowLayoutTest, ManagerColumnsShowTheirTitlesAndCellsWhole) {
    OpenFrame(wxSize(1024, 700), "owner");
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(monitor->Start(AdapterDlg::LoopbackAdapter(), true)) << "the monitor does not start on loopback";
    IConfigManager* config = IModuleRoot::GetConfigManager();
    const std::vector<PersistentID> statistics = {
        {L"phy.general", 1}, {L"phy.general", 2}, {L"net.general", 1}, {L"net.advanced", 1}, {L"phy.errors", 1}};
    static GraphSetting graph;
    graph.graphName = L"Uplink utilization";
    graph.statistics = statistics;
    graph.durationValue = 8;
    graph.durationUnit = DURATION_HOURS;
    ASSERT_TRUE(config->GetGraphConfig()->AddGraph(graph));
    StatisticEvent busy;
    busy.name = L"Busy uplink";
    busy.statPid = {L"phy.general", 2};
    busy.threshold = 80;
    busy.duration = 30;
    ASSERT_TRUE(config->GetStatEventConfig()->AddEvent(busy));
    auto toTab = [](int page) {
        return [page](wxTopLevelWindow& window) {
            static_cast<EventFrame&>(window).GetNotebook()->SetSelection(page);
        };
    };
    IRegisterMgr* registry = monitor->GetVaEngine() != nullptr ? monitor->GetVaEngine()->GetRegisterMgr() : nullptr;
    const LayoutCase table[] = {
        {"cells_graph_manager", [](wxWindow* p) { return new GraphFrame(p, "Graph Manager"); }, {}},
        {"cells_protocol_manager", [](wxWindow* p) { return new ProtocolFrame(p, "Protocol Manager"); }, {}},
        {"cells_event_manager_statistic", [](wxWindow* p) { return new EventFrame(p, "Event Manager"); },
         toTab(EventFrame::PAGE_STATISTIC)},
        {"cells_event_manager_advanced", [](wxWindow* p) { return new EventFrame(p, "Event Manager"); },
         toTab(EventFrame::PAGE_ADVANCED)},
        {"cells_graph_edit",
         [registry](wxWindow* p) { return new GraphEditDlg(p, "Edit Graph", registry, graph); },
         [](wxTopLevelWindow& window) {
             if (auto* book = guitest::FindChild<wxBookCtrlBase>(&window)) {
                 book->SetSelection(book->GetPageCount() - 1);
             }
         }},
    };
    for (const LayoutCase& row : table) {
        SCOPED_TRACE(row.name);
        wxTopLevelWindow* window = row.make(frame->get());
        window->Show();
        guitest::WaitUntilPlaced(window);
        guitest::Pump(150);
        if (row.then) {
            row.then(*window);
        }
        guitest::Pump(300);
        guitest::ExpectLayoutWhole(window, row.name);
        for (const std::string& cut : guitest::CutCells(window)) {
            ADD_FAILURE() << cut;
        }
        window->Destroy();
        guitest::Pump(30);
    }
    monitor->Stop();
}

TEST_F(WindowLayoutTest, EveryOptionsPageIsWhole) {
    OpenFrame(wxSize(1024, 700), "owner");
    OptionsDlg dialog(frame->get(), wxEmptyString, false);
    dialog.TransferDataToWindow();
    dialog.Show();
    guitest::PumpUntil([&] { return dialog.IsShownOnScreen(); });
    for (size_t index = 0; index < dialog.GetPages().size(); ++index) {
        dialog.GetTreebook()->SetSelection(index);
        guitest::Pump(150);
        guitest::ExpectLayoutWhole(&dialog, "options_" + std::to_string(index));
    }
    dialog.Hide();
}

namespace {

// The shown tab books inside window but the page's own (its views' inner tabs).
void LayoutShownInnerBooks(wxWindow* window, const Notebook* pageBook, std::vector<Notebook*>& books) {
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel()) {
            continue;
        }
        if (auto* book = dynamic_cast<Notebook*>(child); book != nullptr && book != pageBook) {
            books.push_back(book);
        }
        LayoutShownInnerBooks(child, pageBook, books);
    }
}

// Shows each view below nav in turn (every index its level accepts, and the
// levels below each), checking the page each time, and each tab of the view's
// inner tab books. Adds the name of every view shown to walked.
void LayoutWalkViews(Navigatable* nav, wxWindow* page, const Notebook* pageBook, const std::string& path,
                     std::vector<std::string>& walked) {
    for (int index = 0; index < 64; ++index) {
        nav->SelectIndex(index, false);
        if (nav->GetCurrentIndex() != index) {
            return;
        }
        guitest::Pump(150);
        const std::string name = path + "_" + std::to_string(index);
        walked.push_back(name);
        guitest::ExpectLayoutWhole(page, name);
        if (Navigatable* below = nav->GetChild(unsigned(index))) {
            LayoutWalkViews(below, page, pageBook, name, walked);
            continue;
        }
        std::vector<Notebook*> books;
        LayoutShownInnerBooks(page, pageBook, books);
        for (size_t b = 0; b < books.size(); ++b) {
            const int shown = books[b]->GetSelection();
            for (int tab = 0; tab < books[b]->GetPageCount(); ++tab) {
                if (tab == shown) {
                    continue;
                }
                books[b]->SetSelection(tab, false);
                guitest::Pump(150);
                guitest::ExpectLayoutWhole(page, name + "_tab" + std::to_string(b) + "_" + std::to_string(tab));
            }
            books[b]->SetSelection(shown, false);
        }
    }
}

// The views each page holds as the tests below show it: its navigation items and
// every view of the levels below them (the layered view's three layers and their
// items; the monitor page, not monitoring, lists no adapter's items yet).
constexpr size_t kTracePageViews = 22;
constexpr size_t kMonitorPageViews = 15;
constexpr size_t kCapturePageViews = 2;

// Walks every view of a page and checks the walk reached them all: each of the
// page kind's navigation items, and as many views in all as the page is known to
// hold (its navigation items and every level below them). A navigation that stops
// early would otherwise leave views unchecked and the test green.
void LayoutWalkPage(Navigatable* nav, wxWindow* page, const Notebook* pageBook, const std::string& path,
                    PageType kind, size_t knownViews) {
    std::vector<std::string> walked;
    LayoutWalkViews(nav, page, pageBook, path, walked);
    size_t topLevel = 0;
    for (const std::string& name : walked) {
        topLevel += name.find('_', path.size() + 1) == std::string::npos;
    }
    EXPECT_EQ(topLevel, PageNavigationItems(kind).size()) << path;
    std::string all;
    for (const std::string& name : walked) {
        all += " " + name;
    }
    EXPECT_EQ(walked.size(), knownViews) << path << " walked:" << all;
}

}  // namespace

TEST_F(WindowLayoutTest, EveryViewOfATracePageIsWhole) {
    // The page as it fills the main window at its default size.
    TraceFilePanel* panel = OpenPagePanel(wxSize(1270, 720), "trace page");
    guitest::Pump(300);
    LayoutWalkPage(panel, frame->get(), panel->GetNotebook(), "trace_page", PAGE_TRACE_FILE, kTracePageViews);
}

// The monitor and capture pages before monitoring starts (no engine): every view
// shows its empty or disabled state whole.
TEST_F(WindowLayoutTest, EveryViewOfTheMonitorAndCapturePagesIsWhole) {
    OpenFrame(wxSize(1270, 720), "live pages");
    {
        MonitorPageContext context("::monitor", PAGE_MONITOR, nullptr, nullptr);
        auto* panel = new MonitorPanel(frame->get(), &context);
        context.SetNavigatable(panel);
        Fill(panel);
        guitest::Pump(300);
        LayoutWalkPage(panel, frame->get(), panel->GetNotebook(), "monitor_page", PAGE_MONITOR, kMonitorPageViews);
        panel->Destroy();
        guitest::Pump(50);
    }
    {
        CapturePageContext context("::capture", PAGE_CAPTURE, nullptr, nullptr);
        auto* panel = new CapturePanel(frame->get(), &context);
        context.SetNavigatable(panel);
        Fill(panel);
        guitest::Pump(300);
        LayoutWalkPage(panel, frame->get(), panel->GetNotebook(), "capture_page", PAGE_CAPTURE, kCapturePageViews);
        panel->Destroy();
        guitest::Pump(50);
    }
}

namespace {

// Shows each view below nav in turn, as LayoutWalkViews does, and adds the cut
// cells of each (CutCells over page) to cuts, under the view's name.
void LayoutWalkCutCells(Navigatable* nav, wxWindow* page, PageContext* context, const std::string& path,
                        std::vector<std::string>& cuts) {
    for (int index = 0; index < 64; ++index) {
        nav->SelectIndex(index, false);
        if (nav->GetCurrentIndex() != index) {
            return;
        }
        const std::string name = path + "_" + std::to_string(index);
        if (Navigatable* below = nav->GetChild(unsigned(index))) {
            LayoutWalkCutCells(below, page, context, name, cuts);
            continue;
        }
        // The rows as a refresh brings them, and the columns fitted to them.
        guitest::Pump(300);
        context->Refresh(true);
        guitest::Pump(500);
        guitest::SaveScreenshot(page, wxString::FromUTF8("cells1280_" + name));
        for (const std::string& cut : guitest::CutCells(page)) {
            cuts.push_back(name + ": " + cut);
        }
    }
}

}  // namespace

// A page as a maximised main window holds it on a 1280x800 screen: no list cuts a
// cell or pushes a column past its right edge while a neighbour has room to give
// (the packet list's times, the visited pages' URL, the flows' description).
TEST_F(WindowLayoutTest, ListsShowTheirCellsWholeOnASmallScreen) {
    // The mixed capture's hosts, vendors' MAC addresses and named flows too.
    ClosePage();
    LoadPage("mixed.pcap");
    TraceFilePanel* panel = OpenPagePanel(wxSize(1280, 650), "trace page at 1280x800");
    guitest::Pump(300);
    std::vector<std::string> walked;
    LayoutWalkCutCells(panel, frame->get(), page.get(), "trace_page", walked);
    // The packet list's summary takes what its other columns leave and may cut a
    // long summary: that is its part. Its other columns are checked.
    std::string summaryCuts;
    if (auto* packets = guitest::FindChild<PacketListCtrl>(frame->get())) {
        const int summary = packets->ColumnOfCode(PacketColumn::kSummaryCode);
        summaryCuts = "\"" + packets->GetName().utf8_string() + "\" column " + std::to_string(summary) + " cuts ";
    }
    // A data view places its columns itself, from its own fit (DataViewCtrlEx's
    // tests hold that); here its cells count, and every column of the lists.
    std::vector<std::string> cuts;
    for (const std::string& cut : walked) {
        const bool summary = !summaryCuts.empty() && cut.find(summaryCuts) != std::string::npos;
        if (!summary && cut.find("past the view's width") == std::string::npos) {
            cuts.push_back(cut);
        }
    }
    // The filter picker over the page, with the filters a new user has.
    auto* picker = new FilterPickerDlg(frame->get());
    picker->Show();
    guitest::PumpUntil([&] { return picker->IsShownOnScreen(); });
    guitest::Pump(300);
    guitest::SaveScreenshot(picker, "cells1280_filter_picker");
    for (const std::string& cut : guitest::CutCells(picker)) {
        cuts.push_back("filter picker: " + cut);
    }
    picker->Destroy();
    guitest::Pump(30);
    for (const std::string& cut : cuts) {
        ADD_FAILURE() << cut;
    }
}

// Dialogs built while their parent had one size and shown after the window
// manager gave it another (a main window maximised at start): each opens centred
// on its parent as it is then, and whole.
TEST_F(WindowLayoutTest, DialogsOpenCentredOnTheirParentAsItIsWhenShown) {
    OpenFrame(wxSize(640, 480), "owner");
    const LayoutCase table[] = {
        {"add_component",
         [](wxWindow* p) {
             return new AddComponentDlg(p, {{COMPONENT_TOP_IP_HOSTS, "Top IP Hosts"}}, {1, 2});
         },
         {}},
        {"rule_port", [](wxWindow* p) { return new FilterRulePortDlg(p, nullptr); }, {}},
        {"rule_pattern", [](wxWindow* p) { return new FilterRulePatternDlg(p, nullptr); }, {}},
        {"filter_picker", [](wxWindow* p) { return new FilterPickerDlg(p); }, {}},
    };
    wxFrame* owner = frame->get();
    const wxRect small(40, 40, 640, 480);
    const wxRect large(wxPoint(0, 0), wxGetDisplaySize());
    for (const LayoutCase& row : table) {
        SCOPED_TRACE(row.name);
        owner->SetSize(small);
        guitest::PumpUntil([&] { return owner->GetSize() == small.GetSize(); });
        guitest::Pump(100);
        wxTopLevelWindow* window = row.make(owner);
        owner->SetSize(large);
        guitest::PumpUntil([&] { return owner->GetSize() == large.GetSize(); });
        guitest::Pump(100);
        window->Show();
        guitest::PumpUntil([&] { return window->IsShownOnScreen(); });
        guitest::Pump(300);
        const wxRect parent = owner->GetScreenRect();
        const wxRect own = window->GetScreenRect();
        const wxPoint off = (own.GetPosition() + own.GetSize() / 2) - (parent.GetPosition() + parent.GetSize() / 2);
        EXPECT_LE(std::abs(off.x), 40) << "not centred on its parent: " << own.x << "," << own.y;
        EXPECT_LE(std::abs(off.y), 40) << "not centred on its parent: " << own.x << "," << own.y;
        guitest::ExpectLayoutWhole(window, "centred_" + std::string(row.name));
        window->Destroy();
        guitest::Pump(30);
    }
}
