#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/regex.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/base/DisabledPanel.h"
#include "gui/base/PlaceholderView.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/HostCells.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/IcmpPanel.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/hosts/OverviewPanels.h"
#include "gui/hosts/VlanListCtrl.h"
#include "gui/kit/CategoryCtrl.h"
#include "gui/kit/CustomTab.h"
#include "gui/kit/TabContainer.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/Notebook.h"
#include "gui/kit/TabTitle.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/INetMatrixList.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/IPhyMatrixList.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/IVlanList.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/TracePageFixture.h"

// The layered view on a real trace-file page: the module root on the test's
// folder, a shared capture loaded and analysed by the engine, the shell's page
// panel on a test frame, the views made through the view registry.
namespace {

using guitest::kCaptures;
using Path = Navigator::Path;
using Names = std::vector<wxString>;

// The "IPv4 Endpoints" / "Ethernet Endpoints" rows of a capture's reference
// statistics: address -> {packets, tx packets, rx packets}.
std::map<std::string, std::vector<uint64_t>> ReferenceEndpoints(const std::string& capture,
                                                                const std::string& table) {
    std::ifstream in(kCaptures + capture + ".stats.txt");
    std::map<std::string, std::vector<uint64_t>> rows;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == table) {
            inside = true;
            continue;
        }
        if (inside && line.rfind("=====", 0) == 0) {
            break;
        }
        std::istringstream words(line);
        std::string address;
        uint64_t packets, bytes, txPackets, txBytes, rxPackets, rxBytes;
        if (inside && words >> address >> packets >> bytes >> txPackets >> txBytes >> rxPackets >> rxBytes) {
            rows[address] = {packets, txPackets, rxPackets};
        }
    }
    return rows;
}

class LayeredView : public guitest::TracePageFixture {
protected:
    // Loads and analyses a copy of a shared capture and opens its page.
    void Open(const std::string& capture) {
        ASSERT_NO_FATAL_FAILURE(LoadPage(capture));
        panel = OpenPagePanel(wxSize(1100, 640), "layered");
        const int index = panel->FindIndex("Layered View");
        ASSERT_GE(index, 0);
        layered = dynamic_cast<LayeredPanel*>(panel->GetNotebook()->GetPage(index));
        ASSERT_NE(layered, nullptr) << "the real layered view, not its placeholder";
        guitest::Settle();
    }

    // Goes to the view of the path (innermost first, under "Layered View") and
    // lets the page refresh what is shown.
    void Show(const Names& path) {
        Names full = path;
        full.push_back("Layered View");
        page->NavigateAndUpdate(full, *std::make_unique<UpdateEvent>(0));
        guitest::Settle();
    }
    template <class T>
    T* PageOf(int layer, int item) const {
        return dynamic_cast<T*>(layered->GetTree(layer)->GetItemPage(item));
    }
    HostPanel<NET_MATRIX_TRAIT>* IpHosts() const {
        return PageOf<HostPanel<NET_MATRIX_TRAIT>>(LayeredPanel::LAYER_NET, 1);
    }
    HostPanel<PHY_MATRIX_TRAIT>* MacHosts() const {
        return PageOf<HostPanel<PHY_MATRIX_TRAIT>>(LayeredPanel::LAYER_PHYSICAL, 1);
    }

    TraceFilePanel* panel = nullptr;
    LayeredPanel* layered = nullptr;
};

// The texts of a tree's navigable items.
Names ItemNames(NavTreeCtrl* tree) {
    Names names;
    for (int i = 0; i < tree->GetNavItemCount(); ++i) {
        names.push_back(tree->GetItemText(tree->GetNavItem(i)));
    }
    return names;
}

template <class Model>
wxString Cell(Model* model, unsigned row, unsigned column) {
    wxVariant value;
    model->GetValueByRow(value, row, column);
    return value.GetString();
}

