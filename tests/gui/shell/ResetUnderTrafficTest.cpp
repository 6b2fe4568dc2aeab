// Reset All and Switch Adapter through the main frame while a veth pair carries
// steady traffic between a fixed set of hosts, with the overview's top hosts, the
// host lists, the matrix map and a flow list open: no view reads a record that the
// reset freed (the sanitized build reports any such read) and every view's figures
// start again near 0. Flows are destroyed in place and made again at the same
// addresses, which no memory checker sees: for them the figures are the check.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AppFlowPanel.h"
#include "gui/hosts/ApplicationPanel.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/MatrixMapPanel.h"
#include "gui/hosts/RecordRows.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GroupTable.h"
#include "gui/kit/GroupTableModel.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/Notebook.h"
#include "gui/overview/ComponentTopHost.h"
#include "gui/overview/OverviewPanel.h"
#include "gui/overview/Plot.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/MonitorPanel.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/shell/LiveFrameTest.h"

namespace {

constexpr int kSenders = 6;
constexpr int kTrafficFrameSize = 100;  // bytes sent; the engine counts 4 more
constexpr int kFramesPerSecond = 2000;
constexpr int kMaxTrafficFrames = 120000;  // one minute of traffic at most

// UDP datagrams out of a device from kSenders hosts (02:00:00:00:64:0i,
// 10.231.0.(10+i)), in turns, to a station nobody is (02:00:00:00:64:ff,
// 10.231.0.200, port 40000), so that no stack answers and the host count stays
// kSenders + 1 on each host list. About kFramesPerSecond, from a thread of its
// own until the object goes or kMaxTrafficFrames were sent; Pause holds it.
class SteadyUdp {
public:
    explicit SteadyUdp(const std::string& device) {
        m_fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
        m_to.sll_family = AF_PACKET;
        m_to.sll_ifindex = static_cast<int>(if_nametoindex(device.c_str()));
        m_to.sll_halen = ETH_ALEN;
        if (m_fd >= 0) {
            m_thread = std::thread([this] { Run(); });
        }
    }
    ~SteadyUdp() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    bool Ok() const { return m_fd >= 0; }
    void Pause(bool paused) { m_paused = paused; }

private:
    static std::vector<unsigned char> Frame(int sender) {
        std::vector<unsigned char> frame(kTrafficFrameSize, 0);
        const unsigned char station[6] = {0x02, 0x00, 0x00, 0x00, 0x64, 0xff};
        std::memcpy(frame.data(), station, 6);
        const unsigned char source[6] = {0x02, 0x00, 0x00, 0x00, 0x64, static_cast<unsigned char>(sender)};
        std::memcpy(frame.data() + 6, source, 6);
        frame[12] = 0x08;  // IPv4
        unsigned char* ip = frame.data() + 14;
        const int ipLength = kTrafficFrameSize - 14;
        ip[0] = 0x45;
        ip[2] = static_cast<unsigned char>(ipLength >> 8);
        ip[3] = static_cast<unsigned char>(ipLength);
        ip[8] = 64;
        ip[9] = 17;  // UDP
        const unsigned char from[4] = {10, 231, 0, static_cast<unsigned char>(10 + sender)};
        const unsigned char to[4] = {10, 231, 0, 200};
        std::memcpy(ip + 12, from, 4);
        std::memcpy(ip + 16, to, 4);
        uint32_t sum = 0;
        for (int i = 0; i < 20; i += 2) {
            sum += static_cast<uint32_t>(ip[i] << 8 | ip[i + 1]);
        }
        sum = (sum & 0xffff) + (sum >> 16);
        sum = (sum & 0xffff) + (sum >> 16);
        ip[10] = static_cast<unsigned char>(~sum >> 8);
        ip[11] = static_cast<unsigned char>(~sum);
        unsigned char* udp = ip + 20;
        const int udpLength = ipLength - 20;
        udp[0] = 0x9c;  // source port 40000 + sender
        udp[1] = static_cast<unsigned char>(0x40 + sender);
        udp[2] = 0x9c;  // destination port 40000
        udp[3] = 0x40;
        udp[4] = static_cast<unsigned char>(udpLength >> 8);
        udp[5] = static_cast<unsigned char>(udpLength);  // checksum 0: none
        return frame;
    }

