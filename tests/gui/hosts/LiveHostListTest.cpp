#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/weakref.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/HostPanel.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/NavTreeCtrl.h"
#include "gui/hosts/OverviewPanels.h"
#include "gui/kit/Notebook.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TarvineRoot.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"
#include "tests/gui/support/ShownRowsRecorder.h"

// The MAC host list of the monitor page while the live monitor counts frames on a
// test veth pair: ticks append hosts without disturbing the user's selection and
// scroll position; "Reset All" empties the lists at once and they refill.
namespace {

// Sends one frame from each of the sources first .. first + count - 1
// (02:00:00:00:hi:lo) to one fixed station out of device; the number sent.
int SendFromSources(const std::string& device, int first, int count) {
    const int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    if (fd < 0) {
        return 0;
    }
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(if_nametoindex(device.c_str()));
    to.sll_halen = ETH_ALEN;
    std::vector<unsigned char> frame(60, 0);
    const unsigned char station[6] = {0x02, 0x00, 0x00, 0xee, 0xee, 0x01};
    std::memcpy(frame.data(), station, 6);
    std::memcpy(to.sll_addr, station, 6);
    frame[6] = 0x02;
    frame[12] = 0x88;  // local experimental EtherType: no stack answers it
    frame[13] = 0xb5;
    int sent = 0;
    for (int i = first; i < first + count; ++i) {
        frame[10] = static_cast<unsigned char>(i >> 8);
        frame[11] = static_cast<unsigned char>(i);
        sent += sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == 60;
    }
    close(fd);
    return sent;
}

Address Source(int i) {
    const uint8_t bytes[6] = {0x02, 0, 0, 0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
    return Address(Address::MAC, bytes);
}

// The main frame's monitor page over a live monitor on a test veth pair, shown
// on its MAC host list; skipped where no veth pair or monitor can be had.
class LiveHostList : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_MONITOR();
        std::string why;
        const AdapterInfo adapter = VethAdapter(veth, why);
        if (adapter.name.empty()) {
            GTEST_SKIP() << why;
        }
        IMonitorObj& monitor = ShellTestEngine::Monitor();
        ASSERT_TRUE(monitor.Start(adapter, true));
        live = monitor.GetVaEngine();
        ASSERT_NE(live, nullptr);
        mainFrame = new MainFrame("Tarvine - " + adapter.description, wxDefaultPosition, wxSize(1000, 600));
        mainFrame->Show();
        ASSERT_TRUE(guitest::PumpUntil([&] { return mainFrame->IsShownOnScreen(); }));
        page = TarvineRoot::Instance()->GetMonitorPage();
        ASSERT_NE(page, nullptr);
        auto* panel = dynamic_cast<MonitorPanel*>(page->GetNavigatable());
        ASSERT_NE(panel, nullptr);
        page->NavigateAndUpdate({"MAC Hosts", "Physical", "Layered View"}, *std::make_unique<UpdateEvent>(0));
        layered = dynamic_cast<LayeredPanel*>(panel->GetNotebook()->GetPage(1));
        ASSERT_NE(layered, nullptr);
        hosts = dynamic_cast<HostPanel<PHY_MATRIX_TRAIT>*>(layered->GetShownPage());
        ASSERT_NE(hosts, nullptr);
    }
    void TearDown() override {
        if (mainFrame) {
            mainFrame->Close();
            guitest::PumpUntil([&] { return !mainFrame; });
        }
        if (live != nullptr) {
            ShellTestEngine::Monitor().Stop();
        }
    }

    ShellTestEngine engine;
    VethPair veth;
    IVaEngine* live = nullptr;
    wxWeakRef<MainFrame> mainFrame;
    PageContext* page = nullptr;  // the frame's monitor page
    LayeredPanel* layered = nullptr;
    HostPanel<PHY_MATRIX_TRAIT>* hosts = nullptr;
};

