#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treebook.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "gui/base/ActionDialog.h"
#include "gui/base/ActionPickerDlg.h"
#include "gui/base/BusyDialog.h"
#include "gui/base/CapturePageContext.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/Navigatable.h"
#include "gui/base/PacketColumn.h"
#include "gui/base/ViewRegistry.h"
#include "gui/contributes/spinctld.h"
#include "gui/contributes/tooltips.h"
#include "gui/contributes/treelistctrl.h"
#include "gui/contributes/treelistmainwindow.h"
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
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/NotebookNavDialog.h"
#include "gui/kit/NumberQuestion.h"
#include "gui/kit/ProgressPanel.h"
#include "gui/options/NameItemEditDlg.h"
#include "gui/options/NameTableFrame.h"
#include "gui/options/OptDissectDisplayPnl.h"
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
#include "probecore/include/FilterData.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/IProtoConfig.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/IStatEventConfig.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/RuleData.h"
#include "probecore/include/StatisticEvent.h"
#include "tests/CaptureReference.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/support/ListLook.h"
#include "tests/gui/support/ScreenSize.h"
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

// The walks take minutes together: each group is a suite of its own, so the test
// run spreads them over its displays (one process a suite).
class PageLayoutTest : public WindowLayoutTest {};
class ListLayoutTest : public WindowLayoutTest {};
class DialogPlacementTest : public WindowLayoutTest {};
class DialogFieldsTest : public WindowLayoutTest {};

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
    guitest::Settle();
    if (row.then) {
        row.then(*window);
        guitest::Settle();
    }
    guitest::ExpectLayoutWhole(window, row.name);
    window->Destroy();
    guitest::Settle();
}

// Every dialog and frame of the program, over an engine's registry and a page:
// the action dialog on each of its panels.
// The kit's own question and wait windows, which the program opens from its commands and jobs.
std::vector<LayoutCase> LayoutKitWindows() {
    return {
        {"number_question",
         [](wxWindow* p) {
             return new NumberQuestion(p, "Please input packet number.", "Packet number:", "Go To Packet", 1,
                                       1, 2000000);
         },
         {}},
        {"progress_panel",
         [](wxWindow*) {
             return new ProgressPanel("Loading", "Loading trace file, please wait or press [Cancel].");
         },
         {}},
    };
}

