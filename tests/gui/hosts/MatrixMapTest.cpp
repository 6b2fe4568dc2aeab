#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/DisabledPanel.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/MatrixMapPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/Notebook.h"
#include "gui/shell/TraceFilePanel.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/RuleData.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/TracePageFixture.h"

// The matrix map panel on a real trace-file page: the module root on the test's
// folder, a shared capture loaded and analysed by the engine, the maps driven by
// the page's updates and by simulated mouse input.
namespace {

using guitest::kCaptures;
using IpMap = MatrixMap<NET_MATRIX_TRAIT>;
using MacMap = MatrixMap<PHY_MATRIX_TRAIT>;

// The addresses of a reference endpoint table ("IPv4 Endpoints", "Ethernet Endpoints").
std::set<std::string> ReferenceHosts(const std::string& capture, const std::string& table) {
    std::ifstream in(kCaptures + capture + ".stats.txt");
    std::set<std::string> hosts;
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
        uint64_t packets = 0;
        if (inside && words >> address >> packets) {
            hosts.insert(address);
        }
    }
    return hosts;
}

template <class Map>
std::set<std::string> Shown(const Map& map) {
    std::set<std::string> shown;
    for (const Address& address : map.GetShownAddresses()) {
        shown.insert(address.ToString());
    }
    return shown;
}

template <class Map>
std::set<std::string> FirstHosts(const Map& map) {
    std::set<std::string> first;
    for (size_t i = 0; i < map.GetNodeCount(); ++i) {
        first.insert(map.GetHosts()[i]->address.Load().ToString());
    }
    return first;
}

// Records the pens and figures of the conversation lines.
class RecordingPainter : public MatrixLinePainter {
public:
    struct Figure {
        uint32_t bgr;
        int width;
        bool circle;
        MapPoint from, to;  // a circle: its centre, and (radius, 0)
    };
    void SetLinePen(uint32_t bgr, int width) override {
        m_bgr = bgr;
        m_width = width;
        ++penChanges;
    }
    void Line(MapPoint from, MapPoint to) override { figures.push_back({m_bgr, m_width, false, from, to}); }
    void Circle(MapPoint centre, int radius) override {
        figures.push_back({m_bgr, m_width, true, centre, {radius, 0}});
    }
    std::vector<Figure> figures;
    int penChanges = 0;

private:
    uint32_t m_bgr = 0;
    int m_width = 0;
};

// A libpcap file of UDP frames, one a second, each (source, destination) as the
// last two bytes of 10.0.x.x and 02:00:00:00:x:x.
void WriteUdpCapture(const std::string& path, const std::vector<std::pair<int, int>>& frames) {
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    u32(0xa1b2c3d4);
    u16(2);
    u16(4);
    u32(0);
    u32(0);
    u32(65535);
    u32(1);
    uint32_t second = 1000;
    for (const auto& [from, to] : frames) {
        const uint8_t fromHigh = uint8_t(from >> 8), fromLow = uint8_t(from);
        const uint8_t toHigh = uint8_t(to >> 8), toLow = uint8_t(to);
        const uint8_t frame[42] = {2, 0, 0, 0, toHigh, toLow, 2, 0, 0, 0, fromHigh, fromLow, 0x08, 0x00,
                                   // IPv4, 28 bytes, UDP, checksum 0 (not checked by the maps)
                                   0x45, 0, 0, 28, 0, 1, 0, 0, 64, 17, 0, 0, 10, 0, fromHigh, fromLow, 10, 0,
                                   toHigh, toLow,
                                   // UDP 5000 -> 5001, 8 bytes
                                   0x13, 0x88, 0x13, 0x89, 0, 8, 0, 0};
        u32(second++);
        u32(0);
        u32(sizeof frame);
        u32(sizeof frame);
        out.write(reinterpret_cast<const char*>(frame), sizeof frame);
    }
}