TEST_F(LiveHostList, TicksKeepSelectionAndScrollAndResetAllRefills) {
    // A live page counts no frame errors: its physical overview has no such group.
    auto* physical =
        dynamic_cast<PhyOverviewPnl*>(layered->GetTree(LayeredPanel::LAYER_PHYSICAL)->GetItemPage(0));
    ASSERT_NE(physical, nullptr);
    EXPECT_EQ(physical->GetGroupTitles(), (std::vector<wxString>{"General", "Size Distribution", "ARP"}));
    HostListGrid<PHY_MATRIX_TRAIT>* grid = hosts->GetHostGrid();
    HostListModel<PHY_MATRIX_TRAIT>* model = grid->GetModel();
    auto rowsAtLeast = [&](unsigned count) {
        return guitest::PumpUntil(
            [&] {
                page->Refresh(false);
                return model->GetCount() >= count;
            });
    };

    // 300 sources and their station.
    ASSERT_EQ(SendFromSources(veth.Name(), 0, 300), 300);
    ASSERT_TRUE(rowsAtLeast(301)) << model->GetCount();
    const int row = model->FindRow(Source(150));
    ASSERT_GE(row, 0);
    grid->SelectRow(row);
    // The view scrolls once it has laid the rows out, at a frame of its own.
    guitest::WaitUntil(
        [&] {
            const wxDataViewItem shown = grid->GetTopItem();
            return shown.IsOk() && model->GetRow(shown) != 0;
        },
        "the list scrolled down to the selected host");
    guitest::Settle();
    const wxDataViewItem top = grid->GetTopItem();
    ASSERT_TRUE(top.IsOk());
    ASSERT_NE(model->GetRow(top), 0u) << "scrolled down to the selected host";
    HostMatrixGrid<PHY_MATRIX_TRAIT>* pairs = hosts->GetMatrixGrid();
    ASSERT_EQ(pairs->GetModel()->GetCount(), 1u) << "source 150 to the station";
    pairs->Select(pairs->GetModel()->GetItem(0));
    const PHY_MATRIX* pair = pairs->GetModel()->Rows().Row(0);

    // New sources and more frames of old ones: the rows grow at the end, the
    // view keeps its place and its selection.
    ASSERT_EQ(SendFromSources(veth.Name(), 100, 100), 100);
    ASSERT_EQ(SendFromSources(veth.Name(), 300, 50), 50);
    ASSERT_TRUE(rowsAtLeast(351)) << model->GetCount();
    guitest::Settle();
    ASSERT_TRUE(grid->HasSelection());
    EXPECT_TRUE(model->GetRowAddress(grid->GetSelection()) == Source(150));
    EXPECT_EQ(model->GetRow(grid->GetTopItem()), model->GetRow(top)) << "the scroll position stayed";
    ASSERT_EQ(pairs->GetModel()->GetCount(), 1u);
    ASSERT_TRUE(pairs->HasSelection()) << "the conversation stays selected through the tick";
    EXPECT_EQ(pairs->GetModel()->Rows().Row(pairs->GetModel()->GetRow(pairs->GetSelection())), pair);
    EXPECT_EQ(pairs->GetModel()->Rows().Row(0)->packetsAtoB.Get(), 2u) << "and shows the new count";
    guitest::SaveScreenshot(mainFrame, "hosts_live_mac_hosts");

    // "Reset All" as the program does it: the monitor clears, then the page's
    // views forget what they showed and read again.
    // Every frame sent taken first, however late a loaded machine runs the
    // capture thread; a few late frames may still come after the reset (a
    // two-core run under the sanitizers once showed three hosts), so the lists are
    // held to a handful against the 351 hosts they showed.
    ASSERT_TRUE(guitest::PumpUntil([&] { return ShellTestEngine::Monitor().GetTotalPackets() >= 450; }))
        << ShellTestEngine::Monitor().GetTotalPackets();
    ASSERT_TRUE(WaitForMonitorToSettle(ShellTestEngine::Monitor()));
    mainFrame->ResetMonitor();
    EXPECT_LE(model->GetCount(), 5u);
    EXPECT_LE(hosts->GetMatrixGrid()->GetModel()->GetCount(), 3u);
    EXPECT_TRUE(page->IsTimerRunning()) << "the page ticks again";
    ASSERT_EQ(SendFromSources(veth.Name(), 0, 10), 10);
    ASSERT_TRUE(rowsAtLeast(11)) << model->GetCount();
    EXPECT_EQ(model->GetCount(), live->GetPhyHostList()->GetCount());

}