std::vector<LayoutCase> LayoutEveryDialog(IRegisterMgr* registry, PageContext* context) {
    static NameTableLocal names;
    static PacketFindOptions find;
    static ApplicationConfig application;
    static GraphSetting graph;
    auto action = [](bool assignTo) {
        return [assignTo](wxWindow* parent) -> wxTopLevelWindow* {
            return new ActionDialog(parent, "Create Action", nullptr, assignTo);
        };
    };
    auto toEmail = [](wxTopLevelWindow& window) {
        // As the choice does: the e-mail panel replaces the sound panel.
        static_cast<ActionDialog&>(window).SelectPanel(ACTION_EMAIL);
    };
    auto toExecute = [](wxTopLevelWindow& window) { static_cast<ActionDialog&>(window).SelectPanel(ACTION_EXECUTE); };
    return {
        {"create_action", action(false), {}},
        {"create_action_execute", action(false), toExecute},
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
}

TEST_F(WindowLayoutTest, EveryDialogAndFrameIsWholeAtItsDefaultSize) {
    OpenFrame(wxSize(1024, 700), "owner");
    for (const LayoutCase& row : LayoutEveryDialog(engine->GetRegisterMgr(), page.get())) {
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
        guitest::Settle();
        if (row.then) {
            row.then(*window);
        }
        guitest::Settle();
        guitest::ExpectLayoutWhole(window, row.name);
        for (const std::string& cut : guitest::CutCells(window)) {
            ADD_FAILURE() << cut;
        }
        window->Destroy();
        guitest::Settle();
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
        guitest::Settle();
        guitest::ExpectLayoutWhole(&dialog, "options_" + std::to_string(index));
    }
    dialog.Hide();
}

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

// Shows each tab of every tab book shown inside within but the page's own, and of
// the books each tab shows in turn, calling look with the name of each.
void LayoutVisitTabs(wxWindow* within, const Notebook* pageBook, const std::string& name,
                     const std::function<void(const std::string&)>& look) {
    std::vector<Notebook*> books;
    LayoutShownInnerBooks(within, pageBook, books);
    for (size_t b = 0; b < books.size(); ++b) {
        const int shown = books[b]->GetSelection();
        for (int tab = 0; tab < books[b]->GetPageCount(); ++tab) {
            if (tab == shown) {
                continue;
            }
            books[b]->SetSelection(tab, false);
            guitest::Settle();
            const std::string named = name + "_tab" + std::to_string(b) + "_" + std::to_string(tab);
            look(named);
            if (wxWindow* page = books[b]->GetPage(tab)) {
                LayoutVisitTabs(page, pageBook, named, look);
            }
        }
        books[b]->SetSelection(shown, false);
    }
}

// Shows each view below nav and each tab of its inner tab books (those inside
// a tab too), as LayoutWalkViews does, calling look with the name of each.
void LayoutVisitViews(Navigatable* nav, wxWindow* page, const Notebook* pageBook, const std::string& path,
                      const std::function<void(const std::string&)>& look) {
    for (int index = 0; index < 64; ++index) {
        nav->SelectIndex(index, false);
        if (nav->GetCurrentIndex() != index) {
            return;
        }
        guitest::Settle();
        const std::string name = path + "_" + std::to_string(index);
        if (Navigatable* below = nav->GetChild(unsigned(index))) {
            LayoutVisitViews(below, page, pageBook, name, look);
            continue;
        }
        look(name);
        LayoutVisitTabs(page, pageBook, name, look);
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
        guitest::Settle();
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
                guitest::Settle();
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

TEST_F(PageLayoutTest, EveryViewOfATracePageIsWhole) {
    // The page as it fills the main window at its default size.
    TraceFilePanel* panel = OpenPagePanel(wxSize(1270, 720), "trace page");
    guitest::Settle();
    LayoutWalkPage(panel, frame->get(), panel->GetNotebook(), "trace_page", PAGE_TRACE_FILE, kTracePageViews);
}

// The monitor and capture pages before monitoring starts (no engine): every view
// shows its empty or disabled state whole.
TEST_F(PageLayoutTest, EveryViewOfTheMonitorAndCapturePagesIsWhole) {
    OpenFrame(wxSize(1270, 720), "live pages");
    {
        MonitorPageContext context("::monitor", PAGE_MONITOR, nullptr, nullptr);
        auto* panel = new MonitorPanel(frame->get(), &context);
        context.SetNavigatable(panel);
        Fill(panel);
        guitest::Settle();
        LayoutWalkPage(panel, frame->get(), panel->GetNotebook(), "monitor_page", PAGE_MONITOR, kMonitorPageViews);
        panel->Destroy();
        guitest::Settle();
    }
    {
        CapturePageContext context("::capture", PAGE_CAPTURE, nullptr, nullptr);
        auto* panel = new CapturePanel(frame->get(), &context);
        context.SetNavigatable(panel);
        Fill(panel);
        guitest::Settle();
        LayoutWalkPage(panel, frame->get(), panel->GetNotebook(), "capture_page", PAGE_CAPTURE, kCapturePageViews);
        panel->Destroy();
        guitest::Settle();
    }
}

using LayoutBytes = std::vector<uint8_t>;

void LayoutPut16(LayoutBytes& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void LayoutPut32(LayoutBytes& out, uint32_t value) {
    LayoutPut16(out, value >> 16);
    LayoutPut16(out, value & 0xffff);
}

// The ones' complement sum of data (big-endian words) over sum, folded.
uint16_t LayoutChecksum(const uint8_t* data, size_t size, uint32_t sum) {
    for (size_t i = 0; i + 1 < size; i += 2) {
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    }
    if (size % 2 != 0) {
        sum += uint32_t(data[size - 1] << 8);
    }
    while (sum > 0xffff) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return uint16_t(~sum);
}

// One host of the capture written below: its MAC address (a VMware one), IPv4
// address (10.99.7.host) and port.
struct LayoutParty {
    uint8_t host;
    uint16_t port;
};

// An Ethernet frame from one party to the other carrying an IPv4 packet of
// protocol (6 TCP, 17 UDP) with the transport header and payload l4, whose
// checksum (at checksumAt, over the pseudo-header) is filled in.
LayoutBytes LayoutFrame(LayoutParty from, LayoutParty to, uint8_t protocol, LayoutBytes l4, size_t checksumAt) {
    const uint8_t source[4] = {10, 99, 7, from.host};
    const uint8_t destination[4] = {10, 99, 7, to.host};
    uint32_t pseudo = uint32_t(protocol) + uint32_t(l4.size());
    for (size_t i = 0; i < 4; i += 2) {
        pseudo += uint32_t(source[i] << 8 | source[i + 1]) + uint32_t(destination[i] << 8 | destination[i + 1]);
    }
    const uint16_t l4Sum = LayoutChecksum(l4.data(), l4.size(), pseudo);
    l4[checksumAt] = uint8_t(l4Sum >> 8);
    l4[checksumAt + 1] = uint8_t(l4Sum);
    LayoutBytes frame = {0x00, 0x50, 0x56, 0x64, 0x07, to.host, 0x00, 0x50, 0x56, 0x64, 0x07, from.host, 0x08, 0x00};
    LayoutBytes ip = {0x45, 0, 0, 0, 0, 1, 0x40, 0, 64, protocol, 0, 0};
    ip[2] = uint8_t((20 + l4.size()) >> 8);
    ip[3] = uint8_t(20 + l4.size());
    ip.insert(ip.end(), std::begin(source), std::end(source));
    ip.insert(ip.end(), std::begin(destination), std::end(destination));
    const uint16_t ipSum = LayoutChecksum(ip.data(), ip.size(), 0);
    ip[10] = uint8_t(ipSum >> 8);
    ip[11] = uint8_t(ipSum);
    frame.insert(frame.end(), ip.begin(), ip.end());
    frame.insert(frame.end(), l4.begin(), l4.end());
    return frame;
}

LayoutBytes LayoutTcp(LayoutParty from, LayoutParty to, uint32_t seq, uint32_t ack, uint8_t flags,
                      const std::string& payload) {
    LayoutBytes tcp;
    LayoutPut16(tcp, from.port);
    LayoutPut16(tcp, to.port);
    LayoutPut32(tcp, seq);
    LayoutPut32(tcp, ack);
    tcp.push_back(0x50);
    tcp.push_back(flags);
    LayoutPut16(tcp, 64240);
    LayoutPut32(tcp, 0);  // checksum and urgent pointer
    tcp.insert(tcp.end(), payload.begin(), payload.end());
    return LayoutFrame(from, to, 6, tcp, 16);
}

LayoutBytes LayoutUdp(LayoutParty from, LayoutParty to, const LayoutBytes& payload) {
    LayoutBytes udp;
    LayoutPut16(udp, from.port);
    LayoutPut16(udp, to.port);
    LayoutPut16(udp, uint32_t(8 + payload.size()));
    LayoutPut16(udp, 0);
    udp.insert(udp.end(), payload.begin(), payload.end());
    return LayoutFrame(from, to, 17, udp, 6);
}

// A DNS answer naming host 10.99.7.host.
LayoutBytes LayoutDnsAnswer(const std::string& name, uint8_t host) {
    LayoutBytes dns = {0x4a, 0x21, 0x81, 0x80, 0, 1, 0, 1, 0, 0, 0, 0};
    size_t start = 0;
    while (start < name.size()) {
        const size_t dot = std::min(name.find('.', start), name.size());
        dns.push_back(uint8_t(dot - start));
        dns.insert(dns.end(), name.begin() + long(start), name.begin() + long(dot));
        start = dot + 1;
    }
    dns.insert(dns.end(), {0, 0, 1, 0, 1, 0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0x0e, 0x10, 0, 4, 10, 99, 7, host});
    return dns;
}

// The shared mixed capture with a shop's traffic after it, in the names and
// addresses a real shop has: a DNS answer naming its web server, a page fetched
// from it by a URL of a catalogue's length, and a flow of an unknown protocol from
// it, all between hosts of one vendor's MAC addresses. Written with nanosecond
// times, as a live capture keeps them: the widest time texts.
std::string LayoutWriteShopCapture() {
    const std::string path = guitest::TestHome() + "mixed-shop.pcap";
    std::ifstream in(capturetest::CapturePath("mixed.pcap"), std::ios::binary);
    const std::string mixed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian microsecond headers, as the shared capture's file header says:
    // the magic and each record's fraction become nanoseconds.
    constexpr size_t kFileHeader = 24;
    constexpr size_t kRecordHeader = 16;
    constexpr uint32_t kNanosecondMagic = 0xA1B23C4D;
    EXPECT_GE(mixed.size(), kFileHeader);
    EXPECT_EQ(mixed.compare(0, 4, "\xd4\xc3\xb2\xa1"), 0) << "mixed.pcap is no little-endian microsecond capture";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&kNanosecondMagic), 4);
    out.write(mixed.data() + 4, kFileHeader - 4);
    auto record = [&out](uint32_t seconds, uint32_t nanoseconds, const char* frame, uint32_t captured,
                         uint32_t wire) {
        const uint32_t header[4] = {seconds, nanoseconds, captured, wire};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(frame, captured);
    };
    uint32_t fields[4] = {};
    size_t at = kFileHeader;
    uint32_t seconds = 0;
    for (uint32_t index = 0; at + kRecordHeader <= mixed.size(); ++index) {
        std::memcpy(fields, mixed.data() + at, sizeof fields);
        at += kRecordHeader;
        if (fields[2] > mixed.size() - at) {
            ADD_FAILURE() << "mixed.pcap: record " << index << " runs past the file's end";
            break;
        }
        seconds = fields[0];
        record(seconds, fields[1] * 1000 + index % 1000, mixed.data() + at, fields[2], fields[3]);
        at += fields[2];
    }
    const std::string shop = "www.garden-shop.test";
    const LayoutParty resolver{53, 53}, browser{10, 51544}, web{20, 80}, webUdp{20, 40123}, browserUdp{10, 6100};
    const std::string request =
        "GET /catalogue/garden/outdoor-furniture/teak-table-180cm?colour=natural&ref=newsletter HTTP/1.1\r\n"
        "Host: " + shop + "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\nAccept: */*\r\n\r\n";
    const std::string response = "HTTP/1.1 200 OK\r\nServer: shop\r\nContent-Length: 0\r\n\r\n";
    const std::vector<LayoutBytes> frames = {
        LayoutUdp(resolver, browserUdp, LayoutDnsAnswer(shop, web.host)),
        LayoutTcp(browser, web, 1000, 0, 0x02, ""),
        LayoutTcp(web, browser, 5000, 1001, 0x12, ""),
        LayoutTcp(browser, web, 1001, 5001, 0x10, ""),
        LayoutTcp(browser, web, 1001, 5001, 0x18, request),
        LayoutTcp(web, browser, 5001, 1001 + uint32_t(request.size()), 0x18, response),
        LayoutUdp(webUdp, browserUdp, LayoutBytes(64, 0x5a)),
        LayoutUdp(browserUdp, webUdp, LayoutBytes(32, 0xa5)),
    };
    uint32_t nanos = 0;
    for (const LayoutBytes& frame : frames) {
        nanos += 20000123;
        record(seconds + 1, nanos, reinterpret_cast<const char*>(frame.data()), uint32_t(frame.size()),
               uint32_t(frame.size()));
    }
    return path;
}

// Shows each view below nav in turn, as LayoutWalkViews does, and each tab of its
// inner tab books (a protocol's flows and visited pages), and adds the cut cells
// of each (CutCells over page) to cuts, under the view's name.
void LayoutWalkCutCells(Navigatable* nav, wxWindow* page, const Notebook* pageBook, PageContext* context,
                        const std::string& path, std::vector<std::string>& cuts) {
    LayoutVisitViews(nav, page, pageBook, path, [&](const std::string& name) {
        // The rows as a refresh brings them, and the columns fitted to them.
        guitest::Settle();
        context->Refresh(true);
        guitest::Settle();
        guitest::SaveScreenshot(page, wxString::FromUTF8("cells" + name));
        for (const std::string& cut : guitest::CutCells(page)) {
            cuts.push_back(name + ": " + cut);
        }
    });
}

// A page as a maximised main window holds it on a 1280x800 and on a 1600x1000
// screen: no list cuts a cell or pushes a column past its right edge (the packet
// list's nanosecond times used to lie past it, after a summary that kept its
// typical room; the flows' statistics their last counter's values), while a
// neighbour has room to give (the visited pages' times, the flows' host names and
// times, the MAC hosts' vendor names, the filter picker's names and comments), on
// every tab of every view.
TEST_F(ListLayoutTest, ListsShowTheirCellsWholeOnASmallScreen) {
    // The mixed capture's hosts, vendors' MAC addresses and named flows, and a
    // shop's long names; the vendors named from the shipped table, as the installed
    // program has it beside it.
    ClosePage();
    StopRoot();
    const std::string data = guitest::TestHome() + "program/config/";
    ASSERT_TRUE(wxFileName::Mkdir(data, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxCopyFile(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/vendorcode.xml",
                           data + "vendorcode.xml"));
    StartRoot();
    LoadPage(LayoutWriteShopCapture());
    struct Screen {
        const char* name;
        wxSize page;  // what a maximised main window leaves its page
    } const screens[] = {{"1280", wxSize(1280, 650)}, {"1600", wxSize(1600, 850)}};
    TraceFilePanel* panel = OpenPagePanel(screens[0].page, "trace page");
    std::vector<std::string> cuts;
    for (const Screen& screen : screens) {
        frame->get()->SetSize(screen.page);
        guitest::PumpUntil([&] { return frame->get()->GetSize() == screen.page; });
        guitest::Settle();
        std::vector<std::string> walked;
        LayoutWalkCutCells(panel, frame->get(), panel->GetNotebook(), page.get(),
                           std::string(screen.name) + "_trace_page", walked);
        // The packet list's summary, the visited pages' URL and the flows'
        // description take what their other columns leave and may cut a long text
        // at its end (the whole text in a tooltip): that is their part. Their other
        // columns are checked, and that every column lies within the list.
        std::string summaryCuts;
        if (auto* packets = guitest::FindChild<PacketListCtrl>(frame->get())) {
            const int summary = packets->ColumnOfCode(PacketColumn::kSummaryCode);
            summaryCuts = "\"" + packets->GetName().utf8_string() + "\" column " + std::to_string(summary) + " cuts ";
        }
        for (const std::string& cut : walked) {
            const bool summary = !summaryCuts.empty() && cut.find(summaryCuts) != std::string::npos;
            const bool url = cut.find("\"listCtrl\" column 0 cuts \"http://") != std::string::npos;
            const bool description = cut.find("column 0 \"Description\" cuts ") != std::string::npos;
            if (!summary && !url && !description) {
                cuts.push_back(cut);
            }
        }
    }
    // The filter picker over the page, with the filters a new user has and one a
    // user named and described at length.
    auto* named = new FilterData;
    named->SetName(L"Branch office uplink without backup traffic");
    named->SetComment(L"Everything between the branch routers except the nightly backup to the data centre");
    ASSERT_TRUE(IModuleRoot::GetConfigManager()->GetFilterConfig()->AddFilter(named));
    auto* picker = new FilterPickerDlg(frame->get());
    picker->Show();
    guitest::PumpUntil([&] { return picker->IsShownOnScreen(); });
    guitest::Settle();
    guitest::SaveScreenshot(picker, "cells1280_filter_picker");
    for (const std::string& cut : guitest::CutCells(picker)) {
        cuts.push_back("filter picker: " + cut);
    }
    picker->Destroy();
    guitest::Settle();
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
        guitest::Settle();
        wxTopLevelWindow* window = row.make(owner);
        owner->SetSize(large);
        guitest::PumpUntil([&] { return owner->GetSize() == large.GetSize(); });
        guitest::Settle();
        window->Show();
        guitest::PumpUntil([&] { return window->IsShownOnScreen(); });
        guitest::Settle();
        const wxRect parent = owner->GetScreenRect();
        const wxRect own = window->GetScreenRect();
        const wxPoint off = (own.GetPosition() + own.GetSize() / 2) - (parent.GetPosition() + parent.GetSize() / 2);
        EXPECT_LE(std::abs(off.x), 40) << "not centred on its parent: " << own.x << "," << own.y;
        EXPECT_LE(std::abs(off.y), 40) << "not centred on its parent: " << own.x << "," << own.y;
        guitest::ExpectLayoutWhole(window, "centred_" + std::string(row.name));
        window->Destroy();
        guitest::Settle();
    }
}

// The screens users have, each as a window manager shows it.
const wxSize kLayoutScreens[] = {wxSize(1280, 800), wxSize(1600, 1000)};

std::string LayoutScreenName(const wxSize& screen) {
    return std::to_string(screen.x) + "x" + std::to_string(screen.y);
}

bool LayoutIsOneLineField(wxWindow* window) {
    auto* text = dynamic_cast<wxTextCtrl*>(window);
    return text != nullptr && !text->IsMultiLine();
}

// A one-line input as a person meets one: a text field that is not multi-line, a
// spin control (the program's own of doubles too, not its inner field) or a combo
// box.
bool LayoutIsOneLineInput(wxWindow* window) {
    if (dynamic_cast<wxSpinCtrlDbl*>(window) != nullptr || dynamic_cast<wxSpinCtrl*>(window) != nullptr ||
        dynamic_cast<wxSpinCtrlDouble*>(window) != nullptr || dynamic_cast<wxComboBox*>(window) != nullptr) {
        return true;
    }
    return LayoutIsOneLineField(window) && dynamic_cast<wxSpinCtrlDbl*>(window->GetParent()) == nullptr;
}

// The pixels of a rectangle of the screen as the X server holds them now.
wxImage LayoutGrabScreen(const wxRect& area) {
    using RootFn = void* (*)();
    using PixbufFn = void* (*)(void*, int, int, int, int);
    using IntFn = int (*)(void*);
    using PixelsFn = unsigned char* (*)(void*);
    using UnrefFn = void (*)(void*);
    static const auto root = reinterpret_cast<RootFn>(dlsym(RTLD_DEFAULT, "gdk_get_default_root_window"));
    static const auto grab = reinterpret_cast<PixbufFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    static const auto stride = reinterpret_cast<IntFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_rowstride"));
    static const auto channels = reinterpret_cast<IntFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_n_channels"));
    static const auto pixels = reinterpret_cast<PixelsFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_pixels"));
    static const auto unref = reinterpret_cast<UnrefFn>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    wxImage image;
    if (root == nullptr || grab == nullptr || stride == nullptr || channels == nullptr || pixels == nullptr ||
        unref == nullptr || area.IsEmpty()) {
        return image;
    }
    void* pixbuf = grab(root(), area.x, area.y, area.width, area.height);
    if (pixbuf == nullptr) {
        return image;
    }
    image.Create(area.width, area.height, false);
    const unsigned char* data = pixels(pixbuf);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned char* at = data + y * stride(pixbuf) + x * channels(pixbuf);
            image.SetRGB(x, y, at[0], at[1], at[2]);
        }
    }
    unref(pixbuf);
    return image;
}