class MatrixMapView : public guitest::TracePageFixture {
protected:
    // Loads and analyses a capture (a shared one by name, or a path) and opens its
    // page: the matrix map panel alone on a frame, or the whole page panel.
    void Open(const std::string& capture, bool wholePage = false) {
        ASSERT_NO_FATAL_FAILURE(LoadPage(capture));
        const wxSize size(1000, 700);
        if (wholePage) {
            pagePanel = OpenPagePanel(size, "matrix map");
            const int index = pagePanel->FindIndex("Matrix Map");
            ASSERT_GE(index, 0);
            panel = dynamic_cast<MatrixMapPanel*>(pagePanel->GetNotebook()->GetPage(index));
            ASSERT_NE(panel, nullptr) << "the real matrix map, not a stand-in";
            pagePanel->GetNotebook()->SetSelection(index);
            (*frame)->Layout();
        } else {
            OpenFrame(size, "matrix map");
            panel = new MatrixMapPanel(frame->get(), page.get());
            Fill(panel);
        }
        guitest::Settle();
        Tick();
    }
    // One refresh of the page, then the repaint.
    void Tick() {
        page->Refresh(true);
        guitest::Settle();
        if (panel->GetShownWindow() != nullptr) {
            panel->GetShownWindow()->Update();
        }
        guitest::Settle();
    }
    void Command(int id) {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(panel->GetToolBar());
        panel->GetToolBar()->GetEventHandler()->ProcessEvent(event);
        guitest::Settle();
    }
    void ChooseHostCount(const wxString& count) {
        wxChoice* choice = panel->GetHostCountChoice();
        ASSERT_NE(choice->FindString(count), wxNOT_FOUND);
        choice->SetStringSelection(count);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetString(count);
        choice->GetEventHandler()->ProcessEvent(event);
        guitest::Settle();
    }
    // The tool's enabled state and check mark after an update-UI pass.
    std::pair<bool, bool> Tool(int id) {
        panel->GetToolBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return {panel->GetToolBar()->GetToolEnabled(id), panel->GetToolBar()->GetToolToggled(id)};
    }
    // A point of the map's virtual area on the screen.
    template <class Map>
    wxPoint OnScreen(Map* map, MapPoint point) {
        return map->ClientToScreen(map->CalcScrolledPosition(wxPoint(point.x, point.y)));
    }
    template <class Map>
    wxPoint LabelOf(Map* map, const Address& host) {
        MapPoint centre;
        wxRect label;
        EXPECT_TRUE(map->FindNode(host, centre, label)) << host.ToString();
        return OnScreen(map, {label.x + label.width / 2, label.y + label.height / 2});
    }
    // Moves the pointer in steps, as a hand would.
    void MoveTo(wxUIActionSimulator& mouse, const wxPoint& from, const wxPoint& to) {
        for (int step = 1; step <= 8; ++step) {
            guitest::MovePointer(mouse, from + (to - from) * step / 8);
        }
    }

    TraceFilePanel* pagePanel = nullptr;
    MatrixMapPanel* panel = nullptr;
};

const Address kClient(Address::IPV4, "\x0a\x63\x01\x0a");  // 10.99.1.10
const Address kServer(Address::IPV4, "\x0a\x63\x01\x14");  // 10.99.1.20

TEST_F(MatrixMapView, IpAndMacMapsShowTheCapturesHostsAndConversations) {
    Open("mixed.pcap");
    IpMap* ip = panel->GetIpMap();
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(panel->GetShownWindow(), ip) << "the stored map type 0";
    EXPECT_EQ(ip->GetHostCount(), 6u);
    EXPECT_EQ(ip->GetPairCount(), 5u);
    EXPECT_EQ(Shown(*ip), ReferenceHosts("mixed.pcap", "IPv4 Endpoints"));
    for (const Address& host : ip->GetShownAddresses()) {
        MapPoint centre;
        wxRect label;
        ASSERT_TRUE(ip->FindNode(host, centre, label));
        EXPECT_GT(label.width, 20) << host.ToString() << ": its label is drawn";
        EXPECT_TRUE(wxRect(0, 0, ip->GetVirtualArea().x, ip->GetVirtualArea().y).Contains(label));
    }
    EXPECT_EQ(Tool(ID_MATRIX_IP_MAP), std::make_pair(true, true));
    EXPECT_EQ(Tool(ID_MATRIX_MAC_MAP), std::make_pair(true, false));
    guitest::SaveScreenshot(frame->get(), "matrix_map_ip");

    // The other layer: shown, stored, and checked on the toolbar.
    Command(ID_MATRIX_MAC_MAP);
    MacMap* mac = panel->GetMacMap();
    ASSERT_EQ(panel->GetShownWindow(), mac);
    EXPECT_FALSE(ip->IsShown());
    EXPECT_EQ(GetGeneralConfig()->GetMatrixConfig().matrixType, 1);
    Tick();
    EXPECT_EQ(mac->GetHostCount(), 7u);
    EXPECT_EQ(mac->GetPairCount(), 7u);
    EXPECT_EQ(Shown(*mac), ReferenceHosts("mixed.pcap", "Ethernet Endpoints"));
    EXPECT_EQ(Tool(ID_MATRIX_IP_MAP), std::make_pair(true, false));
    EXPECT_EQ(Tool(ID_MATRIX_MAC_MAP), std::make_pair(true, true));
    guitest::SaveScreenshot(frame->get(), "matrix_map_mac");
    // The shown layer's tool again changes nothing.
    Command(ID_MATRIX_MAC_MAP);
    EXPECT_EQ(panel->GetShownWindow(), mac);

    // The next page opens on the stored layer.
    auto* next = new MatrixMapPanel(frame->get(), page.get());
    EXPECT_EQ(next->GetShownWindow(), next->GetMacMap());
    next->Destroy();
}