// Every row of a host grid against the engine's record of the same host.
template <class Trait, class List>
void ExpectRowsEqualEngine(HostListModel<Trait>* model, const List* list) {
    ASSERT_EQ(model->Rows().Count(), list->GetCount());
    ASSERT_EQ(model->GetCount(), list->GetCount()) << "the view knows every row";
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        const auto* host = list->GetItem(i);
        const int row = model->FindRow(host->address.Load());
        ASSERT_GE(row, 0) << host->address.Load().ToString();
        EXPECT_EQ(Cell(model, row, 4), FormatCount64(host->packetsIn.Get() + host->packetsOut.Get()));
        EXPECT_EQ(Cell(model, row, 5), FormatCount64(host->packetsIn.Get()));
        EXPECT_EQ(Cell(model, row, 6), FormatCount64(host->packetsOut.Get()));
        EXPECT_EQ(Cell(model, row, 1), FormatByteSize(host->bytesIn.Get() + host->bytesOut.Get()));
        EXPECT_EQ(Cell(model, row, 7), AbsTimeText(host->firstSeen.Get()));
    }
}

TEST_F(LayeredView, ThreeLayersWithTheirItemsOnATraceFilePage) {
    Open("http.pcap");
    CategoryCtrl* layers = layered->GetCategoryCtrl();
    ASSERT_EQ(layers->GetCategoryCount(), 3);
    EXPECT_EQ(layered->FindIndex("Application"), 0);
    EXPECT_EQ(layered->FindIndex("Net/Transport"), 1);
    EXPECT_EQ(layered->FindIndex("Physical"), 2);
    EXPECT_EQ(layered->FindIndex("physical"), -1);
    EXPECT_EQ(ItemNames(layered->GetTree(0)),
              (Names{"Overview", "HTTP - World Wide Web", "QQ - Tencent IM", "DNS - Name Resolution",
                     "POP3 - Incoming Mail", "SMTP - Outgoing Mail", "Others - Unclassified"}))
        << "the overview, then every application of the engine in its order";
    EXPECT_EQ(ItemNames(layered->GetTree(1)), (Names{"Overview", "IP Hosts", "ICMP Analysis"}));
    EXPECT_EQ(ItemNames(layered->GetTree(2)), (Names{"Overview", "MAC Hosts", "VLAN"}));
    EXPECT_EQ(layered->GetTree(1)->FindIndex("ip hosts"), -1) << "names are exact";
    EXPECT_EQ(layered->GetTree(1)->GetItemPage(3), nullptr);
    EXPECT_EQ(layered->GetTree(1)->GetItemPage(-1), nullptr);

    // The application layer opens on its overview; the others have theirs selected.
    EXPECT_EQ(layered->GetCurrentIndex(), 0);
    EXPECT_EQ(layered->GetShownPage(), layered->GetTree(0)->GetItemPage(0));
    EXPECT_EQ(layered->GetTree(1)->GetCurrentIndex(), 0);
    EXPECT_EQ(layered->GetTree(2)->GetCurrentIndex(), 0);
    EXPECT_NE(PageOf<NetOverviewPnl>(1, 0), nullptr);
    EXPECT_NE(IpHosts(), nullptr);
    EXPECT_NE(PageOf<IcmpPanel>(1, 2), nullptr);
    EXPECT_NE(PageOf<PhyOverviewPnl>(2, 0), nullptr);
    EXPECT_NE(MacHosts(), nullptr);
    EXPECT_NE(PageOf<VlanListCtrl>(2, 2), nullptr);

    // A screenshot of every item, reached by name as a jump reaches it.
    const struct {
        Names path;
        const char* shot;
    } items[] = {
        {{"Overview", "Application"}, "hosts_application_overview"},
        {{"Overview", "Net/Transport"}, "hosts_net_overview"},
        {{"IP Hosts", "Net/Transport"}, "hosts_ip_hosts"},
        {{"ICMP Analysis", "Net/Transport"}, "hosts_icmp_analysis"},
        {{"Overview", "Physical"}, "hosts_physical_overview"},
        {{"MAC Hosts", "Physical"}, "hosts_mac_hosts"},
        {{"VLAN", "Physical"}, "hosts_vlan"},
    };
    for (const auto& item : items) {
        Show(item.path);
        const int layer = layered->FindIndex(item.path[1]);
        const int index = layered->GetTree(layer)->FindIndex(item.path[0]);
        EXPECT_EQ(layered->GetCurrentIndex(), layer) << item.shot;
        EXPECT_EQ(layered->GetShownPage(), layered->GetTree(layer)->GetItemPage(index)) << item.shot;
        EXPECT_TRUE(layered->GetShownPage()->IsShownOnScreen()) << item.shot;
        guitest::SaveScreenshot(frame->get(), item.shot);
    }
}