// The height control is drawn at on the screen (shot holds the screen from
// origin): down the column through its middle, from the first to the last pixel
// within 3 pixels of where the toolkit put it that stands out from the background
// just above (a frame's line does; a shadow a few shades darker does not). 0 where
// the shot does not hold it.
int LayoutDrawnHeight(const wxImage& shot, const wxPoint& origin, const wxRect& control) {
    const int x = control.x + control.width / 2 - origin.x;
    const int top = control.y - 3 - origin.y;
    const int bottom = control.GetBottom() + 3 - origin.y;
    if (!shot.IsOk() || x < 0 || x >= shot.GetWidth() || top < 1 || bottom >= shot.GetHeight()) {
        return 0;
    }
    const auto differs = [&](int y) {
        const int dr = std::abs(int(shot.GetRed(x, y)) - int(shot.GetRed(x, top - 1)));
        const int dg = std::abs(int(shot.GetGreen(x, y)) - int(shot.GetGreen(x, top - 1)));
        const int db = std::abs(int(shot.GetBlue(x, y)) - int(shot.GetBlue(x, top - 1)));
        return std::max({dr, dg, db}) > 30;
    };
    int first = -1;
    int last = -1;
    for (int y = top; y <= bottom; ++y) {
        if (differs(y)) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

bool LayoutIsButtonOrChoice(wxWindow* window) {
    return dynamic_cast<wxButton*>(window) != nullptr || dynamic_cast<wxChoice*>(window) != nullptr ||
           dynamic_cast<wxComboBox*>(window) != nullptr;
}

// The label a person reads a control by: a field's is the label before it (or
// before the picker it lies in), its own text being what was typed.
std::string LayoutControlName(wxWindow* window) {
    std::string label = window->GetLabel().utf8_string();
    if (LayoutIsOneLineInput(window)) {
        label.clear();
        for (wxWindow* inner = window; inner != nullptr && label.empty() && !inner->IsTopLevel();
             inner = inner->GetParent()) {
            for (wxWindow* sibling : inner->GetParent()->GetChildren()) {
                if (sibling == inner) {
                    break;
                }
                if (dynamic_cast<wxStaticText*>(sibling) != nullptr) {
                    label = sibling->GetLabel().utf8_string();
                }
            }
        }
    }
    return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" + label + "\"";
}

void LayoutCollectShown(wxWindow* window, std::vector<wxWindow*>& found) {
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShownOnScreen() || child->IsTopLevel()) {
            continue;
        }
        found.push_back(child);
        LayoutCollectShown(child, found);
    }
}