TEST_F(MatrixMapView, APageWithoutDataSaysSo) {
    // The monitor page before monitoring started: no engine at all.
    PageContext empty("::monitor", PAGE_MONITOR, nullptr, nullptr);
    frame = std::make_unique<guitest::TestFrame>(wxSize(800, 500), "matrix map");
    panel = new MatrixMapPanel(frame->get(), &empty);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    (*frame)->SetSizer(sizer);
    (*frame)->Layout();
    guitest::Settle();
    empty.Refresh(true);
    IpMap* ip = panel->GetIpMap();
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->GetHostCount(), 0u);
    const wxBitmap picture =
        guitest::PaintToBitmap(wxSize(600, 300), [&](wxDC& dc) { ip->DrawMap(dc, wxRect(0, 0, 600, 300)); });
    guitest::SaveBitmap(picture, "matrix_map_no_data");
    EXPECT_EQ(guitest::PixelAt(picture, 400, 200), wxColour(51, 51, 51)) << "the default background";
    bool text = false;
    for (int x = 10; x < 120 && !text; ++x) {
        for (int y = 10; y < 26 && !text; ++y) {
            text = guitest::PixelAt(picture, x, y) == wxColour(204, 204, 204);
        }
    }
    EXPECT_TRUE(text) << "\"No matrix data\" in the inverted background colour";
    // Nothing to act on: the commands that need a host stay off, the rest is on.
    EXPECT_EQ(Tool(ID_MATRIX_MAKE_FILTER), std::make_pair(false, false));
    EXPECT_EQ(Tool(ID_MATRIX_JUMP), std::make_pair(false, false));
    EXPECT_TRUE(Tool(ID_MATRIX_SAVE).first);
    guitest::SaveScreenshot(frame->get(), "matrix_map_empty_page");
    frame->get()->DestroyChildren();
    frame.reset();
}

TEST_F(MatrixMapView, RankingFollowsTheStatisticAndTheOrder) {
    Open("mixed.pcap");
    // Ranked by a copy of each map's settings, on the real MAC hosts.
    struct Case {
        int32_t condition;
        int32_t ranking;
        uint32_t limit;
        std::set<std::string> shown;
    };
    const Case cases[] = {
        {MatrixShowPackets, 1, 3, {"52:54:00:6b:12:20", "00:0c:29:3a:51:10", "00:0c:29:64:00:11"}},
        {MatrixShowBytes, 1, 3, {"52:54:00:6b:12:20", "00:0c:29:3a:51:10", "01:00:5e:7f:ff:fa"}},
        {MatrixShowPackets,
         0,
         4,
         {"ff:ff:ff:ff:ff:ff", "01:00:5e:00:00:16", "52:54:00:64:00:21", "01:00:5e:7f:ff:fa"}},
        {MatrixShowBytes,
         0,
         4,
         {"ff:ff:ff:ff:ff:ff", "01:00:5e:00:00:16", "52:54:00:64:00:21", "00:0c:29:64:00:11"}},
        {MatrixShowPackets, 1, 100, ReferenceHosts("mixed.pcap", "Ethernet Endpoints")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.condition) + " " + std::to_string(c.ranking) + " " +
                     std::to_string(c.limit));
        MatrixConfig settings;
        settings.showCondition = c.condition;
        settings.nodeRanking = c.ranking;
        settings.maxHostCount = c.limit;
        auto* map = new MacMap(frame->get(), nullptr, engine->GetPhyHostList(), engine->GetPhyMatrixList(),
                               &settings);
        ASSERT_TRUE(map->Poll());
        EXPECT_EQ(map->GetNodeCount(), std::min<size_t>(c.limit, 7));
        EXPECT_EQ(FirstHosts(*map), c.shown);
        map->Destroy();
        guitest::Settle();
    }

    // The panel's host limit: a lower one shows the top hosts, a higher one all of
    // them, and a lower one again ranks anew although the finished trace brings
    // no new data.
    IpMap* ip = panel->GetIpMap();
    ChooseHostCount("5");
    EXPECT_EQ(GetGeneralConfig()->GetMatrixConfig().maxHostCount, 5u);
    ip->Update();
    std::set<std::string> top = ReferenceHosts("mixed.pcap", "IPv4 Endpoints");
    top.erase("224.0.0.22");
    EXPECT_EQ(Shown(*ip), top);
    ChooseHostCount("10");
    ip->Update();
    EXPECT_EQ(Shown(*ip).size(), 6u);
    ChooseHostCount("5");
    ip->Update();
    EXPECT_EQ(Shown(*ip), top);
    // A stored count the list does not offer leaves it without a selection.
    MatrixConfig odd = GetGeneralConfig()->GetMatrixConfig();
    odd.maxHostCount = 150;
    GetGeneralConfig()->SetMatrixConfig(odd);
    auto* other = new MatrixMapPanel(frame->get(), page.get());
    EXPECT_EQ(other->GetHostCountChoice()->GetSelection(), wxNOT_FOUND);
    other->Destroy();
}