TEST_F(LayeredView, HostListsHoldWhatTheEngineCounted) {
    Open("http.pcap");
    Show({"IP Hosts", "Net/Transport"});
    HostListModel<NET_MATRIX_TRAIT>* ip = IpHosts()->GetHostGrid()->GetModel();
    ExpectRowsEqualEngine(ip, engine->GetNetHostList());
    // And what the reference statistics count for each endpoint.
    const auto reference = ReferenceEndpoints("http.pcap", "IPv4 Endpoints");
    ASSERT_EQ(reference.size(), 2u);
    for (const auto& [address, counts] : reference) {
        int row = -1;
        for (unsigned i = 0; i < ip->GetCount(); ++i) {
            row = Cell(ip, i, 0) == address ? static_cast<int>(i) : row;
        }
        ASSERT_GE(row, 0) << address;
        EXPECT_EQ(Cell(ip, row, 4), FormatCount64(counts[0])) << address;
        EXPECT_EQ(Cell(ip, row, 6), FormatCount64(counts[1])) << address << " sent";
        EXPECT_EQ(Cell(ip, row, 5), FormatCount64(counts[2])) << address << " received";
    }

    // A click on a host's row shows its conversations.
    HostListGrid<NET_MATRIX_TRAIT>* grid = IpHosts()->GetHostGrid();
    const wxDataViewItem item = ip->GetItem(1);
    const wxRect rect = grid->GetItemRect(item, grid->GetColumn(0));
    ASSERT_FALSE(rect.IsEmpty());
    guitest::Click(grid, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    ASSERT_TRUE(guitest::PumpUntil([&] { return IpHosts()->GetMatrixGrid()->GetModel()->GetCount() > 0; }));
    EXPECT_TRUE(IpHosts()->GetMatrixGrid()->GetModel()->Rows().Host() == ip->GetRowAddress(item));
    guitest::SaveScreenshot(frame->get(), "hosts_ip_host_clicked");

    Show({"MAC Hosts", "Physical"});
    ExpectRowsEqualEngine(MacHosts()->GetHostGrid()->GetModel(), engine->GetPhyHostList());
    EXPECT_EQ(MacHosts()->GetHostGrid()->GetModel()->GetCount(),
              ReferenceEndpoints("http.pcap", "Ethernet Endpoints").size());
    guitest::SaveScreenshot(frame->get(), "hosts_mac_hosts_filled");
}

TEST_F(LayeredView, AJumpLandsOnTheHostRowAndShowsItsConversations) {
    Open("http.pcap");
    const uint8_t clientIp[4] = {10, 99, 1, 10};
    const Address client(Address::IPV4, clientIp);
    page->JumpToHost(client);
    guitest::Settle();
    EXPECT_EQ(panel->GetCurrent(), (Path{1, 1, 1})) << "IP Hosts in Net/Transport in Layered View";
    HostListGrid<NET_MATRIX_TRAIT>* grid = IpHosts()->GetHostGrid();
    ASSERT_TRUE(grid->HasSelection());
    const unsigned row = grid->GetModel()->GetRow(grid->GetSelection());
    EXPECT_TRUE(grid->GetModel()->GetRowAddress(grid->GetSelection()) == client);
    EXPECT_EQ(static_cast<int>(row), grid->GetModel()->FindRow(client));

    // The conversations below are the engine's pairs of that host.
    HostMatrixModel<NET_MATRIX_TRAIT>* pairs = IpHosts()->GetMatrixGrid()->GetModel();
    std::vector<const NET_MATRIX*> expected;
    engine->GetNetMatrixList()->GetHostItems(client, expected);
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(pairs->GetCount(), 1u);
    EXPECT_TRUE(pairs->Rows().Host() == client);
    EXPECT_EQ(Cell(pairs, 0, 0), FormatAddress(expected[0]->a.Load()));
    EXPECT_EQ(Cell(pairs, 0, 3), FormatCount64(expected[0]->bytesAtoB.Get()));
    guitest::SaveScreenshot(frame->get(), "hosts_jump_to_ip_host");

    // A header click sorts; the selected host stays selected on its new row.
    for (const bool descending : {true, false}) {
        ASSERT_TRUE(grid->GetModel()->Sort(0, descending));
        ASSERT_TRUE(grid->HasSelection());
        EXPECT_TRUE(grid->GetModel()->GetRowAddress(grid->GetSelection()) == client);
    }

    // A MAC jump lands in the physical layer; the IP list keeps its selection.
    const uint8_t serverMac[6] = {0x52, 0x54, 0x00, 0x6b, 0x12, 0x20};
    const Address server(Address::MAC, serverMac);
    page->JumpToHost(server);
    guitest::Settle();
    EXPECT_EQ(panel->GetCurrent(), (Path{1, 2, 1}));
    HostListGrid<PHY_MATRIX_TRAIT>* macs = MacHosts()->GetHostGrid();
    ASSERT_TRUE(macs->HasSelection());
    EXPECT_TRUE(macs->GetModel()->GetRowAddress(macs->GetSelection()) == server);
    EXPECT_EQ(MacHosts()->GetMatrixGrid()->GetModel()->GetCount(), 1u)
        << "the server spoke to the client only";
    EXPECT_TRUE(grid->HasSelection());

    // Back returns to the IP hosts, forward to the MAC hosts, across layers.
    panel->GoBackward();
    EXPECT_EQ(layered->GetCurrentIndex(), LayeredPanel::LAYER_NET);
    EXPECT_EQ(layered->GetShownPage(), IpHosts());
    panel->GoForward();
    EXPECT_EQ(layered->GetCurrentIndex(), LayeredPanel::LAYER_PHYSICAL);
    EXPECT_EQ(layered->GetShownPage(), MacHosts());

    // An address the list does not hold selects nothing new.
    const uint8_t stranger[6] = {0x02, 0, 0, 0, 0, 1};
    page->JumpToHost(Address(Address::MAC, stranger));
    EXPECT_TRUE(macs->GetModel()->GetRowAddress(macs->GetSelection()) == server);
    guitest::SaveScreenshot(frame->get(), "hosts_jump_to_mac_host");
}

TEST_F(LayeredView, UserChoicesAreHistory) {
    Open("http.pcap");
    panel->GetNotebook()->SetSelection(1);
    guitest::Settle();
    EXPECT_EQ(panel->GetCurrent(), (Path{0, 0, 1})) << "the application overview";
    // The user picks the physical layer: its overview, selected at construction.
    layered->GetCategoryCtrl()->SetSelection(2, true);
    guitest::Settle();
    EXPECT_EQ(layered->GetShownPage(), PageOf<PhyOverviewPnl>(2, 0));
    EXPECT_EQ(panel->GetCurrent(), (Path{0, 2, 1}));
    // Then "VLAN" in its tree.
    layered->GetTree(2)->SelectItem(layered->GetTree(2)->GetNavItem(2));
    guitest::Settle();
    EXPECT_EQ(layered->GetShownPage(), PageOf<VlanListCtrl>(2, 2));
    EXPECT_EQ(panel->GetCurrent(), (Path{2, 2, 1}));
    // Selecting the item already shown changes nothing.
    layered->GetTree(2)->SelectIndex(2, true);
    EXPECT_EQ(panel->GetBackList().back(), (Path{0, 2, 1}));
    panel->GoBackward();
    EXPECT_EQ(layered->GetShownPage(), PageOf<PhyOverviewPnl>(2, 0));
    EXPECT_EQ(layered->GetTree(2)->GetCurrentIndex(), 0);
}

TEST_F(LayeredView, ErrorsOnlyOnTraceFilePagesAndTheCountersOfTheCaptures) {
    Open("arp-vlan.pcap");
    Show({"Overview", "Physical"});
    auto* physical = PageOf<PhyOverviewPnl>(2, 0);
    EXPECT_EQ(physical->GetGroupTitles(), (Names{"General", "Size Distribution", "Errors", "ARP"}));
    PhysicalSummary summary;
    engine->GetPhysicalSummary(summary);
    EXPECT_EQ(physical->GetValue("General", "Packets"), FormatCount64(summary.totalPackets));
    EXPECT_EQ(physical->GetValue("General", "Packets"), "36");
    EXPECT_NE(physical->GetValue("General", "Start Time"), "N/A");
    EXPECT_EQ(physical->GetValue("ARP", "Total Packets"),
              FormatCount64(static_cast<uint64_t>(engine->GetStatistic(2u << 16 | 0) + 0.5)));
    guitest::SaveScreenshot(frame->get(), "hosts_physical_overview_arp_vlan");

    // The VLANs of the trunk: 100 and 200 tagged (the untagged VLAN 1 is no tag).
    Show({"VLAN", "Physical"});
    auto* vlans = PageOf<VlanListCtrl>(2, 2);
    ASSERT_EQ(vlans->GetItemCount(), static_cast<long>(engine->GetVlanList()->GetCount()));
    Names ids;
    for (long i = 0; i < vlans->GetItemCount(); ++i) {
        ids.push_back(vlans->OnGetItemText(i, 1));
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (Names{"100", "200"}));
    for (long i = 0; i < vlans->GetItemCount(); ++i) {
        const VLAN_ENTRY* vlan = vlans->Rows().Row(i);
        EXPECT_EQ(vlans->OnGetItemText(i, 2), FormatCount64(vlan->packets.Get()));
        EXPECT_EQ(vlans->OnGetItemText(i, 0), "");
    }
    guitest::SaveScreenshot(frame->get(), "hosts_vlan_arp_vlan");
    // Below its rows the list is painted in the list colour like the host grids: it
    // used to be the window's grey once it held rows, and looked disabled.
    {
        const wxImage shot(guitest::SaveScreenshot(frame->get(), "hosts_vlan_list"), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(shot.IsOk());
        wxRect last;
        ASSERT_TRUE(vlans->GetItemRect(vlans->GetItemCount() - 1, last));
        const wxPoint origin = frame->get()->ScreenToClient(vlans->GetScreenPosition());
        const wxPoint below(origin.x + vlans->GetSize().x / 2,
                            std::min(origin.y + vlans->GetSize().y - 6, origin.y + last.GetBottom() + 60));
        ASSERT_GT(below.y, origin.y + last.GetBottom() + 4) << "no room below the rows";
        ASSERT_TRUE(wxRect(shot.GetSize()).Contains(below));
        const wxColour blank(shot.GetRed(below.x, below.y), shot.GetGreen(below.x, below.y),
                             shot.GetBlue(below.x, below.y));
        EXPECT_EQ(blank, wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)) << blank.GetAsString().ToStdString();
    }

    // A page on a null engine (the monitor before it starts) shows zeros and no errors group.
    PageContext empty("::monitor", PAGE_MONITOR, nullptr, nullptr);
    auto* idle = new PhyOverviewPnl(frame->get(), &empty);
    EXPECT_EQ(idle->GetGroupTitles(), (Names{"General", "Size Distribution", "ARP"}));
    EXPECT_EQ(idle->GetValue("General", "Start Time"), "N/A");
    EXPECT_EQ(idle->GetValue("Size Distribution", "<= 64"), "0 (0.00%)");
    idle->Destroy();
}

TEST_F(LayeredView, IcmpCountersOfTheCapture) {
    Open("icmp-frag.pcap");
    Show({"ICMP Analysis", "Net/Transport"});
    auto* icmp = PageOf<IcmpPanel>(1, 2);
    uint32_t counters[39] = {};
    engine->GetIcmpCounters(counters);
    for (size_t i = 0; i < 39; ++i) {
        EXPECT_EQ(icmp->GetValueText(i), FormatCount(counters[i])) << i;
    }
    EXPECT_NE(icmp->GetValueText(0), "0") << "echo replies";
    EXPECT_NE(icmp->GetValueText(5), "0") << "port unreachable";
    guitest::SaveScreenshot(frame->get(), "hosts_icmp_analysis_icmp_frag");

    Show({"Overview", "Net/Transport"});
    NetSummary net;
    engine->GetNetSummary(net);
    auto* overview = PageOf<NetOverviewPnl>(1, 0);
    EXPECT_EQ(overview->GetValue("General", "ICMP Packets"), FormatCount64(net.icmpPackets));
    EXPECT_EQ(overview->GetValue("Advanced", "Fragment Packets"), FormatCount(net.fragmentPackets));
    guitest::SaveScreenshot(frame->get(), "hosts_net_overview_icmp_frag");
}

TEST_F(LayeredView, ReanalysisEmptiesAndRefillsEveryList) {
    Open("arp-vlan.pcap");
    Show({"MAC Hosts", "Physical"});
    HostListGrid<PHY_MATRIX_TRAIT>* macs = MacHosts()->GetHostGrid();
    const unsigned hosts = macs->GetModel()->GetCount();
    ASSERT_GT(hosts, 0u);
    macs->SelectRow(0);
    const unsigned pairs = MacHosts()->GetMatrixGrid()->GetModel()->GetCount();
    ASSERT_GT(pairs, 0u);
    auto* vlans = PageOf<VlanListCtrl>(2, 2);
    page->Refresh(true);
    ASSERT_EQ(vlans->GetItemCount(), 2);

    // The engine frees its records, then the page hears of it: every list is
    // empty at once.
    engine->Reset();
    page->Reset();
    EXPECT_EQ(macs->GetModel()->GetCount(), 0u);
    EXPECT_EQ(MacHosts()->GetMatrixGrid()->GetModel()->GetCount(), 0u);
    EXPECT_EQ(vlans->GetItemCount(), 0);
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);

    // The same trace again ends at the same times: the lists still refill.
    page->Refresh(true);
    EXPECT_EQ(macs->GetModel()->GetCount(), hosts);
    EXPECT_EQ(vlans->GetItemCount(), 2);
    ExpectRowsEqualEngine(macs->GetModel(), engine->GetPhyHostList());
    EXPECT_EQ(MacHosts()->GetMatrixGrid()->GetModel()->GetCount(), 0u) << "no host until one is selected";
    macs->SelectRow(0);
    EXPECT_EQ(MacHosts()->GetMatrixGrid()->GetModel()->GetCount(), pairs);
}