// Each one-line input inside window, under name: a tool bar's, its height beside
// a choice's in that tool bar; any other's, the height it is drawn at on the screen
// beside the height of each button or choice drawn in a
// row with it (their heights overlap by half the lower one's, at most 24 pixels
// apart across), or, with none beside it, of the window's own standard button,
// one line each. Where the heights differ the line goes to faults as well.
void LayoutMeasureFieldRows(wxWindow* window, const std::string& name, std::vector<std::string>& measured,
                            std::vector<std::string>& faults) {
    constexpr int kBeside = 24;
    std::vector<wxWindow*> shown;
    LayoutCollectShown(window, shown);
    wxWindow* top = wxGetTopLevelParent(window);
    guitest::WaitForPaint(top);
    guitest::Settle();
    const wxRect area = top->GetScreenRect();
    const wxImage shot = LayoutGrabScreen(area);
    wxWindow* standard = nullptr;
    for (const int id : {wxID_OK, wxID_CANCEL, wxID_CLOSE, wxID_HELP}) {
        if (auto* button = dynamic_cast<wxButton*>(top->FindWindow(id));
            standard == nullptr && button != nullptr && button->IsShownOnScreen()) {
            standard = button;
        }
    }
    const auto compare = [&](wxWindow* field, int drawn, wxWindow* other, const char* how) {
        const int otherDrawn = LayoutDrawnHeight(shot, area.GetPosition(), other->GetScreenRect());
        const std::string line = name + ": " + LayoutControlName(field) + " " + std::to_string(drawn) +
                                 " px " + how + " " + LayoutControlName(other) + " " +
                                 std::to_string(otherDrawn) + " px";
        measured.push_back(line);
        if (drawn != otherDrawn || drawn == 0) {
            faults.push_back(line);
        }
    };
    for (wxWindow* field : shown) {
        if (!LayoutIsOneLineInput(field)) {
            continue;
        }
        // A tool bar's field: as tall as a choice the tool bar holds, whether one
        // stands in it or not (a read-only count stood 27 px beside 34 px choices).
        if (dynamic_cast<wxToolBar*>(field->GetParent()) != nullptr ||
            dynamic_cast<wxAuiToolBar*>(field->GetParent()) != nullptr) {
            auto* choice =
                new wxChoice(field->GetParent(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr);
            choice->Hide();
            const int choiceHeight = choice->GetBestSize().y;
            choice->Destroy();
            const std::string line =
                name + ": " + LayoutControlName(field) + " " + std::to_string(field->GetSize().y) +
                " px in a tool bar whose choice is " + std::to_string(choiceHeight) + " px";
            measured.push_back(line);
            if (field->GetSize().y != choiceHeight) {
                faults.push_back(line);
            }
            continue;
        }
        const wxRect at = field->GetScreenRect();
        const int drawn = LayoutDrawnHeight(shot, area.GetPosition(), at);
        bool beside = false;
        for (wxWindow* other : shown) {
            if (!LayoutIsButtonOrChoice(other)) {
                continue;
            }
            const wxRect next = other->GetScreenRect();
            const int overlap = std::min(at.GetBottom(), next.GetBottom()) - std::max(at.y, next.y) + 1;
            const int gap = std::max(next.x - at.GetRight(), at.x - next.GetRight()) - 1;
            if (overlap * 2 < std::min(at.height, next.height) || gap > kBeside) {
                continue;
            }
            beside = true;
            compare(field, drawn, other, "beside");
        }
        if (!beside && standard != nullptr) {
            compare(field, drawn, standard, "in the window of");
        } else if (!beside) {
            measured.push_back(name + ": " + LayoutControlName(field) + " " + std::to_string(drawn) +
                               " px, no button in its window");
        }
    }
}

// Every class the program's sources under gui/ declare with the one class it
// derives from first, by name.
const std::map<std::string, std::string>& LayoutDeclaredBases() {
    static const std::map<std::string, std::string> bases = [] {
        std::map<std::string, std::string> found;
        const std::regex declared(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(TARVINE_SOURCE_DIR "/gui")) {
            if (entry.path().extension() == ".h") {
                std::ifstream in(entry.path());
                const std::string text((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
                for (std::sregex_iterator at(text.begin(), text.end(), declared), end; at != end; ++at) {
                    found[(*at)[1]] = (*at)[2];
                }
            }
        }
        return found;
    }();
    return bases;
}

// Whether class name derives from base, at any depth.
bool LayoutDerivesFrom(const std::string& name, const std::string& base) {
    const auto& bases = LayoutDeclaredBases();
    for (auto up = bases.find(name); up != bases.end(); up = bases.find(up->second)) {
        if (up->second == base) {
            return true;
        }
    }
    return false;
}

// The program's own windows that stand on their own: every class its sources
// declare as a dialog or a frame at any depth.
std::set<std::string> LayoutProgramWindowClasses() {
    std::set<std::string> windows;
    for (const auto& [name, base] : LayoutDeclaredBases()) {
        if (LayoutDerivesFrom(name, "wxDialog") || LayoutDerivesFrom(name, "wxFrame")) {
            windows.insert(name);
        }
    }
    return windows;
}

// Whether a walked window's class derives from name (the walk opens the classes a
// dialog base is made for).
bool LayoutIsBaseOfWalked(const std::string& name, const std::set<std::string>& walked) {
    return std::any_of(walked.begin(), walked.end(),
                       [&](const std::string& window) { return LayoutDerivesFrom(window, name); });
}

// The class of window as its source names it.
std::string LayoutClassOf(wxWindow* window) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(*window).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? std::string(name.get()) : std::string();
}

// A one-line input (a text field, a spin control, a combo box) stands as tall as
// the button or choice beside it, or as its window's standard buttons, in every
// dialog, frame, options page and page view, on both screens users have, as the
// screen shows them: the action dialog's command, arguments and sound file boxes
// and the capture options' folder and prefix boxes stood 39-45 pixels beside
// 34-pixel buttons, and no spin control was measured at all. Every dialog and frame
// class of the program is walked: one no walk reaches fails by name.
TEST_F(DialogFieldsTest, OneLineFieldsStandAsTallAsTheButtonOrChoiceBesideThem) {
    std::vector<std::string> measured;
    std::vector<std::string> faults;
    std::set<std::string> walkedClasses;
    // Windows not opened here: the main window, whose views are walked as pages
    // below, and a shown graph's information box, labels only.
    const std::set<std::string> reachedOtherwise = {"MainFrame", "GraphInfoDlg"};
    // Windows the dialogs and pages open from their own controls.
    static const std::vector<std::string> kProtocols = {"TCP", "UDP"};
    const LayoutCase opened[] = {
        {"message_box",
         [](wxWindow* p) {
             return new MessageDialogEx(p, "Are you sure you want to reset all monitor statistics?",
                                        "Tarvine", wxYES_NO | wxICON_EXCLAMATION);
         },
         {}},
        {"busy", [](wxWindow*) { return new BusyDialog("Please wait, saving..."); }, {}},
        {"protocol_colour", [](wxWindow* p) { return new ProtocolColorDlg(p, kProtocols, nullptr); }, {}},
        {"notebook_navigation",
         [](wxWindow* p) {
             auto* book = new Notebook(p, wxID_ANY);
             book->AddPage(new wxPanel(book), "Layered View");
             book->AddPage(new wxPanel(book), "Packets");
             return new NotebookNavDialog(book);
         },
         {}},
    };
    for (const wxSize& screen : kLayoutScreens) {
        guitest::ScreenOfSize size(screen);
        if (!size.Resizable()) {
            GTEST_SKIP() << "the display cannot show " << LayoutScreenName(screen);
        }
        const std::string on = LayoutScreenName(screen) + " ";
        OpenFrame(wxSize(1024, 700), "owner");
        std::vector<LayoutCase> windows = LayoutEveryDialog(engine->GetRegisterMgr(), page.get());
        windows.insert(windows.end(), std::begin(opened), std::end(opened));
        for (const LayoutCase& row : LayoutKitWindows()) {
            windows.push_back(row);
        }
        for (const LayoutCase& row : windows) {
            SCOPED_TRACE(row.name);
            wxTopLevelWindow* window = row.make(frame->get());
            walkedClasses.insert(LayoutClassOf(window));
            window->Show();
            guitest::WaitUntilPlaced(window);
            guitest::Settle();
            if (row.then) {
                row.then(*window);
                guitest::Settle();
            }
            guitest::SaveScreenshot(window, wxString::FromUTF8("rows_" + on.substr(0, on.size() - 1) + "_" + row.name));
            LayoutMeasureFieldRows(window, on + row.name, measured, faults);
            window->Destroy();
            guitest::Settle();
        }
        {
            OptionsDlg options(frame->get(), wxEmptyString, false);
            walkedClasses.insert(LayoutClassOf(&options));
            options.TransferDataToWindow();
            options.Show();
            guitest::WaitUntilPlaced(&options);
            for (size_t index = 0; index < options.GetPages().size(); ++index) {
                options.GetTreebook()->SetSelection(index);
                guitest::Settle();
                LayoutMeasureFieldRows(&options, on + "options_" + std::to_string(index), measured, faults);
            }
            options.Hide();
        }
        TraceFilePanel* panel = OpenPagePanel(wxSize(screen.x, screen.y - 150), "trace page");
        guitest::Settle();
        LayoutVisitViews(panel, frame->get(), panel->GetNotebook(), on + "trace_page", [&](const std::string& name) {
            LayoutMeasureFieldRows(frame->get(), name, measured, faults);
        });
        frame->get()->DestroyChildren();
        guitest::Settle();
        frame.reset();
    }
    // Every window class of the program was walked, itself or as the class a
    // walked window's class derives from.
    std::set<std::string> reached = reachedOtherwise;
    for (const std::string& name : walkedClasses) {
        reached.insert(name);
    }
    const std::set<std::string> program = LayoutProgramWindowClasses();
    for (const std::string& name : program) {
        EXPECT_TRUE(reached.count(name) != 0 || LayoutIsBaseOfWalked(name, walkedClasses))
            << name << " is a window of the program no walk opened";
    }
    std::cout << "window classes of the program " << program.size() << ", walked " << walkedClasses.size()
              << "\n";
    // The panels named in the report are among those measured.
    std::string all;
    for (const std::string& line : measured) {
        all += line + "\n";
    }
    for (const char* named :
         {"create_action: wxTextCtrl \"Action Type:\"", "create_action_execute: wxTextCtrl \"Command:\"",
          "create_action_execute: wxTextCtrl \"Arguments:\"", "capture_options: wxTextCtrl \"File Path:\"",
          "capture_options: wxTextCtrl \"File Prefix:\"", "create_action_email: wxTextCtrl \"SMTP Server:\"",
          "capture_options: wxSpinCtrl", "graph_edit: wxSpinCtrl", "statistic_event: wxSpinCtrl"}) {
        EXPECT_NE(all.find(named), std::string::npos) << named << " not measured in\n" << all;
    }
    std::cout << "measured " << measured.size() << ":\n" << all;
    for (const std::string& fault : faults) {
        ADD_FAILURE() << fault;
    }
}

// One opening of a window: where it stood with its frame, and the centres of its
// fields a person can type in.
struct LayoutOpening {
    wxRect framed;
    std::vector<wxPoint> fields;
};

std::vector<wxTextCtrl*> LayoutTypableFields(wxWindow* window) {
    std::vector<wxWindow*> shown;
    LayoutCollectShown(window, shown);
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : shown) {
        auto* text = dynamic_cast<wxTextCtrl*>(child);
        if (text != nullptr && LayoutIsOneLineField(text) && text->IsEnabled() && text->IsEditable()) {
            fields.push_back(text);
        }
    }
    return fields;
}

// Looks at a window just opened: where it stands, and, with a click where each
// field stood at the first opening (first; empty at the first), that the click
// gives that field the keyboard.
LayoutOpening LayoutLookAtOpening(wxTopLevelWindow* window, const LayoutOpening* first, const std::string& name,
                                  std::vector<std::string>& faults) {
    guitest::WaitUntilPlaced(window);
    guitest::Settle();
    // A person clicks once the window stands still: its fields where a drawn
    // frame left them (the action dialog measures each of its panels on screen
    // first).
    const auto fieldRects = [window] {
        std::vector<wxRect> rects;
        for (wxTextCtrl* field : LayoutTypableFields(window)) {
            rects.emplace_back(field->GetScreenRect());
        }
        return rects;
    };
    std::vector<wxRect> before;
    for (int round = 0; round < 20 && (round == 0 || fieldRects() != before); ++round) {
        before = fieldRects();
        guitest::WaitForPaint(window);
        guitest::Settle();
    }
    LayoutOpening opening;
    opening.framed = guitest::FramedScreenRect(window);
    const std::vector<wxTextCtrl*> fields = LayoutTypableFields(window);
    wxUIActionSimulator mouse;
    for (size_t i = 0; i < fields.size(); ++i) {
        const wxSize size = fields[i]->GetClientSize();
        opening.fields.push_back(fields[i]->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
        const wxPoint at = first != nullptr && i < first->fields.size() ? first->fields[i] : opening.fields[i];
        guitest::MovePointer(mouse, at);
        guitest::MouseClick();
        guitest::Settle();
        if (wxWindow::FindFocus() != fields[i]) {
            wxWindow* focus = wxWindow::FindFocus();
            faults.push_back(name + ": a click at " + std::to_string(at.x) + "," + std::to_string(at.y) +
                             " gave the keyboard to " + (focus != nullptr ? LayoutControlName(focus) : "nothing") +
                             ", not to " + LayoutControlName(fields[i]));
        }
    }
    return opening;
}

// Capture Options opened at three sizes and places over three openings (459x395
// at y 349, then 459x383 at y 355 and y 335), so a click where a field had been
// hit the field below. Every dialog and frame, opened three times over its owner
// on each screen users have, stands where it stood the first time at the same
// size, frame included, and a click where a field stood gives it the keyboard.
TEST_F(DialogPlacementTest, EveryDialogOpensAtOneSizeAndPlaceEveryTime) {
    // The capture options' folder and prefix fields take the keyboard while auto
    // saving is on.
    IGeneralConfig* general = IModuleRoot::GetConfigManager()->GetGeneralConfig();
    CaptureConfig capture = general->GetCaptureConfig();
    capture.autoSaveEnable = true;
    ASSERT_TRUE(general->SetCaptureConfig(capture));
    std::vector<std::string> faults;
    size_t opened = 0;
    for (const wxSize& screen : kLayoutScreens) {
        guitest::ScreenOfSize size(screen);
        if (!size.Resizable()) {
            GTEST_SKIP() << "the display cannot show " << LayoutScreenName(screen);
        }
        OpenFrame(wxSize(1024, 700), "owner");
        for (const LayoutCase& row : LayoutEveryDialog(engine->GetRegisterMgr(), page.get())) {
            const std::string name = LayoutScreenName(screen) + " " + row.name;
            SCOPED_TRACE(name);
            std::vector<LayoutOpening> openings;
            for (int time = 0; time < 3; ++time) {
                wxTopLevelWindow* window = row.make(frame->get());
                const LayoutOpening* first = openings.empty() ? nullptr : &openings.front();
                const std::string named = name + " opening " + std::to_string(time + 1);
                if (auto* dialog = dynamic_cast<wxDialog*>(window)) {
                    guitest::ModalAnswer answer([&](wxDialog& shown) {
                        openings.push_back(LayoutLookAtOpening(&shown, first, named, faults));
                        if (row.name == std::string("capture_options")) {
                            guitest::SaveScreen(wxString::Format("capture_options_opening_%d_%s", time + 1,
                                                                 LayoutScreenName(screen)));
                        }
                        shown.EndModal(wxID_CANCEL);
                    });
                    dialog->ShowModal();
                } else {
                    window->Show();
                    openings.push_back(LayoutLookAtOpening(window, first, named, faults));
                }
                window->Destroy();
                guitest::Settle();
                ++opened;
            }
            ASSERT_EQ(openings.size(), 3u);
            // The same size, and the same place within the pixels of a frame the
            // window manager draws for the first window of a kind a little off
            // what the toolkit expected of it (not enough to put a click on
            // another field: checked above).
            constexpr int kFirstFrameSlack = 2;
            for (size_t time = 1; time < openings.size(); ++time) {
                const wxRect& was = openings.front().framed;
                const wxRect& is = openings[time].framed;
                if (is.GetSize() != was.GetSize() || std::abs(is.x - was.x) > kFirstFrameSlack ||
                    std::abs(is.y - was.y) > kFirstFrameSlack) {
                    faults.push_back(name + ": opening " + std::to_string(time + 1) + " at " + std::to_string(is.x) +
                                     "," + std::to_string(is.y) + " " + std::to_string(is.width) + "x" +
                                     std::to_string(is.height) + ", the first at " + std::to_string(was.x) + "," +
                                     std::to_string(was.y) + " " + std::to_string(was.width) + "x" +
                                     std::to_string(was.height));
                }
            }
        }
        frame.reset();
        guitest::Settle();
    }
    EXPECT_GT(opened, 0u);
    for (const std::string& fault : faults) {
        ADD_FAILURE() << fault;
    }
}

// The Help a person clicks in window: its button, or a tool of its tool bar, as
// a window and a point in it; null when window has no Help.
std::pair<wxWindow*, wxPoint> LayoutHelpControl(wxWindow* window) {
    if (auto* button = dynamic_cast<wxButton*>(window->FindWindow(wxID_HELP)); button != nullptr && button->IsShown()) {
        return {button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2)};
    }
    for (wxWindow* child : window->GetChildren()) {
        if (auto* bar = dynamic_cast<wxAuiToolBar*>(child); bar != nullptr && bar->FindTool(wxID_HELP) != nullptr) {
            const wxRect tool = bar->GetToolRect(wxID_HELP);
            return {bar, tool.GetPosition() + tool.GetSize() / 2};
        }
        if (!child->IsTopLevel()) {
            if (auto found = LayoutHelpControl(child); found.first != nullptr) {
                return found;
            }
        }
    }
    return {nullptr, wxDefaultPosition};
}

// What a person saw of the help of one window: shown, closed by Esc, and its window
// still there after.
struct HelpRound {
    bool shown = false;
    bool closed = false;
    bool windowStayed = false;
};

// Clicks window's Help, then presses Esc with the help in front, as a person does.
HelpRound LayoutHelpThenEsc(wxTopLevelWindow& window, const std::pair<wxWindow*, wxPoint>& help,
                            const std::string& name) {
    HelpRound round;
    guitest::WaitUntilPlaced(&window);
    guitest::Click(help.first, help.second);
    wxHtmlHelpFrame* viewer = nullptr;
    round.shown = guitest::PumpUntil([&] {
        viewer = GetHelpController()->GetFrame();
        return viewer != nullptr && viewer->IsShownOnScreen();
    });
    if (!round.shown) {
        return round;
    }
    guitest::WaitUntilPlaced(viewer);
    // The window manager gives the new viewer the keyboard.
    guitest::PumpUntil([&] { return viewer->IsActive(); });
    guitest::SaveScreen(wxString::FromUTF8("help_esc_" + name));
    wxUIActionSimulator().Char(WXK_ESCAPE);
    round.closed = guitest::PumpUntil([] { return GetHelpController()->GetFrame() == nullptr; });
    if (!round.closed) {
        GetHelpController()->GetFrame()->Close(true);
        guitest::PumpUntil([] { return GetHelpController()->GetFrame() == nullptr; });
    }
    guitest::Settle();
    round.windowStayed = window.IsShownOnScreen() && (!window.IsKindOf(wxCLASSINFO(wxDialog)) ||
                                                     static_cast<wxDialog&>(window).IsModal());
    return round;
}

// Esc closed help opened from Edit Statistic Event but not from Capture Options,
// whose help showed its page alone with nothing in it holding the keyboard. Every
// dialog and manager window with a Help, as the program opens it (a dialog modal
// over the main window): Help, then Esc, closes the help and leaves the window.
TEST_F(DialogFieldsTest, EscClosesTheHelpOfEveryWindowWithAHelp) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager to give the help the keyboard";
    }
    // The main window as a person has it, maximised.
    const wxRect area = wxDisplay(0u).GetClientArea();
    OpenFrame(area.GetSize(), "owner");
    frame->get()->SetSize(area);
    guitest::WaitUntilPlaced(frame->get());
    std::vector<LayoutCase> windows = LayoutEveryDialog(engine->GetRegisterMgr(), page.get());
    windows.push_back({"options", [](wxWindow* p) { return new OptionsDlg(p, wxEmptyString, false); }, {}});
    std::vector<std::string> walked;
    for (const LayoutCase& row : windows) {
        SCOPED_TRACE(row.name);
        wxTopLevelWindow* window = row.make(frame->get());
        const auto help = LayoutHelpControl(window);
        if (help.first == nullptr) {
            window->Destroy();
            guitest::Settle();
            continue;
        }
        walked.push_back(row.name);
        HelpRound round;
        if (auto* dialog = dynamic_cast<wxDialog*>(window)) {
            guitest::ModalAnswer answer([&](wxDialog& shown) {
                round = LayoutHelpThenEsc(shown, help, row.name);
                shown.EndModal(wxID_CANCEL);
            });
            dialog->ShowModal();
            dialog->Destroy();
        } else {
            window->Show();
            round = LayoutHelpThenEsc(*window, help, row.name);
            window->Destroy();
        }
        guitest::Settle();
        EXPECT_TRUE(round.shown) << "Help showed no help";
        EXPECT_TRUE(round.closed) << "Esc left the help open";
        EXPECT_TRUE(round.windowStayed) << "Esc in the help closed its window";
        CloseHelpController();
        guitest::Settle();
    }
    std::string all;
    for (const std::string& name : walked) {
        all += " " + name;
    }
    // Every window of the table that has a Help was reached through it.
    EXPECT_EQ(walked.size(), 29u) << "walked:" << all;
    std::cout << "help walked " << walked.size() << ":" << all << "\n";
}