TEST_F(MatrixMapView, LinesStandOutWhileDataArrivesAndLoopsLieInside) {
    const std::string path = guitest::TestHome() + "loop.pcap";
    // 1 talks to itself and to 2, 3 to 2; the last frames come one second apart.
    WriteUdpCapture(path, {{1, 2}, {3, 2}, {1, 1}, {1, 1}});
    Open(path);
    IpMap* ip = panel->GetIpMap();
    ASSERT_EQ(ip->GetHostCount(), 3u);
    ASSERT_EQ(ip->GetPairCount(), 3u);
    ASSERT_TRUE(ip->IsRecent());
    const MatrixConfig& settings = panel->GetSettings();
    RecordingPainter recent;
    ip->DrawLinks(recent);
    ASSERT_EQ(recent.figures.size(), 3u);
    // Only the self-conversation was seen in the last second before the update.
    for (const auto& figure : recent.figures) {
        SCOPED_TRACE(figure.circle ? "loop" : "line");
        EXPECT_EQ(figure.width, figure.circle ? 2 : 1);
        EXPECT_EQ(figure.bgr, figure.circle ? settings.activeLineColor : settings.normalLineColor);
    }
    EXPECT_EQ(recent.penChanges, 2) << "a pen is set only when it changes";
    // The loop lies on the inner side of its node.
    const Address one(Address::IPV4, "\x0a\x00\x00\x01");
    MapPoint centre;
    wxRect label;
    ASSERT_TRUE(ip->FindNode(one, centre, label));
    const auto loop =
        std::find_if(recent.figures.begin(), recent.figures.end(), [](auto& f) { return f.circle; });
    const int cx = ip->GetLayout().GetCentre().x;
    EXPECT_EQ(loop->from, (MapPoint{centre.x > cx ? centre.x - 20 : centre.x + 20, centre.y}));
    EXPECT_EQ(loop->to.x, 20);

    // The first tick without new data: every line in the normal colour.
    Tick();
    EXPECT_FALSE(ip->IsRecent());
    RecordingPainter quiet;
    ip->DrawLinks(quiet);
    ASSERT_EQ(quiet.figures.size(), 3u);
    for (const auto& figure : quiet.figures) {
        EXPECT_EQ(figure.width, 1);
        EXPECT_EQ(figure.bgr, settings.normalLineColor);
    }
    // Node radii follow the bytes sent: 1 sent the most (6 pixels), 2 nothing (2).
    std::map<std::string, int> radii;
    for (const NET_HOST* host : ip->GetHosts()) {
        radii[host->address.Load().ToString()] = MatrixNodeRadius(host->bytesOut, ip->GetLargestBytesSent());
    }
    EXPECT_EQ(radii, (std::map<std::string, int>{{"10.0.0.1", 6}, {"10.0.0.2", 2}, {"10.0.0.3", 3}}))
        << "3 sent a third of what 1 sent: 4 / 3 + 2.5, truncated";
    guitest::SaveScreenshot(frame->get(), "matrix_map_loop");
}

TEST_F(MatrixMapView, PauseHoldsThePictureAndAResetAlwaysComesThrough) {
    Open("mixed.pcap");
    IpMap* ip = panel->GetIpMap();
    ASSERT_EQ(ip->GetHostCount(), 6u);
    Command(ID_MATRIX_PAUSE);
    EXPECT_TRUE(panel->IsPaused());
    EXPECT_TRUE(ip->IsPaused());
    EXPECT_TRUE(panel->GetMacMap()->IsPaused());
    EXPECT_EQ(Tool(ID_MATRIX_PAUSE), std::make_pair(true, true));
    // A reset while paused still drops every record.
    engine->Reset();
    page->Reset();
    guitest::Settle();
    EXPECT_EQ(ip->GetHostCount(), 0u);
    EXPECT_EQ(ip->GetPairCount(), 0u);
    EXPECT_TRUE(ip->GetShownAddresses().empty());
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);  // the same trace again, to the same last time
    Tick();
    EXPECT_EQ(ip->GetHostCount(), 0u) << "still paused";
    Command(ID_MATRIX_PAUSE);
    EXPECT_FALSE(ip->IsPaused());
    Tick();
    EXPECT_EQ(ip->GetHostCount(), 6u) << "read again: the reset forgot the update time";
}

// A map that missed the reset (no page tells it) while the same trace was analysed
// again, so the lists hold as many records as before, up to the same last time:
// it drops the freed records before it reads, paints or points at a host, and
// shows the new ones.
TEST_F(MatrixMapView, AMapThatMissedTheResetDropsTheFreedRecords) {
    Open("mixed.pcap");
    MatrixConfig settings = GetGeneralConfig()->GetMatrixConfig();
    auto* map = new IpMap(frame->get(), nullptr, engine->GetNetHostList(), engine->GetNetMatrixList(), &settings);
    map->SetSize(600, 400);
    ASSERT_TRUE(map->Poll());
    const size_t hosts = map->GetHostCount();
    const size_t pairs = map->GetPairCount();
    ASSERT_EQ(hosts, 6u);

    engine->Reset();
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    ASSERT_EQ(engine->GetNetHostList()->GetCount(), hosts);
    // A picture first: drawn from what the map holds.
    ASSERT_TRUE(map->SaveImage(wxString(guitest::TestHome()) + "missed_reset.png", wxBITMAP_TYPE_PNG));
    EXPECT_EQ(map->GetHostCount(), 0u) << "the drawing dropped the freed records";
    map->Poll();
    ASSERT_EQ(map->GetHostCount(), hosts);
    EXPECT_EQ(map->GetPairCount(), pairs);
    std::set<const NET_HOST*> listed;
    for (uint32_t i = 0; i < engine->GetNetHostList()->GetCount(); ++i) {
        listed.insert(engine->GetNetHostList()->GetItem(i));
    }
    for (const NET_HOST* host : map->GetHosts()) {
        EXPECT_EQ(listed.count(host), 1u) << "a record the list holds now";
    }
    map->Destroy();
    guitest::Settle();
}