TEST_F(LayeredView, DisabledModulesGiveTheirPanels) {
    ModuleConfig modules;
    modules.ipHost = false;
    modules.macMatrix = false;
    modules.phyOverview = false;  // the ARP analysis alone keeps the physical overview
    modules.phyVlan = false;
    // The engines and views take the options active when the configuration was
    // loaded: store them, then load again as a restart would.
    ASSERT_TRUE(GetGeneralConfig()->SetModuleConfig(modules));
    IModuleRoot::GetConfigManager()->SaveAll();
    SetConfigManager(nullptr);
    IModuleRoot::RealseInstance();
    IModuleRoot::Initialize(guitest::TestHome() + "program");
    SetConfigManager(IModuleRoot::GetConfigManager());
    ASSERT_TRUE(GetGeneralConfig()->GetActiveModuleConfig() == modules);
    Open("http.pcap");
    auto* ipHosts = dynamic_cast<DisabledPanel*>(layered->GetTree(1)->GetItemPage(1));
    ASSERT_NE(ipHosts, nullptr);
    EXPECT_EQ(ipHosts->GetFirstLine(), "IP Hosts is currently disabled.");
    EXPECT_EQ(ipHosts->GetOptionPage(), "Analysis Modules");
    auto* vlan = dynamic_cast<DisabledPanel*>(layered->GetTree(2)->GetItemPage(2));
    ASSERT_NE(vlan, nullptr);
    EXPECT_EQ(vlan->GetFirstLine(), "VLAN is currently disabled.");
    EXPECT_NE(PageOf<PhyOverviewPnl>(2, 0), nullptr);
    ASSERT_NE(MacHosts(), nullptr);
    EXPECT_EQ(MacHosts()->GetMatrixGrid(), nullptr);
    auto* macMatrix = dynamic_cast<DisabledPanel*>(MacHosts()->GetMatrixWindow());
    ASSERT_NE(macMatrix, nullptr);
    EXPECT_EQ(macMatrix->GetFirstLine(), "MAC Matrix is currently disabled.");

    // A jump to an IP address ends at the disabled panel.
    const uint8_t clientIp[4] = {10, 99, 1, 10};
    page->JumpToHost(Address(Address::IPV4, clientIp));
    guitest::Settle();
    EXPECT_EQ(layered->GetShownPage(), ipHosts);
    guitest::SaveScreenshot(frame->get(), "hosts_ip_hosts_disabled");
    // Selecting a MAC host with the conversations off does nothing below.
    Show({"MAC Hosts", "Physical"});
    MacHosts()->GetHostGrid()->SelectRow(0);
    guitest::SaveScreenshot(frame->get(), "hosts_mac_matrix_disabled");
}