// One cell of a list as the walk cuts it: its whole text and the part on screen.
struct LayoutCutCell {
    wxString text;
    wxRect shown;  // screen pixels; empty when the cell could not be cut
    // A tree's item, whose tooltip the tree itself asks for: the cell's text set
    // to another; none for a list, whose tooltip the walk sets.
    std::function<void(const wxString&)> setText;
};

// A tree's first item, its text lengthened until the tree's edge cuts it (a tree
// has no column to narrow).
LayoutCutCell LayoutCutFirstItem(wxTreeCtrl* tree) {
    LayoutCutCell found;
    wxTreeItemId item = tree->GetFirstVisibleItem();
    if (!item.IsOk()) {
        return found;
    }
    found.text = tree->GetItemText(item);
    // Twice the width, so that it is cut in any font the walk measures it in.
    for (int piece = 0; tree->GetTextExtent(found.text).x <= 2 * tree->GetClientSize().x; ++piece) {
        found.text += wxString::Format(" value%d", piece);
    }
    found.setText = [tree, item](const wxString& text) {
        tree->SetItemText(item, text);
        tree->Refresh();
    };
    found.setText(found.text);
    guitest::Settle();
    wxRect line;
    tree->GetBoundingRect(item, line, true);
    found.shown = wxRect(tree->ClientToScreen(line.GetPosition()), line.GetSize())
                      .Intersect(wxRect(tree->GetScreenPosition(), tree->GetClientSize()));
    return found;
}