TEST_F(MatrixMapView, ADraggedNodeDocksOrStaysWhereDropped) {
    Open("mixed.pcap");
    IpMap* ip = panel->GetIpMap();
    ASSERT_EQ(ip->GetShownAddresses().size(), 6u);
    MatrixSlot before;
    ASSERT_TRUE(ip->GetLayout().FindCurrentSlot(kServer, before));
    // Six hosts hold the slots of rows -1 to 1: row -3 on the right is free.
    const MatrixSlot target{-3, false};
    ASSERT_TRUE(ip->GetLayout().IsFree(target));
    const MapPoint slot = ip->GetLayout().GetSlotPosition(target);

    wxUIActionSimulator mouse;
    const wxPoint start = LabelOf(ip, kServer);
    // Pointing at a node's circle shows nothing; at its label, the host's counters.
    MapPoint serverCentre;
    wxRect serverLabel;
    ASSERT_TRUE(ip->FindNode(kServer, serverCentre, serverLabel));
    guitest::MovePointer(mouse, OnScreen(ip, serverCentre));
    EXPECT_EQ(ip->GetHoveredAddress().kind, Address::NONE);
    EXPECT_TRUE(ip->GetToolTipText().empty());
    guitest::MovePointer(mouse, start);
    EXPECT_TRUE(ip->GetHoveredAddress() == kServer);
    EXPECT_TRUE(ip->GetToolTipText().StartsWith("IP Address:  10.99.1.20\r\nHost Name:  www.shop.test\r\n"))
        << ip->GetToolTipText();
    guitest::MouseDown();
    guitest::Settle();
    EXPECT_TRUE(ip->GetSelectedAddress() == kServer);
    EXPECT_EQ(ip->GetDragState(), IpMap::DRAG_ARMED);
    EXPECT_EQ(Tool(ID_MATRIX_MAKE_FILTER), std::make_pair(true, false)) << "a host is selected";
    MoveTo(mouse, start, OnScreen(ip, {slot.x + 2, slot.y + 1}));
    EXPECT_EQ(ip->GetDragState(), IpMap::DRAG_MOVING);
    EXPECT_TRUE(ip->HasCapture());
    // Ticks do not move the picture under the dragged node.
    Tick();
    ip->Update();
    guitest::SaveScreenshot(frame->get(), "matrix_map_dragging");
    guitest::MouseUp();
    guitest::Settle();
    ip->Update();
    EXPECT_EQ(ip->GetDragState(), IpMap::DRAG_IDLE);
    EXPECT_FALSE(ip->HasCapture());
    MatrixSlot docked;
    ASSERT_TRUE(ip->GetLayout().FindCurrentSlot(kServer, docked));
    EXPECT_EQ(docked, target);
    EXPECT_TRUE(ip->GetLayout().IsFree(before)) << "the old slot is free again";
    MapPoint centre;
    wxRect label;
    ASSERT_TRUE(ip->FindNode(kServer, centre, label));
    EXPECT_EQ(centre, slot) << "the next placement puts it exactly on the slot";

    // Dropped away from any free slot: kept relative to the virtual size.
    const MapPoint away{ip->GetLayout().GetCentre().x + 5, ip->GetLayout().GetCentre().y + 3};
    const wxPoint from = LabelOf(ip, kServer);
    guitest::MovePointer(mouse, from);
    guitest::MouseDown();
    guitest::Settle();
    MoveTo(mouse, from, OnScreen(ip, away));
    guitest::MouseUp();
    guitest::Settle();
    ip->Update();
    EXPECT_TRUE(ip->GetLayout().HasRelativePosition(kServer));
    ASSERT_TRUE(ip->FindNode(kServer, centre, label));
    EXPECT_LE(std::abs(centre.x - away.x), 1);
    EXPECT_LE(std::abs(centre.y - away.y), 1);
    std::string why;
    EXPECT_TRUE(ip->GetLayout().CheckInvariant(&why)) << why;

    // The toolkit may fold the last motion into the release: the node is dropped
    // where the button went up, not where the pointer last moved.
    const MapPoint released{away.x - 30, away.y + 20};
    const wxPoint grip = LabelOf(ip, kServer);
    guitest::MovePointer(mouse, grip);
    guitest::MouseDown();
    MoveTo(mouse, grip, OnScreen(ip, away));
    ASSERT_EQ(ip->GetDragState(), IpMap::DRAG_MOVING);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(ip->CalcScrolledPosition(wxPoint(released.x, released.y)));
    up.SetEventObject(ip);
    ip->GetEventHandler()->ProcessEvent(up);
    guitest::MouseUp();
    ip->Update();
    ASSERT_TRUE(ip->FindNode(kServer, centre, label));
    EXPECT_LE(std::abs(centre.x - released.x), 1);
    EXPECT_LE(std::abs(centre.y - released.y), 1);

    // A reset in the middle of a drag ends it and lets the mouse go.
    const wxPoint again = LabelOf(ip, kServer);
    guitest::MovePointer(mouse, again);
    guitest::MouseDown();
    guitest::Settle();
    MoveTo(mouse, again, again + wxPoint(40, 40));
    ASSERT_EQ(ip->GetDragState(), IpMap::DRAG_MOVING);
    engine->Reset();
    page->Reset();
    guitest::Settle();
    EXPECT_EQ(ip->GetDragState(), IpMap::DRAG_IDLE);
    EXPECT_FALSE(ip->HasCapture());
    EXPECT_EQ(ip->GetHostCount(), 0u);
    guitest::MouseUp();
    guitest::Settle();
    ip->Update();
    EXPECT_TRUE(ip->GetLayout().CheckInvariant(&why)) << why;
}