    void Run() {
        std::vector<std::vector<unsigned char>> frames;
        for (int i = 0; i < kSenders; ++i) {
            frames.push_back(Frame(i));
        }
        constexpr int kPerBurst = 10;
        const auto period = std::chrono::microseconds(1000000 * kPerBurst / kFramesPerSecond);
        auto next = std::chrono::steady_clock::now();
        int turn = 0;
        while (!m_stop && m_sent < static_cast<uint64_t>(kMaxTrafficFrames)) {
            for (int i = 0; i < kPerBurst && !m_paused; ++i, turn = (turn + 1) % kSenders) {
                const auto& frame = frames[static_cast<size_t>(turn)];
                if (sendto(m_fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&m_to),
                           sizeof m_to) == static_cast<ssize_t>(frame.size())) {
                    ++m_sent;
                }
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    int m_fd = -1;
    sockaddr_ll m_to{};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::atomic<uint64_t> m_sent{0};
    std::thread m_thread;
};

// Pushed onto a view: holds the view's reset until each of the engine's host
// lists holds the traffic's hosts again (at most 2 s), and then lets the view
// have it. So the traffic refills the lists before the view reads them, as on a
// loaded machine: a view that still holds the records the reset freed reads them.
class RefillBeforeReset : public wxEvtHandler {
public:
    RefillBeforeReset(IVaEngine* engine, uint32_t hosts) : m_engine(engine), m_phy(hosts), m_net(hosts) {
        Bind(wxEVT_PAGE_UPDATE, &RefillBeforeReset::OnUpdate, this);
    }
    // Resets whose lists were refilled before the view had them.
    int Held() const { return m_held; }

private:
    void OnUpdate(UpdateEvent& event) {
        event.Skip();
        if (event.m_reason != 1) {
            return;
        }
        // The engine tells nobody when its lists are refilled: they are read every
        // millisecond, the GUI thread held meanwhile as a slow refresh would hold it.
        const auto until = std::chrono::steady_clock::now() + guitest::HangGuard();
        while (std::chrono::steady_clock::now() < until &&
               (m_engine->GetPhyHostList()->GetCount() < m_phy || m_engine->GetNetHostList()->GetCount() < m_net)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_held += m_engine->GetPhyHostList()->GetCount() >= m_phy && m_engine->GetNetHostList()->GetCount() >= m_net;
    }

    IVaEngine* m_engine;
    uint32_t m_phy;
    uint32_t m_net;
    int m_held = 0;
};

// Runs check when the expected message box would be shown (in its place: what the
// box's event loop would do, check does), then answers OK.
class CheckInMessageBox : public wxExpectModalBase<MessageDialogEx> {
public:
    explicit CheckInMessageBox(std::function<void()> check) : m_check(std::move(check)) {}

protected:
    int OnInvoked(MessageDialogEx*) const override {
        m_check();
        return wxID_OK;
    }

private:
    std::function<void()> m_check;
};

class ResetUnderTraffic : public LiveFrameTest {
protected:
    void SetUp() override {
        LiveFrameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_page = TarvineRoot::Instance()->GetMonitorPage();
        ASSERT_NE(m_page, nullptr);
        m_panel = dynamic_cast<MonitorPanel*>(m_page->GetNavigatable());
        ASSERT_NE(m_panel, nullptr);
        m_overview = guitest::FindChild<MonitorOverviewPnl>(m_panel);
        ASSERT_NE(m_overview, nullptr);
        for (const auto& row : m_overview->GetFrames()) {
            for (CollapsePanel* frame : row) {
                m_topMac = m_topMac ? m_topMac : dynamic_cast<ComponentTopHost<PHY_HOST>*>(frame->GetComponent());
                m_topIp = m_topIp ? m_topIp : dynamic_cast<ComponentTopHost<NET_HOST>*>(frame->GetComponent());
            }
        }
        ASSERT_TRUE(m_topMac != nullptr && m_topIp != nullptr) << "the monitor overview's default top hosts";
        m_hold = new RefillBeforeReset(Engine(), kSenders + 1);
        m_overview->PushEventHandler(m_hold);
    }
    void TearDown() override {
        m_traffic.reset();
        if (m_frame && m_hold != nullptr) {
            m_overview->PopEventHandler(true);
        }
        LiveFrameTest::TearDown();
    }

    static IVaEngine* Engine() { return ShellTestEngine::Monitor().GetVaEngine(); }

    // Shows the view of path (innermost name first) and gives it one tick.
    wxWindow* Show(const std::vector<wxString>& path) {
        UpdateEvent tick(0);
        m_page->NavigateAndUpdate(path, tick);
        guitest::Settle();
        return path.back() == "Layered View" ? Layered()->GetShownPage() : nullptr;
    }
    LayeredPanel* Layered() const { return guitest::FindChild<LayeredPanel>(m_panel); }
    // The overview's components get their one-second tick now.
    void TickOverview() {
        wxTimer timer;
        wxTimerEvent tick(timer);
        m_overview->GetEventHandler()->ProcessEvent(tick);
    }

    // The largest packet count each view shows, after showing each and giving it a
    // tick; the top hosts' in bytes.
    struct Shown {
        uint64_t topMacBytes = 0;
        uint64_t topIpBytes = 0;
        uint64_t macHostPackets = 0;
        uint64_t ipHostPackets = 0;
        uint64_t mapHostPackets = 0;
        uint64_t flowBytes = 0;
        size_t macHosts = 0;
        size_t ipHosts = 0;
        size_t flows = 0;
    };
    template <class Record>
    static uint64_t TopBytes(ComponentTopHost<Record>* top) {
        uint64_t largest = 0;
        if (top->GetGrid() != nullptr && top->GetGrid()->IsShown()) {
            const TopHostTable& table = top->GetGrid()->GetModel()->Table();
            for (size_t i = 0; i < table.Count(); ++i) {
                largest = std::max(largest, table.Row(i).host.bytes);
            }
        } else {
            std::vector<YDataset*> slices;
            top->GetPieModel()->GetDatasets(slices);
            for (YDataset* slice : slices) {
                largest = std::max(largest, static_cast<uint64_t>(slice->GetValue()));
            }
        }
        return largest;
    }
    template <class Trait>
    static uint64_t HostPackets(wxWindow* shown, size_t& hosts) {
        auto* panel = dynamic_cast<HostPanel<Trait>*>(shown);
        EXPECT_NE(panel, nullptr);
        uint64_t largest = 0;
        hosts = 0;
        if (panel != nullptr) {
            const auto& rows = panel->GetHostGrid()->GetModel()->Rows();
            hosts = rows.Count();
            for (size_t i = 0; i < rows.Count(); ++i) {
                largest = std::max<uint64_t>(largest, rows.Row(i)->packetsIn + rows.Row(i)->packetsOut);
            }
        }
        return largest;
    }
    Shown ReadEveryView() {
        Shown shown;
        m_panel->GetNotebook()->SetSelection(static_cast<size_t>(m_panel->FindIndex("Overview")));
        guitest::Settle();
        TickOverview();
        shown.topMacBytes = TopBytes(m_topMac);
        shown.topIpBytes = TopBytes(m_topIp);
        shown.macHostPackets =
            HostPackets<PHY_MATRIX_TRAIT>(Show({"MAC Hosts", "Physical", "Layered View"}), shown.macHosts);
        shown.ipHostPackets =
            HostPackets<NET_MATRIX_TRAIT>(Show({"IP Hosts", "Net/Transport", "Layered View"}), shown.ipHosts);
        auto* others = dynamic_cast<ApplicationPanel*>(Show({"Others - Unclassified", "Application", "Layered View"}));
        EXPECT_NE(others, nullptr);
        if (others != nullptr) {
            others->GetNotebook()->SetSelection(1);  // "Flows"
            UpdateEvent tick(0);
            m_page->SendUpdate(tick, false);
            const AppFlowModel* flows = others->GetFlowPanel()->GetModel();
            shown.flows = flows->FlowCount();
            for (unsigned i = 0; i < flows->FlowCount(); ++i) {
                const AppFlow* flow = flows->GetFlowAt(i);
                shown.flowBytes = std::max(shown.flowBytes, flow->GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_CLIENT) +
                                                                flow->GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_SERVER));
            }
        }
        Show({"Matrix Map"});
        auto* maps = guitest::FindChild<MatrixMapPanel>(m_panel);
        EXPECT_NE(maps, nullptr);
        if (maps != nullptr) {
            for (const auto* host : maps->GetIpMap()->GetHosts()) {
                shown.mapHostPackets = std::max<uint64_t>(shown.mapHostPackets, host->packetsIn + host->packetsOut);
            }
        }
        return shown;
    }

    // The figures a flow view shows: every value of the details' tables and the
    // bytes of every row of the flow list; empty texts left out.
    static std::vector<wxString> FlowFigures(AppFlowPanel* panel) {
        std::vector<wxString> figures;
        GroupTableModel* table = panel->GetStatistics()->GetModel();
        for (int row = 0; row < table->GetNumberRows(); ++row) {
            for (int column = 1; column < table->GetNumberCols(); column += 2) {
                if (const wxString value = table->GetValue(row, column); !value.empty()) {
                    figures.push_back(value);
                }
            }
        }
        const AppFlowModel* flows = panel->GetModel();
        for (unsigned row = 0; row < flows->FlowCount(); ++row) {
            wxVariant bytes;
            flows->GetValueByRow(bytes, row, AppFlowModel::COL_BYTES);
            if (!bytes.IsNull() && !bytes.GetString().empty()) {
                figures.push_back("row " + std::to_string(row) + ": " + bytes.GetString());
            }
        }
        return figures;
    }
    // The matrix map's host limit, through its Options.
    static void SetMapHostLimit(MatrixMapPanel* maps, size_t limit) {
        const DialogHooks saved = DialogSeam::GetHooks();
        DialogSeam::SetShowOptions([limit](wxWindow*, const wxString&) {
            MatrixConfig settings = GetGeneralConfig()->GetMatrixConfig();
            settings.maxHostCount = static_cast<uint32_t>(limit);
            GetGeneralConfig()->SetMatrixConfig(settings);
        });
        wxCommandEvent options(wxEVT_TOOL, ID_MATRIX_OPTIONS);
        options.SetEventObject(maps->GetToolBar());
        maps->GetToolBar()->GetEventHandler()->ProcessEvent(options);
        DialogSeam::SetHooks(saved);
    }

    std::unique_ptr<SteadyUdp> m_traffic;
    PageContext* m_page = nullptr;
    MonitorPanel* m_panel = nullptr;
    MonitorOverviewPnl* m_overview = nullptr;
    ComponentTopHost<PHY_HOST>* m_topMac = nullptr;
    ComponentTopHost<NET_HOST>* m_topIp = nullptr;
    RefillBeforeReset* m_hold = nullptr;
};

TEST_F(ResetUnderTraffic, EveryViewForgetsTheFreedRecordsAndCountsFromNearZero) {
    m_traffic = std::make_unique<SteadyUdp>(m_veth->Name());
    ASSERT_TRUE(m_traffic->Ok());
    const uint32_t hostsPerList = kSenders + 1;
    constexpr uint64_t kFrameBytes = kTrafficFrameSize + 4;
    const std::vector<bool> switches = {false, false, true, false, false, true, false, false, true, false, false};
    int round = 0;
    for (const bool switchAdapter : switches) {
        SCOPED_TRACE(testing::Message() << "round " << round << (switchAdapter ? ": Switch Adapter" : ": Reset All"));
        // Traffic until every view shows every host, the station (in every frame)
        // with at least 1000 packets.
        m_traffic->Pause(false);
        Shown before;
        ASSERT_TRUE(guitest::PumpUntil(
            [&] {
                before = ReadEveryView();
                return before.macHosts >= hostsPerList && before.ipHosts >= hostsPerList && before.flows >= 1 &&
                       before.macHostPackets >= 1000 && before.topIpBytes >= 1000 * kFrameBytes;
            }))
            << "MAC hosts " << before.macHosts << ", IP hosts " << before.ipHosts << ", flows " << before.flows
            << ", packets " << before.macHostPackets;
        if (switchAdapter) {
            ASSERT_TRUE(m_frame->RestartMonitor(m_adapter, round % 2 == 0));
        } else {
            m_frame->ResetMonitor();
        }
        // The traffic stops right after the reset; the views then show at most
        // what came since (a host is in every frame at most), near 0. The count
        // is read last: frames the capture still held only add to it.
        m_traffic->Pause(true);
        const Shown after = ReadEveryView();
        ASSERT_TRUE(WaitForMonitorToSettle(ShellTestEngine::Monitor()));
        const uint64_t since = ShellTestEngine::Monitor().GetTotalPackets();
        EXPECT_LT(since, before.macHostPackets) << "the monitor counts from 0 again";
        EXPECT_LE(after.topMacBytes, since * kFrameBytes) << "before: " << before.topMacBytes;
        EXPECT_LE(after.topIpBytes, since * kFrameBytes) << "before: " << before.topIpBytes;
        EXPECT_LE(after.macHostPackets, since) << "before: " << before.macHostPackets;
        EXPECT_LE(after.ipHostPackets, since) << "before: " << before.ipHostPackets;
        EXPECT_LE(after.mapHostPackets, since) << "before: " << before.mapHostPackets;
        EXPECT_LE(after.flowBytes, since * kFrameBytes) << "before: " << before.flowBytes;
        ++round;
    }
    EXPECT_EQ(m_hold->Held(), static_cast<int>(switches.size()))
        << "the lists were refilled before each reset reached the overview";
    guitest::SaveScreenshot(m_frame, "shell_reset_under_traffic");
}

// Switch Adapter that clears the engine and then cannot start the receive thread on
// the new adapter: the page is told of the reset before the failure's box, whose
// event loop paints the views. Under traffic, with a flow's details and the flow
// list open and the matrix map holding more hosts than it shows (so that ranking
// them reads them): in the box nothing was counted since the reset, so no view may
// show a figure, and the map ranks none of the freed hosts.
TEST_F(ResetUnderTraffic, ASwitchThatFailsAfterTheResetStillResetsEveryView) {
    Show({"Matrix Map"});
    auto* maps = guitest::FindChild<MatrixMapPanel>(m_panel);
    ASSERT_NE(maps, nullptr);
    const MatrixConfig stored = GetGeneralConfig()->GetMatrixConfig();
    SetMapHostLimit(maps, 3);
    ASSERT_EQ(maps->GetSettings().maxHostCount, 3u);
    m_traffic = std::make_unique<SteadyUdp>(m_veth->Name());
    ASSERT_TRUE(m_traffic->Ok());
    ASSERT_TRUE(guitest::PumpUntil(
        [&] {
            const Shown shown = ReadEveryView();
            return shown.flows >= 1 && shown.flowBytes >= 100 * kTrafficFrameSize &&
                   maps->GetIpMap()->GetHostCount() >= kSenders + 1u;
        }));
    auto* others = dynamic_cast<ApplicationPanel*>(Show({"Others - Unclassified", "Application", "Layered View"}));
    ASSERT_NE(others, nullptr);
    others->GetNotebook()->SetSelection(1);  // "Flows"
    AppFlowPanel* flowPanel = others->GetFlowPanel();
    flowPanel->SelectFlow(flowPanel->GetModel()->GetFlowAt(0));
    guitest::Settle();
    ASSERT_NE(flowPanel->GetShownFlow(), nullptr);
    ASSERT_FALSE(FlowFigures(flowPanel).empty()) << "the flow's details and the list show its figures";

    guitest::NoNewThreads failing;
    ASSERT_TRUE(failing.InForce());
    int checked = 0;
    bool switched = true;
    wxTEST_DIALOG(switched = m_frame->RestartMonitor(m_adapter, true), CheckInMessageBox([&] {
                      failing.End();
                      ++checked;
                      EXPECT_EQ(ShellTestEngine::Monitor().GetTotalPackets(), 0u) << "no thread, nothing counted";
                      guitest::Settle();  // the box's event loop: the views paint
                      EXPECT_EQ(FlowFigures(flowPanel), std::vector<wxString>{}) << "figures of freed flows";
                      maps->GetIpMap()->ApplyHostLimit();  // ranks the hosts it holds
                      EXPECT_EQ(maps->GetIpMap()->GetHostCount(), 0u) << "hosts of the cleared list";
                      EXPECT_EQ(maps->GetIpMap()->GetNodeCount(), 0u);
                  }));
    EXPECT_FALSE(switched);
    EXPECT_EQ(checked, 1);

    // The next switch that works watches the traffic again.
    ASSERT_TRUE(m_frame->RestartMonitor(m_adapter, true));
    EXPECT_TRUE(guitest::PumpUntil([&] { return ReadEveryView().flows >= 1; }));
    SetMapHostLimit(maps, stored.maxHostCount);
}

// Lists sorted by a header click keep their order through Reset All: the IP
// hosts and the flows that come back after it come in the order the header's
// arrow shows (they used to come back in arrival order and stay so), and the
// flow details describe the highlighted row, or nothing when none is.
TEST_F(ResetUnderTraffic, SortedListsKeepTheirOrderThroughResetAll) {
    // This test resets with the traffic held: the overview's hold would wait for nothing.
    m_overview->PopEventHandler(true);
    m_hold = nullptr;
    m_traffic = std::make_unique<SteadyUdp>(m_veth->Name());
    ASSERT_TRUE(m_traffic->Ok());
    const AppObject* unclassified = Engine()->GetAppObj(kAppOthers);
    ASSERT_NE(unclassified, nullptr);
    const auto everyHostAndFlow = [&] {
        return Engine()->GetNetHostList()->GetCount() >= kSenders + 1u &&
               unclassified->GetStatistic(AppObject::APP_CURRENT_FLOWS) >= kSenders;
    };
    ASSERT_TRUE(guitest::PumpUntil(everyHostAndFlow));
    m_traffic->Pause(true);

    // "Host" and "Description" sorted, largest first: the reverse of the order the
    // senders (10.231.0.10 on, each with a flow to 10.231.0.200) came in.
    auto* ipHosts = dynamic_cast<HostPanel<NET_MATRIX_TRAIT>*>(Show({"IP Hosts", "Net/Transport", "Layered View"}));
    ASSERT_NE(ipHosts, nullptr);
    HostListGrid<NET_MATRIX_TRAIT>* hostGrid = ipHosts->GetHostGrid();
    HostListModel<NET_MATRIX_TRAIT>* hostModel = hostGrid->GetModel();
    ASSERT_EQ(hostModel->GetCount(), kSenders + 1u);
    guitest::Click(hostGrid, wxPoint(hostGrid->GetColumn(0)->GetWidth() / 2, 10));
    guitest::Settle();
    ASSERT_EQ(hostModel->GetSortColumn(), 0) << "the header click did not sort";
    auto* others = dynamic_cast<ApplicationPanel*>(Show({"Others - Unclassified", "Application", "Layered View"}));
    ASSERT_NE(others, nullptr);
    // The flow list, given a tick.
    const auto showFlows = [&] {
        Show({"Others - Unclassified", "Application", "Layered View"});
        others->GetNotebook()->SetSelection(1);  // "Flows"
        UpdateEvent tick(0);
        m_page->SendUpdate(tick, false);
        guitest::Settle();
    };
    showFlows();
    AppFlowPanel* flowPanel = others->GetFlowPanel();
    AppFlowModel* flowModel = flowPanel->GetModel();
    DataViewCtrlEx* flowList = flowPanel->GetList();
    ASSERT_GE(flowModel->FlowCount(), size_t(kSenders));
    // The user picks the third flow, then sorts.
    const wxRect third = flowList->GetItemRect(flowModel->GetItem(2));
    guitest::Click(flowList->GetMainWindow(), wxPoint(third.x + 30, third.y + third.height / 2));
    guitest::Settle();
    ASSERT_NE(flowPanel->GetShownFlow(), nullptr);
    guitest::Click(flowList, wxPoint(flowList->GetColumn(AppFlowModel::COL_DESCRIPTION)->GetWidth() / 2, 10));
    guitest::Settle();
    ASSERT_EQ(flowModel->GetSortColumn(), int(AppFlowModel::COL_DESCRIPTION)) << "the header click did not sort";

    // Read as the view shows them: each host's address, each flow's description.
    const auto hostOrder = [&] {
        std::vector<AddressOrder> order;
        for (size_t row = 0; row < hostModel->Rows().Count(); ++row) {
            order.push_back(AddressOrder{hostModel->Rows().RowAddress(row)});
        }
        return order;
    };
    const auto flowOrder = [&] {
        std::vector<wxString> order;
        for (unsigned row = 0; row < flowModel->FlowCount(); ++row) {
            wxVariant text;
            flowModel->GetValueByRow(text, row, AppFlowModel::COL_DESCRIPTION);
            order.push_back(text.GetString());
        }
        return order;
    };
    const auto descending = [](auto order) {
        return std::is_sorted(order.rbegin(), order.rend()) && order.size() >= 2;
    };
    // The details describe the highlighted row, or nothing.
    const auto detailsFollowTheSelection = [&] {
        const AppFlow* selected = flowModel->GetFlowByItem(flowList->GetSelection());
        EXPECT_EQ(flowPanel->GetShownFlow(), selected);
        if (selected == nullptr) {
            EXPECT_EQ(flowPanel->GetStatistics()->GetModel()->GetCounterCount(), 0) << "figures of no row";
        }
    };
    Show({"IP Hosts", "Net/Transport", "Layered View"});
    EXPECT_TRUE(descending(hostOrder()));
    showFlows();
    EXPECT_TRUE(descending(flowOrder()));
    detailsFollowTheSelection();

    // Reset All with every frame taken, so that nothing comes back before the
    // traffic does; the traffic then refills the lists before the page's next
    // tick, as under load, and each view reads them in one.
    ASSERT_TRUE(WaitForMonitorToSettle(ShellTestEngine::Monitor()));
    m_frame->ResetMonitor();
    m_page->StopTimer(false);
    EXPECT_EQ(hostModel->GetCount(), 0u);
    EXPECT_EQ(flowModel->FlowCount(), 0u);
    m_traffic->Pause(false);
    ASSERT_TRUE(guitest::PumpUntil(everyHostAndFlow));
    m_traffic->Pause(true);
    Show({"IP Hosts", "Net/Transport", "Layered View"});
    ASSERT_EQ(hostModel->GetCount(), Engine()->GetNetHostList()->GetCount());
    EXPECT_EQ(hostModel->GetSortColumn(), 0);
    EXPECT_TRUE(descending(hostOrder())) << "the hosts came back in arrival order";
    showFlows();
    ASSERT_GE(flowModel->FlowCount(), size_t(kSenders));
    EXPECT_TRUE(descending(flowOrder())) << "the flows came back in arrival order";
    detailsFollowTheSelection();
    guitest::SaveScreenshot(m_frame, "shell_sorted_flows_after_reset");
    m_page->StartTimer(RefreshPeriodMs());
}

}  // namespace