// Narrows the column of the longest text of the first row until the cell shows
// half of it, the way each kind of list is narrowed (a data view by a drag of its
// header, as its columns are fitted again otherwise).
LayoutCutCell LayoutCutFirstRow(wxWindow* list) {
    LayoutCutCell found;
    if (auto* report = dynamic_cast<wxListCtrl*>(list); report != nullptr && report->GetItemCount() > 0) {
        // Longest first; a column the list widens again (its stretch column) is
        // passed over for the next.
        std::vector<int> columns;
        for (int column = 0; column < report->GetColumnCount(); ++column) {
            if (report->GetColumnWidth(column) > 0 && report->GetItemText(0, column).length() >= 4) {
                columns.push_back(column);
            }
        }
        std::stable_sort(columns.begin(), columns.end(), [report](int a, int b) {
            return report->GetItemText(0, a).length() > report->GetItemText(0, b).length();
        });
        for (const int column : columns) {
            found.text = report->GetItemText(0, column);
            const int width = report->GetColumnWidth(column);
            report->SetColumnWidth(column, report->GetTextExtent(found.text).x / 2);
            guitest::Settle();
            wxRect cell;
            report->GetSubItemRect(0, column, cell, wxLIST_RECT_BOUNDS);
            found.shown = wxRect(report->ClientToScreen(cell.GetPosition()), cell.GetSize())
                              .Intersect(wxRect(report->GetScreenPosition(), report->GetClientSize()));
            if (found.shown.width < report->GetTextExtent(found.text).x) {
                break;
            }
            report->SetColumnWidth(column, width);
        }
    } else if (auto* view = dynamic_cast<wxDataViewCtrl*>(list)) {
        auto* model = dynamic_cast<wxDataViewVirtualListModel*>(view->GetModel());
        if (model == nullptr || model->GetCount() == 0) {
            return {};
        }
        unsigned best = view->GetColumnCount();
        // Only a column whose right border lies in the view can be dragged narrower.
        int right = 0;
        for (unsigned column = 0; column < view->GetColumnCount(); ++column) {
            right += view->GetColumn(column)->IsHidden() ? 0 : view->GetColumn(column)->GetWidth();
            if (right >= view->GetClientSize().x) {
                break;
            }
            wxVariant value;
            model->GetValueByRow(value, 0, view->GetColumn(column)->GetModelColumn());
            wxString text;
            if (value.GetType() == "wxDataViewIconText") {
                wxDataViewIconText both;
                both << value;
                text = both.GetText();
            } else if (value.GetType() == "string") {
                text = value.GetString();
            }
            if (!view->GetColumn(column)->IsHidden() && text.length() > found.text.length()) {
                found.text = text;
                best = column;
            }
        }
        if (best == view->GetColumnCount() || found.text.length() < 4) {
            return {};
        }
        int border = 0;
        for (unsigned column = 0; column <= best; ++column) {
            border += view->GetColumn(column)->IsHidden() ? 0 : view->GetColumn(column)->GetWidth();
        }
        const int width = view->GetColumn(best)->GetWidth();
        guitest::DragAcross(view->GetScreenPosition() + wxPoint(border, 12),
                            view->GetTextExtent(found.text).x / 2 - width);
        const wxRect cell = view->GetItemRect(model->GetItem(0), view->GetColumn(best));
        found.shown = wxRect(view->ClientToScreen(cell.GetPosition()), cell.GetSize())
                          .Intersect(wxRect(view->GetScreenPosition(), view->GetClientSize()));
    } else if (auto* tree = dynamic_cast<treelist::wxTreeListCtrl*>(list)) {
        treelist::wxTreeListMainWindow* rows = tree->GetMainWindow();
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = rows->GetFirstChild(rows->GetRootItem(), cookie);
        if (!first.IsOk()) {
            return {};
        }
        int best = -1;
        for (int column = 0; column < tree->GetColumnCount(); ++column) {
            if (best < 0 || tree->GetItemText(first, column).length() > tree->GetItemText(first, best).length()) {
                best = column;
            }
        }
        found.text = tree->GetItemText(first, best);
        if (found.text.length() < 4) {
            return {};
        }
        tree->SetColumnWidth(best, tree->GetTextExtent(found.text).x / 2);
        rows->Refresh();
        guitest::Settle();
        wxRect line;
        rows->GetBoundingRect(first, line);
        int left = 0;
        for (int column = 0; column < best; ++column) {
            left += tree->GetColumnWidth(column);
        }
        found.shown = wxRect(rows->ClientToScreen(wxPoint(left, line.y)), wxSize(tree->GetColumnWidth(best), line.height))
                          .Intersect(wxRect(rows->GetScreenPosition(), rows->GetClientSize()));
    } else if (auto* items = dynamic_cast<wxTreeCtrl*>(list)) {
        return LayoutCutFirstItem(items);
    } else if (auto* grid = dynamic_cast<wxGrid*>(list); grid != nullptr && grid->GetNumberRows() > 0) {
        // The longest text of the first row among the columns wholly in view.
        wxWindow* cells = grid->GetGridWindow();
        int best = -1;
        for (int column = 0; column < grid->GetNumberCols(); ++column) {
            if (grid->CalcScrolledPosition(grid->CellToRect(0, column).GetBottomRight()).x >= cells->GetClientSize().x) {
                break;
            }
            if (grid->GetColSize(column) > 0 &&
                (best < 0 || grid->GetCellValue(0, column).length() > grid->GetCellValue(0, best).length())) {
                best = column;
            }
        }
        if (best < 0 || grid->GetCellValue(0, best).length() < 4) {
            return {};
        }
        // A text a cell spans columns with (a chart's message): each column
        // narrowed, the span half as wide as the text.
        int rows = 0;
        int span = 0;
        if (grid->GetCellSize(0, best, &rows, &span) == wxGrid::CellSpan_Inside) {
            best += span;
            grid->GetCellSize(0, best, &rows, &span);
        }
        span = std::max(span, 1);
        found.text = grid->GetCellValue(0, best);
        for (int column = best; column < best + span; ++column) {
            grid->SetColSize(column, grid->GetTextExtent(found.text).x / 2 / span);
        }
        grid->ForceRefresh();
        guitest::Settle();
        const wxRect cell = grid->CellToRect(0, best);
        found.shown = wxRect(cells->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition())), cell.GetSize())
                          .Intersect(wxRect(cells->GetScreenPosition(), cells->GetClientSize()));
    }
    return found;
}

void LayoutShownLists(wxWindow* window, std::vector<wxWindow*>& lists) {
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShownOnScreen() || child->IsTopLevel()) {
            continue;
        }
        if (dynamic_cast<wxListCtrl*>(child) != nullptr || dynamic_cast<wxDataViewCtrl*>(child) != nullptr ||
            dynamic_cast<treelist::wxTreeListCtrl*>(child) != nullptr || dynamic_cast<wxGrid*>(child) != nullptr ||
            dynamic_cast<wxTreeCtrl*>(child) != nullptr) {
            lists.push_back(child);
            continue;
        }
        LayoutShownLists(child, lists);
    }
}