TEST_F(MatrixMapView, PicturesAreSavedWholeOrTheFailureIsShown) {
    Open("mixed.pcap");
    IpMap* ip = panel->GetIpMap();
    const wxSize area = ip->GetVirtualArea();
    struct Case {
        const char* name;
        int filter;
        const char* written;
        wxBitmapType type;
    };
    const Case cases[] = {
        {"map", 0, "map.png", wxBITMAP_TYPE_PNG},
        {"map", 1, "map.jpeg", wxBITMAP_TYPE_JPEG},
        {"map", 2, "map.bmp", wxBITMAP_TYPE_BMP},
        {"named.jpg", 0, "named.jpg", wxBITMAP_TYPE_JPEG},  // the name's own type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(panel->SavePicture(guitest::TestHome() + c.name, c.filter));
        wxImage picture;
        ASSERT_TRUE(picture.LoadFile(guitest::TestHome() + c.written, c.type));
        EXPECT_EQ(picture.GetSize(), area) << "the whole virtual area, not the visible part";
    }
    // The stored default colours as drawn: background (51, 51, 51); node
    // circles 0x408080 stored blue-green-red, so (128, 128, 64).
    wxImage png(guitest::TestHome() + "map.png", wxBITMAP_TYPE_PNG);
    EXPECT_EQ(wxColour(png.GetRed(2, area.y - 3), png.GetGreen(2, area.y - 3), png.GetBlue(2, area.y - 3)),
              wxColour(51, 51, 51));
    MapPoint centre;
    wxRect label;
    ASSERT_TRUE(ip->FindNode(kServer, centre, label));
    EXPECT_EQ(wxColour(png.GetRed(centre.x, centre.y), png.GetGreen(centre.x, centre.y),
                       png.GetBlue(centre.x, centre.y)),
              wxColour(128, 128, 64));

    // A folder that does not exist: told, with the path.
    const wxString bad = guitest::TestHome() + "missing/map.png";
    wxString told;
    wxTEST_DIALOG(EXPECT_FALSE(panel->SavePicture(bad, 0)), guitest::MessageAnswer(&told));
    EXPECT_TRUE(told.Contains(bad)) << told;
}

TEST_F(MatrixMapView, MakeFilterAndDoubleClickActOnTheSelectedHost) {
    Open("mixed.pcap", true);
    IpMap* ip = panel->GetIpMap();
    ASSERT_EQ(ip->GetShownAddresses().size(), 6u);
    EXPECT_EQ(Tool(ID_MATRIX_JUMP), std::make_pair(false, false)) << "nothing selected yet";

    wxUIActionSimulator mouse;
    guitest::MovePointer(mouse, LabelOf(ip, kClient));
    guitest::MouseClick();
    guitest::Settle();
    ASSERT_TRUE(panel->GetSelectedAddress() == kClient);
    EXPECT_EQ(Tool(ID_MATRIX_JUMP), std::make_pair(true, false));

    // Make filter: the filter editor on one address rule for the host, both ways.
    guitest::ModalAnswer answer([](wxDialog& shown) {
        EXPECT_EQ(shown.GetTitle(), "Add Filter");
        guitest::SaveScreenshot(&shown, "matrix_map_add_filter");
        guitest::PressButton(&shown, wxID_OK);
    });
    Command(ID_MATRIX_MAKE_FILTER);
    EXPECT_EQ(answer.Count(), 1);
    const auto& filters = IModuleRoot::GetConfigManager()->GetFilterConfig()->GetFilters();
    ASSERT_EQ(filters.size(), 1u);
    ASSERT_EQ(filters[0]->GetRuleDatas().size(), 1u);
    auto* rule = dynamic_cast<RuleDataAddress*>(filters[0]->GetRuleDatas()[0]);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetDirection(), PAIR_EITHER);
    EXPECT_EQ(rule->GetAddressType1(), ADDRESS_IPV4);
    EXPECT_EQ(rule->GetAddress1(), "10.99.1.10");

    // A double-click on the label shows the host in the IP host table.
    guitest::MovePointer(mouse, LabelOf(ip, kServer));
    guitest::MouseDoubleClick();
    guitest::Settle();
    EXPECT_EQ(pagePanel->GetCurrent(), (Navigator::Path{1, 1, 1}))
        << "IP Hosts in Net/Transport in Layered View";
    auto* layered = guitest::FindChild<LayeredPanel>(pagePanel);
    ASSERT_NE(layered, nullptr);
    auto* hosts =
        dynamic_cast<HostPanel<NET_MATRIX_TRAIT>*>(layered->GetTree(LayeredPanel::LAYER_NET)->GetItemPage(1));
    ASSERT_NE(hosts, nullptr);
    HostListGrid<NET_MATRIX_TRAIT>* grid = hosts->GetHostGrid();
    ASSERT_TRUE(grid->HasSelection());
    EXPECT_TRUE(grid->GetModel()->GetRowAddress(grid->GetSelection()) == kServer);
}