// Host, conversation, VLAN and overview times used to be whole seconds, so every
// host of a trace shorter than a second started and ended at the same time and
// the physical overview said "Duration 00:00:00". They show milliseconds, as the
// status bar does.
TEST_F(LayeredView, TimesToTheMillisecond) {
    Open("smtp.pcap");  // 0.6 s, all within one second
    const wxRegEx absolute("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}$");
    ASSERT_TRUE(absolute.IsValid());
    const AddressNamer namer = [](const Address& address) { return FormatAddress(address); };
    std::set<wxString> times;
    IPhyHostList* hosts = engine->GetPhyHostList();
    ASSERT_GT(hosts->GetCount(), 1u);
    for (uint32_t i = 0; i < hosts->GetCount(); ++i) {
        for (int column : {7, 8}) {
            const wxString text = HostCellText(*hosts->GetItem(i), column, namer);
            EXPECT_TRUE(absolute.Matches(text)) << text;
            times.insert(text);
        }
    }
    EXPECT_GT(times.size(), 1u) << "hosts of one second tell their times apart";
    IPhyMatrixList* pairs = engine->GetPhyMatrixList();
    ASSERT_GT(pairs->GetCount(), 0u);
    for (uint32_t i = 0; i < pairs->GetCount(); ++i) {
        const wxString first = MatrixCellText(*pairs->GetItem(i), 6, namer);
        const wxString last = MatrixCellText(*pairs->GetItem(i), 7, namer);
        EXPECT_TRUE(absolute.Matches(first)) << first;
        EXPECT_TRUE(absolute.Matches(last)) << last;
        EXPECT_LE(first, last);
    }
    // The grid shows the same text.
    Show({"MAC Hosts", "Physical"});
    HostListModel<PHY_MATRIX_TRAIT>* model = MacHosts()->GetHostGrid()->GetModel();
    ASSERT_GT(model->GetCount(), 0u);
    EXPECT_TRUE(absolute.Matches(Cell(model, 0, 7))) << Cell(model, 0, 7);
    // Whole in its column: the milliseconds are not cut off.
    HostListGrid<PHY_MATRIX_TRAIT>* grid = MacHosts()->GetHostGrid();
    wxClientDC dc(grid);
    dc.SetFont(grid->GetFont());
    for (unsigned column : {7u, 8u}) {
        EXPECT_LT(dc.GetTextExtent(Cell(model, 0, column)).x, grid->GetColumn(column)->GetWidth())
            << Cell(model, 0, column);
    }

    // The physical overview's start, update and duration.
    PhysicalSummary physical;
    ASSERT_TRUE(engine->GetPhysicalSummary(physical));
    const std::vector<wxString> values = PhyOverviewValues(physical, false, nullptr);
    EXPECT_TRUE(absolute.Matches(values[7])) << values[7];
    EXPECT_TRUE(absolute.Matches(values[8])) << values[8];
    EXPECT_EQ(values[9], "00:00:00.599") << "capinfos: 0.599586 seconds";

    // A VLAN's first and last frame.
    VLAN_ENTRY vlan;
    vlan.firstSeen.Set(physical.firstFrameTime);
    vlan.lastSeen.Set(physical.lastFrameTime);
    EXPECT_EQ(VlanCellText(vlan, 7), values[7]);
    EXPECT_EQ(VlanCellText(vlan, 8), values[8]);
}