// The pointer rests at on a text whose tooltip shows: the window holding that
// tooltip is given a text of 3,000 characters, with spaces and without, through
// the program's one tooltip door (a tree's item is given the text, and hovered
// again from away, as the tree asks for its tooltip itself). The toolkit's tooltip
// window must lie within the work area, at the pointer, and show the text's
// beginning and end; with a screenshot name, the screen is kept for a person to
// look at.
void LayoutLongTips(const wxPoint& at, const wxPoint& away, const LayoutCutCell& cell, const std::string& what,
                    std::vector<std::string>& faults, const std::string& screenshot) {
    wxWindow* holder = wxFindWindowAtPoint(at);
    while (holder != nullptr && !holder->IsTopLevel() && holder->GetToolTipText().empty()) {
        holder = holder->GetParent();
    }
    if (holder == nullptr || holder->GetToolTipText().empty()) {
        faults.push_back(what + ": no window under the pointer holds the tooltip");
        return;
    }
    const wxString before = holder->GetToolTipText();
    const wxRect area = guitest::XWorkArea();
    const wxString texts[] = {guitest::LongTooltipText("host%d.example.test ", 3000),
                              guitest::LongTooltipText("%d,", 3000)};
    for (const wxString& text : texts) {
        const wxString all = guitest::WithoutBlanks(text);
        if (cell.setText) {
            wxUIActionSimulator mouse;
            guitest::MovePointer(mouse, away);
            guitest::PumpUntil([] { return guitest::ShownTooltipText().empty(); });
            cell.setText(text);
            guitest::Settle();
            guitest::MovePointer(mouse, at);
        } else {
            SetTooltip(holder, text);
        }
        const auto shown = [&] {
            const wxString now = guitest::WithoutBlanks(guitest::ShownTooltipText());
            return now.StartsWith(all.Left(40)) && now.EndsWith(all.Right(40)) &&
                   !guitest::ShownTooltipRect().IsEmpty();
        };
        const std::string kind = text.Contains(" ") ? " (with spaces)" : " (without spaces)";
        if (!guitest::PumpUntil(shown)) {
            faults.push_back(what + kind + ": the 3,000 characters' tooltip shows \"" +
                             guitest::ShownTooltipText().Left(80).utf8_string() + "...\"");
            continue;
        }
        const wxRect tip = guitest::ShownTooltipRect();
        if (!screenshot.empty()) {
            guitest::SaveScreen(
                wxString::FromUTF8(screenshot + (text.Contains(" ") ? "_long" : "_long_unbroken")));
        }
        if (!area.Contains(tip)) {
            faults.push_back(what + kind +
                             wxString::Format(": the tooltip lies at %d,%d %dx%d, past the work area "
                                              "%d,%d %dx%d",
                                              tip.x, tip.y, tip.width, tip.height, area.x, area.y, area.width,
                                              area.height)
                                 .utf8_string());
        }
        if (!wxRect(tip).Inflate(48).Contains(at)) {
            faults.push_back(what + kind +
                             wxString::Format(": the tooltip at %d,%d %dx%d is not at the pointer %d,%d",
                                              tip.x, tip.y, tip.width, tip.height, at.x, at.y)
                                 .utf8_string());
        }
    }
    if (cell.setText) {
        cell.setText(cell.text);
    } else {
        SetTooltip(holder, before);
    }
}

// Hovers a cut cell and reads the toolkit's tooltip window: its text must be the
// cell's whole text; then the same place with texts of 3,000 characters
// (LayoutLongTips). A cell the walk could not cut is named in the output.
void LayoutHoverCut(wxWindow* page, const std::string& what, const LayoutCutCell& cell,
                    std::vector<std::string>& walked, std::vector<std::string>& faults) {
    if (cell.text.empty()) {
        std::cout << "no row to cut: " << what << "\n";
        return;
    }
    if (cell.shown.IsEmpty() || cell.shown.width >= page->GetTextExtent(cell.text).x) {
        // A list that fits its columns to their texts again (the packet list).
        std::cout << "could not be cut: " << what << "\n";
        return;
    }
    walked.push_back(what);
    wxUIActionSimulator mouse;
    // Away first (off the page), so the tooltip is asked for anew; then, once
    // more if none showed, as a person points again.
    const wxRect around = wxGetTopLevelParent(page)->GetScreenRect();
    const wxPoint away(
        around.x > 20 ? around.x - 10 : std::min(around.GetRight() + 10, wxGetDisplaySize().x - 1),
        std::max(0, around.y + 10));
    const wxPoint at(cell.shown.x + cell.shown.width / 2, cell.shown.y + cell.shown.height / 2);
    // A tree's text, lengthened past its edge, is shown in lines.
    const auto whole = [&] {
        return cell.setText ? guitest::WithoutBlanks(guitest::ShownTooltipText()) == guitest::WithoutBlanks(cell.text)
                            : guitest::ShownTooltipText() == cell.text;
    };
    for (int time = 0; time < 2 && !whole(); ++time) {
        guitest::MovePointer(mouse, away);
        guitest::MovePointer(mouse, at);
        guitest::PumpUntil(whole);
    }
    if (!whole()) {
        faults.push_back(what + ": over \"" + cell.text.utf8_string() + "\" the tooltip shown is \"" +
                         guitest::ShownTooltipText().utf8_string() + "\"");
        return;
    }
    // The screen with the tooltip, for a person to look at.
    std::string file = "tooltip_" + what;
    std::replace_if(
        file.begin(), file.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    const bool kept =
        what.find("Chart") != std::string::npos || what.find("_tab0_1 wxDataViewCtrl") != std::string::npos ||
        what.find("DetailTreeCtrl") != std::string::npos;
    if (kept) {
        guitest::SaveScreen(wxString::FromUTF8(file));
    }
    LayoutLongTips(at, away, cell, what, faults, kept ? file : std::string());
}

// Shows each view below nav in turn and each tab of its inner tab books; in every
// list shown, cuts a cell of the first row, hovers it, and reads the tooltip. A
// live page's context (live) refreshes each view as it is shown, as its tick would.
void LayoutWalkTips(Navigatable* nav, wxWindow* page, const Notebook* pageBook, const std::string& path,
                    std::vector<std::string>& walked, std::vector<std::string>& faults,
                    PageContext* live = nullptr) {
    // A tree shown beside every view (the navigation) is walked once.
    std::set<wxWindow*> treesWalked;
    auto look = [&](const std::string& name) {
        if (live != nullptr) {
            live->Refresh(false);
        }
        guitest::Settle();
        std::vector<wxWindow*> lists;
        LayoutShownLists(page, lists);
        for (wxWindow* list : lists) {
            if (dynamic_cast<wxTreeCtrl*>(list) != nullptr && !treesWalked.insert(list).second) {
                continue;
            }
            const std::string what = name + " " +
                                     wxString(list->GetClassInfo()->GetClassName()).utf8_string() + " " +
                                     LayoutClassOf(list);
            LayoutHoverCut(page, what, LayoutCutFirstRow(list), walked, faults);
        }
    };
    LayoutVisitViews(nav, page, pageBook, path, look);
}

void LayoutReportTips(const std::string& page, const std::vector<std::string>& walked,
                      const std::vector<std::string>& faults) {
    for (const std::string& fault : faults) {
        ADD_FAILURE() << fault;
    }
    std::string all;
    std::set<std::string> lists;
    std::set<std::string> grids;
    std::set<std::string> charts;
    for (const std::string& name : walked) {
        all += "\n  " + name;
        const std::string& list = name;
        (list.find("Chart") != std::string::npos      ? charts
         : list.find(" wxGrid ") != std::string::npos ? grids
                                                      : lists)
            .insert(list);
    }
    std::cout << page << ": tooltips walked " << walked.size() << " (lists " << lists.size() << ", grids "
              << grids.size() << ", charts " << charts.size() << "):" << all << "\n";
}

// A cell cut by its column showed its whole text as a tooltip in the packet list
// but not in every list (the counter trees showed none). Every view of a trace
// page, every list it shows with rows: the first row's longest text, its column
// narrowed to half of it, hovered. Lists without rows and lists that fit their
// columns to their texts again are named in the output.
TEST_F(ListLayoutTest, EveryListOfAPageShowsACutCellWholeAsItsTooltip) {
    for (const wxSize& screen : kLayoutScreens) {
        guitest::ScreenOfSize size(screen);
        if (!size.Resizable()) {
            GTEST_SKIP() << "the display cannot show " << LayoutScreenName(screen);
        }
        TraceFilePanel* panel = OpenPagePanel(wxSize(screen.x, screen.y - 150), "trace page");
        guitest::Settle();
        std::vector<std::string> walked;
        std::vector<std::string> faults;
        LayoutWalkTips(panel, frame->get(), panel->GetNotebook(), LayoutScreenName(screen) + " trace_page",
                       walked, faults);
        LayoutReportTips(LayoutScreenName(screen) + " trace page", walked, faults);
        // The lists of the capture's page with rows: its hosts, flows, pages,
        // counters, the grids of its overview's counter sets, and the flows'
        // sequence chart.
        EXPECT_GE(walked.size(), 14u);
        EXPECT_TRUE(std::any_of(walked.begin(), walked.end(), [](const std::string& what) {
            return what.find("SequenceChart") != std::string::npos;
        })) << "no sequence chart walked";
        frame->get()->DestroyChildren();
        guitest::Settle();
        frame.reset();
    }
}

// Sends frames out of device as they stand; the number sent.
int LayoutSendFrames(const std::string& device, const std::vector<LayoutBytes>& frames) {
    const int fd = socket(AF_PACKET, SOCK_RAW, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(if_nametoindex(device.c_str()));
    to.sll_halen = 6;
    int sent = 0;
    for (const LayoutBytes& frame : frames) {
        std::memcpy(to.sll_addr, frame.data(), 6);
        sent += sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                static_cast<ssize_t>(frame.size());
    }
    close(fd);
    return sent;
}

// The same walk over the live pages: the monitor page of a monitor on a test veth
// pair after UDP traffic between hosts of one subnet, an event raised for each
// frame (so the event log holds rows), and the capture page of a capture running
// beside it. At the user's screen only: the trace page's walk covers the larger
// one, and a live page cuts the same cells with the same door.
TEST_F(ListLayoutTest, EveryListOfTheLivePagesShowsACutCellWholeAsItsTooltip) {
    LIVE_VETH_OR_SKIP(veth, adapter);
    IConfigManager& config = *IModuleRoot::GetConfigManager();
    config.GetEventSetting()->SetMinInterval(0);
    PacketEvent event;
    event.name = L"Every frame of the test's hosts, a name too long for its column";
    event.severity = 2;
    event.belongsTo = 2;
    event.actionKind = ACTION_KIND_NONE;
    auto* length = new RuleDataLength();
    length->SetMinLength(0);
    length->SetMaxLength(65535);
    event.rules.push_back(length);
    ASSERT_TRUE(config.GetPktEventConfig()->AddEvent(event));
    IMonitorObj& monitor = *IModuleRoot::GetMonitorObj();
    ASSERT_TRUE(monitor.Start(adapter, true));
    IVaEngine* live = monitor.GetVaEngine();
    ASSERT_NE(live, nullptr);
    ICaptureObj& capture = *IModuleRoot::GetCaptureObj();
    ASSERT_TRUE(capture.Start());
    std::vector<LayoutBytes> frames;
    for (uint8_t host = 1; host <= 12; ++host) {
        const LayoutParty client{host, uint16_t(40000 + host)};
        const LayoutParty server{200, 5353};
        frames.push_back(LayoutUdp(client, server, LayoutBytes(64, host)));
        frames.push_back(LayoutUdp(server, client, LayoutBytes(96, host)));
    }
    ASSERT_EQ(LayoutSendFrames(veth.Name(), frames), int(frames.size()));
    for (const wxSize& screen : {guitest::kUsersScreen}) {
        guitest::ScreenOfSize size(screen);
        if (!size.Resizable()) {
            GTEST_SKIP() << "the display cannot show " << LayoutScreenName(screen);
        }
        const std::string on = LayoutScreenName(screen) + " ";
        OpenFrame(wxSize(screen.x, screen.y - 150), "live pages");
        {
            MonitorPageContext context("::monitor", PAGE_MONITOR, live, nullptr);
            context.SetMonitorObj(&monitor);
            auto* panel = new MonitorPanel(frame->get(), &context);
            context.SetNavigatable(panel);
            Fill(panel);
            ASSERT_TRUE(guitest::PumpUntil([&] {
                context.Refresh(false);
                return live->GetEventManager()->GetTotalEventCount() >= frames.size();
            })) << live->GetEventManager()->GetTotalEventCount();
            context.Refresh(false);
            guitest::Settle();
            std::vector<std::string> walked;
            std::vector<std::string> faults;
            LayoutWalkTips(panel, frame->get(), panel->GetNotebook(), on + "monitor_page", walked, faults,
                           &context);
            LayoutReportTips(on + "monitor page", walked, faults);
            // The layered view's overviews and their counter grids, IP hosts and flows
            // with their detail lists, and the event log.
            EXPECT_GE(walked.size(), 17u);
            EXPECT_TRUE(std::any_of(walked.begin(), walked.end(), [](const std::string& what) {
                return what.find("monitor_page_2 wxDataViewCtrl") != std::string::npos;
            })) << "the event log holds no row";
            panel->Destroy();
            guitest::Settle();
        }
        {
            CapturePageContext context("::capture", PAGE_CAPTURE, capture.GetVaEngine(),
                                       capture.GetDissectEngine());
            context.SetCaptureObj(&capture);
            auto* panel = new CapturePanel(frame->get(), &context);
            context.SetNavigatable(panel);
            Fill(panel);
            // The packet list follows the capture on a timer of its own.
            panel->SelectIndex(1, false);
            EXPECT_TRUE(guitest::PumpUntil([&] {
                std::vector<wxWindow*> lists;
                LayoutShownLists(frame->get(), lists);
                return std::any_of(lists.begin(), lists.end(), [&](wxWindow* list) {
                    auto* report = dynamic_cast<wxListCtrl*>(list);
                    return report != nullptr && report->GetItemCount() >= long(frames.size());
                });
            })) << "the capture page's packet list holds no row";
            std::vector<std::string> walked;
            std::vector<std::string> faults;
            LayoutWalkTips(panel, frame->get(), panel->GetNotebook(), on + "capture_page", walked, faults,
                           &context);
            LayoutReportTips(on + "capture page", walked, faults);
            // The capture status grid; the packet list fits its columns again.
            EXPECT_GE(walked.size(), 1u);
            panel->Destroy();
            guitest::Settle();
        }
        frame.reset();
        guitest::Settle();
    }
    capture.Stop();
    capture.ClearUnsavedData();
    monitor.Stop();
}

// The top-level window classes of the program's sources (those deriving, through
// any of the program's classes, from the toolkit's dialog or frame classes), read
// from the headers and sources under gui/; a class that others derive from is a
// base and left out.
std::set<std::string> TopLevelClassesOfTheSources() {
    const std::regex declared(R"(class\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?:\s*public\s+([\w:]+))");
    std::map<std::string, std::string> bases;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TARVINE_SOURCE_DIR "/gui")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") {
            continue;
        }
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator at(text.begin(), text.end(), declared), end; at != end; ++at) {
            bases[(*at)[1]] = (*at)[2];
        }
    }
    const std::set<std::string> toolkit = {
        "wxDialog", "wxFrame", "wxTopLevelWindow", "wxPropertySheetDialog", "wxHtmlHelpFrame", "wxMiniFrame"};
    std::set<std::string> derivedFrom;
    for (const auto& [name, base] : bases) {
        derivedFrom.insert(base);
    }
    std::set<std::string> classes;
    for (const auto& [name, base] : bases) {
        std::string root = name;
        for (int depth = 0; depth < 16 && bases.count(root) != 0; ++depth) {
            root = bases[root];
        }
        if (toolkit.count(root) != 0 && derivedFrom.count(name) == 0) {
            classes.insert(name);
        }
    }
    return classes;
}