TEST_F(MatrixMapView, ADisabledLayerTurnsItsToolsOff) {
    ModuleConfig modules;
    modules.ipHost = false;
    // The panel takes the modules active at the last load: store, then load again.
    ASSERT_TRUE(GetGeneralConfig()->SetModuleConfig(modules));
    IModuleRoot::GetConfigManager()->SaveAll();
    SetConfigManager(nullptr);
    IModuleRoot::RealseInstance();
    IModuleRoot::Initialize(guitest::TestHome() + "program");
    SetConfigManager(IModuleRoot::GetConfigManager());
    Open("mixed.pcap");
    EXPECT_EQ(panel->GetIpMap(), nullptr);
    auto* disabled = dynamic_cast<DisabledPanel*>(panel->GetShownWindow());
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(disabled->GetFirstLine(), "IP Host/Matrix is currently disabled.");
    EXPECT_EQ(disabled->GetOptionPage(), "Analysis Modules");
    for (int id : {ID_MATRIX_TRACK, ID_MATRIX_TIGHT, ID_MATRIX_SAVE, ID_MATRIX_PAUSE, ID_MATRIX_MAKE_FILTER,
                   ID_MATRIX_JUMP}) {
        EXPECT_FALSE(Tool(id).first) << id;
    }
    EXPECT_TRUE(panel->GetSelectedAddress() == EmptyAddressKey());
    guitest::SaveScreenshot(frame->get(), "matrix_map_ip_disabled");

    // The MAC map works, and "Pause" pauses it.
    Command(ID_MATRIX_MAC_MAP);
    ASSERT_EQ(panel->GetShownWindow(), panel->GetMacMap());
    EXPECT_EQ(Tool(ID_MATRIX_TIGHT), std::make_pair(true, true)) << "tight mode is on by default";
    EXPECT_EQ(Tool(ID_MATRIX_TRACK), std::make_pair(true, false));
    Command(ID_MATRIX_TRACK);
    EXPECT_EQ(Tool(ID_MATRIX_TRACK), std::make_pair(true, true));
    EXPECT_TRUE(GetGeneralConfig()->GetMatrixConfig().showTrack);
    Command(ID_MATRIX_PAUSE);
    EXPECT_TRUE(panel->GetMacMap()->IsPaused());
}

TEST_F(MatrixMapView, EachPanelStoresOnlyTheFieldItChanged) {
    Open("mixed.pcap");
    // Another page changed the track meanwhile; this one changes tight mode only.
    MatrixConfig elsewhere = GetGeneralConfig()->GetMatrixConfig();
    elsewhere.showTrack = true;
    GetGeneralConfig()->SetMatrixConfig(elsewhere);
    Command(ID_MATRIX_TIGHT);
    EXPECT_FALSE(GetGeneralConfig()->GetMatrixConfig().tightMode);
    EXPECT_TRUE(GetGeneralConfig()->GetMatrixConfig().showTrack) << "the other page's change stays";
    EXPECT_FALSE(panel->GetSettings().showTrack) << "this panel keeps its own copy";
}

TEST_F(MatrixMapView, AtTheToolkitLimitTheMapSaysHowManyHostsAreLeftOut) {
    // 5000 hosts, each talking to the next: more than the largest map holds.
    const std::string path = guitest::TestHome() + "many.pcap";
    std::vector<std::pair<int, int>> frames;
    for (int host = 1; host <= 5000; ++host) {
        frames.push_back({host, host % 5000 + 1});
    }
    WriteUdpCapture(path, frames);
    MatrixConfig settings = GetGeneralConfig()->GetMatrixConfig();
    settings.maxHostCount = 5000;
    ASSERT_TRUE(GetGeneralConfig()->SetMatrixConfig(settings));
    Open(path);
    IpMap* ip = panel->GetIpMap();
    ASSERT_EQ(ip->GetHostCount(), 5000u);
    ASSERT_EQ(ip->GetNodeCount(), 5000u);
    ip->Update();
    guitest::Settle();
    ip->Update();
    EXPECT_EQ(ip->GetVirtualArea().y, MatrixMapLayout::kMaxSize);
    EXPECT_EQ(ip->GetShownAddresses().size(), MatrixMapLayout::SlotCountForHeight(MatrixMapLayout::kMaxSize));
    EXPECT_EQ(ip->GetLeftOutCount(), 5000u - 4362u);
    // The size cannot change: no repaint is scheduled for it, the picture stays clean.
    guitest::Settle();
    EXPECT_FALSE(ip->IsDirty());
    guitest::SaveScreenshot(frame->get(), "matrix_map_left_out");
}