// A user's clicks, as X delivers them, while the page ticks: the "Layered View"
// tab, the layer's button, "IP Hosts" in its tree, then a host row. The tree keeps
// no hold of the pointer and lies wholly left of the page, so the row press lands
// in the host list and leaves the layer on "IP Hosts".
TEST_F(LayeredView, ARowPressRightAfterATreeChoiceStaysOnThatView) {
    Open("http.pcap");
    CustomTab* tab = nullptr;
    for (wxWindow* child : panel->GetNotebook()->GetTabContainer()->GetChildren()) {
        auto* candidate = dynamic_cast<CustomTab*>(child);
        tab = candidate != nullptr && candidate->GetText() == "Layered View" ? candidate : tab;
    }
    ASSERT_NE(tab, nullptr);
    guitest::Click(tab);
    ASSERT_TRUE(guitest::PumpUntil([&] { return layered->IsShownOnScreen(); }));
    CategoryCtrl* layers = layered->GetCategoryCtrl();
    guitest::Click(layers->GetButton(LayeredPanel::LAYER_NET));
    ASSERT_TRUE(guitest::PumpUntil([&] { return layered->GetCurrentIndex() == LayeredPanel::LAYER_NET; }));
    EXPECT_EQ(layered->GetShownPage(), PageOf<NetOverviewPnl>(LayeredPanel::LAYER_NET, 0));

    NavTreeCtrl* tree = layered->GetTree(LayeredPanel::LAYER_NET);
    wxRect label;
    ASSERT_TRUE(tree->GetBoundingRect(tree->GetNavItem(1), label, true));
    guitest::Click(tree, wxPoint(label.x + label.width / 2, label.y + label.height / 2));
    ASSERT_TRUE(guitest::PumpUntil([&] { return layered->GetShownPage() == IpHosts(); }));

    const wxRect treeRect = tree->GetScreenRect();
    EXPECT_LT(treeRect.GetRight(), IpHosts()->GetScreenPosition().x) << "the tree lies under the page";
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    page->StartTimer(200);  // the page's ticks, as a monitor page has them
    HostListGrid<NET_MATRIX_TRAIT>* grid = IpHosts()->GetHostGrid();
    ASSERT_TRUE(guitest::PumpUntil([&] { return grid->GetModel()->GetCount() >= 2; }));
    guitest::Settle();
    const wxDataViewItem item = grid->GetModel()->GetItem(1);
    const wxRect rect = grid->GetItemRect(item, grid->GetColumn(0));
    ASSERT_FALSE(rect.IsEmpty());
    guitest::Click(grid, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    guitest::Settle();

    EXPECT_EQ(layered->GetCurrentIndex(), LayeredPanel::LAYER_NET);
    EXPECT_EQ(tree->GetCurrentIndex(), 1) << "the tree still on \"IP Hosts\"";
    EXPECT_EQ(layered->GetShownPage(), IpHosts());
    EXPECT_TRUE(grid->HasSelection() && grid->GetSelection() == item) << "the press selected the row";
    EXPECT_EQ(panel->GetCurrent(), (Path{1, 1, 1}));
    guitest::SaveScreenshot(frame->get(), "hosts_row_press_after_tree_choice");
    page->StopTimer(false);
}

}  // namespace