std::string DemangledClassOf(const wxWindow& window) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(window).name(), nullptr, nullptr, &status);
    const std::string demangled = status == 0 && name != nullptr ? name : typeid(window).name();
    std::free(name);
    return demangled;
}

// Fills every shown one-line or multi-line text field and editable combo box
// inside window with text, as a person pastes a long name.
int FillEveryField(wxWindow* window, const wxString& text) {
    int filled = 0;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown()) {
            continue;
        }
        if (auto* field = dynamic_cast<wxTextCtrl*>(child); field != nullptr && field->IsEditable()) {
            field->ChangeValue(text);
            ++filled;
        } else if (auto* combo = dynamic_cast<wxComboBox*>(child);
                   combo != nullptr && (combo->GetWindowStyle() & wxCB_READONLY) == 0) {
            combo->ChangeValue(text);
            ++filled;
        }
        filled += FillEveryField(child, text);
    }
    return filled;
}

// Every dialog and manager window of the program, with a text of 3,000 characters
// in every field, at a user's screen and a larger one, as the program keeps its
// windows (KeepWindowsOnScreen): as the X server holds it with its frame, each lies
// within the work area with the button it answers with on it. The walk covers
// every top-level window class of the sources but the few named below; a class
// added later fails here until it is walked.
TEST_F(DialogPlacementTest, EveryWindowWithLongTextsInItsFieldsLiesWithinTheWorkArea) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager gives a work area and frames";
    }
    KeepWindowsOnScreen();
    // Walked elsewhere, or not a window of their own to open.
    const std::map<std::string, std::string> walkedElsewhere = {
        {"MessageDialogEx", "every kind walked with long texts by the kit's box walk"},
        {"BusyDialog", "a wait panel, hidden before any box shows"},
        {"HelpViewerFrame", "placed by the help, whose own tests measure it"},
        {"MainFrame", "the main window, maximised over the work area"},
        {"NotebookNavDialog", "the notebook's page switcher, shown while Ctrl is held"},
        {"GraphInfoDlg", "the point details of a drawn graph"},
    };
    const wxString longText = wxString(3000, 'x');
    std::set<std::string> made;
    for (const wxSize& screen : {guitest::kUsersScreen, wxSize(1600, 1000)}) {
        guitest::ScreenOfSize size(screen);
        if (!size.Resizable()) {
            GTEST_SKIP() << "the X server cannot show " << screen.x << "x" << screen.y;
        }
        OpenFrame(wxSize(1024, 700), "owner");
        std::vector<LayoutCase> windows = LayoutEveryDialog(engine->GetRegisterMgr(), page.get());
        for (const LayoutCase& row : LayoutKitWindows()) {
            windows.push_back(row);
        }
        windows.push_back(
            {"options", [](wxWindow* p) { return new OptionsDlg(p, wxEmptyString, false); }, {}});
        windows.push_back({"protocol_colour",
                           [](wxWindow* p) {
                               return new ProtocolColorDlg(p, {"TCP", "UDP"}, nullptr);
                           },
                           {}});
        int walked = 0;
        int fields = 0;
        for (const LayoutCase& row : windows) {
            SCOPED_TRACE(wxString::Format("%s at %dx%d", row.name, screen.x, screen.y).utf8_string());
            wxTopLevelWindow* window = row.make(frame->get());
            ASSERT_NE(window, nullptr);
            made.insert(DemangledClassOf(*window));
            window->Show();
            guitest::WaitUntilPlaced(window);
            if (row.then) {
                row.then(*window);
            }
            fields += FillEveryField(window, longText);
            guitest::Settle();
            guitest::WaitUntilPlaced(window);
            guitest::WaitUntilServerHasItsSize(window);
            for (const std::string& fault : guitest::OffTheWorkArea(window)) {
                ADD_FAILURE() << fault;
            }
            ++walked;
            window->Destroy();
            guitest::Settle();
        }
        std::cout << "[ walked   ] " << walked << " windows, " << fields << " fields at " << screen.x << "x"
                  << screen.y << std::endl;
        frame.reset();
        guitest::Settle();
    }
    for (const std::string& name : TopLevelClassesOfTheSources()) {
        EXPECT_TRUE(made.count(name) != 0 || walkedElsewhere.count(name) != 0)
            << name << " is a window of the program that no walk opens";
    }
}

}  // namespace