// At 1000 nodes the picture is ten windows high and a paint draws only its part of
// the back buffer: whichever part is painted, in whatever order, after a change it
// is that part of the new whole picture, lines from nodes outside it included.
TEST_F(MatrixMapView, EachPaintedPartIsThatPartOfTheWholePicture) {
    const std::string path = guitest::TestHome() + "thousand.pcap";
    std::vector<std::pair<int, int>> frames;
    for (int host = 1; host <= 1000; ++host) {
        frames.push_back({host, host % 1000 + 1});
        frames.push_back({host, (host + 499) % 1000 + 1});  // across the map
    }
    WriteUdpCapture(path, frames);
    MatrixConfig settings = GetGeneralConfig()->GetMatrixConfig();
    settings.maxHostCount = 1000;
    settings.showTrack = true;
    ASSERT_TRUE(GetGeneralConfig()->SetMatrixConfig(settings));
    Open(path);
    IpMap* ip = panel->GetIpMap();
    ASSERT_EQ(ip->GetNodeCount(), 1000u);
    const wxSize whole = ip->GetVirtualArea();
    ASSERT_GT(whole.y, 7000);
    const wxSize window(whole.x, 700);
    const auto paint = [&](const wxRect& part) {
        return guitest::PaintToBitmap(part.GetSize(), [&](wxDC& dc) {
                   dc.SetDeviceOrigin(-part.x, -part.y);
                   ip->DrawMap(dc, part);
               }).ConvertToImage();
    };
    const wxRect all(wxPoint(0, 0), whole);
    const wxImage withTrack = paint(all);
    // The whole buffer without the track, then the track again: a part drawn from
    // what the buffer held would miss it.
    Command(ID_MATRIX_TRACK);
    ASSERT_FALSE(panel->GetSettings().showTrack);
    const wxImage withoutTrack = paint(all);
    Command(ID_MATRIX_TRACK);
    const wxRect parts[] = {wxRect(wxPoint(0, 3500), window), wxRect(wxPoint(0, 0), window),
                            wxRect(wxPoint(0, whole.y - 700), window), wxRect(wxPoint(0, 3850), window)};
    const auto differing = [](const wxImage& a, const wxImage& b) {
        EXPECT_EQ(a.GetSize(), b.GetSize());
        const size_t bytes = size_t(a.GetWidth()) * a.GetHeight() * 3;
        size_t count = 0;
        for (size_t i = 0; i < bytes && a.GetSize() == b.GetSize(); ++i) {
            count += a.GetData()[i] != b.GetData()[i];
        }
        return count;
    };
    for (const wxRect& part : parts) {
        SCOPED_TRACE(part.y);
        const wxImage painted = paint(part);
        EXPECT_EQ(differing(painted, withTrack.GetSubImage(part)), 0u);
        EXPECT_GT(differing(painted, withoutTrack.GetSubImage(part)), 0u) << "the track shows";
    }
    // Every label was measured, drawn or not: pointing finds any node.
    for (const Address& host : ip->GetShownAddresses()) {
        MapPoint centre;
        wxRect label;
        ASSERT_TRUE(ip->FindNode(host, centre, label));
        EXPECT_GT(label.width, 20) << host.ToString();
    }
}

TEST_F(MatrixMapView, OptionsTakeTheStoredSettingsAgain) {
    Open("mixed.pcap");
    IpMap* ip = panel->GetIpMap();
    const DialogHooks saved = DialogSeam::GetHooks();
    wxString shownPage;
    // What the options dialog does on OK: it stores its page's fields.
    DialogSeam::SetShowOptions([&](wxWindow*, const wxString& name) {
        shownPage = name;
        MatrixConfig stored = GetGeneralConfig()->GetMatrixConfig();
        stored.maxHostCount = 3;
        stored.nodeRanking = 0;
        stored.showCondition = MatrixShowBytes;
        GetGeneralConfig()->SetMatrixConfig(stored);
    });
    Command(ID_MATRIX_OPTIONS);
    DialogSeam::SetHooks(saved);
    EXPECT_EQ(shownPage, "Matrix Map");
    EXPECT_EQ(panel->GetSettings().maxHostCount, 3u);
    EXPECT_EQ(panel->GetHostCountChoice()->GetSelection(), wxNOT_FOUND);
    ip->Update();
    // The three hosts that moved the fewest bytes.
    EXPECT_EQ(Shown(*ip), (std::set<std::string>{"224.0.0.22", "10.99.100.11", "10.99.100.21"}));
}

}  // namespace