// The rows on screen show each tick's counts, the selected host's row and its
// conversation included, not those of the first refresh after the view was shown.
TEST_F(LiveHostList, ShownRowsShowEachTicksCounts) {
    HostListGrid<PHY_MATRIX_TRAIT>* grid = hosts->GetHostGrid();
    HostListModel<PHY_MATRIX_TRAIT>* model = grid->GetModel();
    HostMatrixModel<PHY_MATRIX_TRAIT>* pairs = hosts->GetMatrixGrid()->GetModel();
    // Ticks until the engine counted packets frames from source 1.
    auto tickUntilCounted = [&](uint64_t packets) {
        return guitest::PumpUntil(
            [&] {
                page->Refresh(false);
                const int row = model->FindRow(Source(1));
                const PHY_HOST* host = row >= 0 ? model->Rows().Row(static_cast<size_t>(row)) : nullptr;
                return host != nullptr && host->packetsOut.Get() >= packets;
            });
    };
    auto cell = [](wxDataViewVirtualListModel* list, int row, unsigned column) {
        wxVariant value;
        list->GetValueByRow(value, static_cast<unsigned>(row), column);
        return value.GetString();
    };

    ASSERT_EQ(SendFromSources(veth.Name(), 0, 3), 3);
    ASSERT_TRUE(tickUntilCounted(1));
    const int row = model->FindRow(Source(1));
    grid->SelectRow(row);
    guitest::Settle();
    ASSERT_EQ(pairs->GetCount(), 1u) << "source 1 to the station";
    auto* hostRecorder = guitest::ShownRowsRecorder::Attach(model);
    auto* pairRecorder = guitest::ShownRowsRecorder::Attach(pairs);

    // Two more ticks with traffic: every shown row is read again.
    for (const uint64_t packets : {6u, 11u}) {
        SCOPED_TRACE(packets);
        hostRecorder->Forget();
        pairRecorder->Forget();
        ASSERT_EQ(SendFromSources(veth.Name(), 1, 1) + SendFromSources(veth.Name(), 1, 1) +
                      SendFromSources(veth.Name(), 1, 1) + SendFromSources(veth.Name(), 1, 1) +
                      SendFromSources(veth.Name(), 1, 1),
                  5);
        ASSERT_TRUE(tickUntilCounted(packets));
        guitest::Settle();
        EXPECT_TRUE(hostRecorder->Told(static_cast<unsigned>(row))) << "the host list was not told";
        EXPECT_TRUE(pairRecorder->Told(0)) << "the conversation grid was not told";
        const PHY_HOST* host = model->Rows().Row(static_cast<size_t>(row));
        ASSERT_EQ(host->packetsOut.Get(), packets);
        EXPECT_EQ(cell(model, row, 6), FormatCount64(packets)) << "Out Packets";
        const wxString received = FormatCount64(packets);
        EXPECT_TRUE(cell(pairs, 0, 4) == received || cell(pairs, 0, 5) == received)
            << "the station's Rx Packets: " << cell(pairs, 0, 4) << " / " << cell(pairs, 0, 5);
        EXPECT_TRUE(grid->HasSelection());
        EXPECT_TRUE(model->GetRowAddress(grid->GetSelection()) == Source(1)) << "the selection stays";
        guitest::SaveScreenshot(mainFrame, wxString::Format("hosts_live_rows_tick_%llu",
                                                              (unsigned long long)packets));
    }
}

}  // namespace
