#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/sizer.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "gui/base/CapturePageContext.h"
#include "gui/base/Navigatable.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/packet/PacketCommandIds.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/CaptureOptionDlg.h"
#include "gui/shell/CapturePanel.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/ICaptureObj.h"
#include "tests/gui/packet/LiveCapturePane.h"
#include "tests/gui/shell/LiveFrameTest.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"

// The live pane of the capture page on a capture of a test veth pair: the list
// follows the capture buffer every 500 ms and scrolls to the newest packet until
// the user picks an earlier row.
namespace {

TEST(LivePacketPane, ScrollsAsPacketsArriveUntilAnEarlierRowIsPicked) {
    ShellTestEngine engine;
    LIVE_VETH_OR_SKIP(veth, adapter);
    ASSERT_TRUE(ShellTestEngine::Monitor().Start(adapter, true));
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    ASSERT_TRUE(capture->Start());
    {
        LiveCapturePane live(capture, "live");
        PacketPanel* pane = live.pane;
        ASSERT_NE(pane->GetTimer(), nullptr);
        EXPECT_TRUE(pane->GetTimer()->IsRunning());
        EXPECT_TRUE(pane->IsAutoScroll());
        EXPECT_TRUE(pane->GetToolBar()->GetToolToggled(ID_PKT_AUTO_SCROLL));
        PacketListCtrl* list = pane->GetList();

        auto atNewest = [&](long atLeast) {
            return list->GetItemCount() >= atLeast && pane->GetCurrentRow() == list->GetItemCount() - 1;
        };
        veth.Send(50, 100);
        ASSERT_TRUE(guitest::PumpUntil([&] { return atNewest(50); })) << list->GetItemCount();
        veth.Send(50, 100);
        ASSERT_TRUE(guitest::PumpUntil([&] { return atNewest(100); })) << list->GetItemCount();
        // Auto scrolling makes no history.
        EXPECT_TRUE(pane->GetBackHistory().empty());
        guitest::Settle();
        guitest::SaveScreenshot(live.frame.get(), "packet_page_live_capture");

        // An earlier row turns auto scroll off; new packets no longer move it.
        list->SelectOnly(3);
        ASSERT_TRUE(guitest::PumpUntil([&] { return pane->GetCurrentRow() == 3; }));
        EXPECT_FALSE(pane->IsAutoScroll());
        EXPECT_FALSE(pane->GetToolBar()->GetToolToggled(ID_PKT_AUTO_SCROLL));
        const long before = list->GetItemCount();
        veth.Send(20, 100);
        ASSERT_TRUE(guitest::PumpUntil([&] { return list->GetItemCount() >= before + 20; }));
        EXPECT_EQ(pane->GetCurrentRow(), 3);
    }
    capture->Stop();
}

// The capture page of the main frame, made by the record tool, is kept for the
// next capture: its pane follows the newest packet of each capture in turn, and
// through Reset All, while traffic arrives as it does on a busy adapter.
class LivePacketPaneOnCapturePage : public LiveFrameTest {
protected:
    // About 400 frames a second out of the veth pair until TearDown.
    void StartTraffic() { LiveFrameTest::StartTraffic(4, std::chrono::milliseconds(10)); }
    // Stop, then the record tool again: the save question answered No, the
    // options OK. The new capture's first refresh finds packets already (the
    // list had more before) and the same page.
    void Restart(PacketPanel* pane) {
        Command(ID_STOP_CAPTURE);
        wxTEST_DIALOG(Command(ID_START_CAPTURE), ExpectMessage("save the capture buffer", wxID_NO),
                      wxExpectDismissableModal<CaptureOptionDlg>(wxID_OK));
        ASSERT_FALSE(Capture().IsStopped());
        ASSERT_EQ(guitest::FindChild<PacketPanel>(m_frame), pane) << "the capture page was made again";
        // No event is handled meanwhile: the pane's timer waits.
        CaptureStatistics statistics;
        ASSERT_TRUE(guitest::WaitHandlingNothing(
            [&] { return Capture().GetStatistics(statistics).packetsCaptured >= 20; }, "20 packets captured"));
        ASSERT_LT(statistics.packetsCaptured, uint64_t(pane->GetList()->GetItemCount()));
    }
    // Through refreshes refreshes with a changed row count, the list shows the
    // newest row selected and focused, decoded, and auto scroll stays on.
    void ExpectFollows(PacketPanel* pane, int refreshes) {
        PacketListCtrl* list = pane->GetList();
        for (int i = 0; i < refreshes; ++i) {
            SCOPED_TRACE(i);
            const long before = list->GetItemCount();
            const bool moved = guitest::PumpUntil(
                [&] {
                    const long last = list->GetItemCount() - 1;
                    return !pane->IsAutoScroll() ||
                           (list->GetItemCount() != before && pane->GetCurrentRow() == last &&
                            list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) == last &&
                            list->GetSelectedRows() == std::vector<long>{last});
                });
            ASSERT_TRUE(moved) << "rows " << before << " -> " << list->GetItemCount() << ", current "
                               << pane->GetCurrentRow();
            ASSERT_TRUE(pane->IsAutoScroll()) << "switched off on row " << pane->GetCurrentRow() << " of "
                                              << list->GetItemCount() << " (" << before << " before)";
            EXPECT_TRUE(pane->GetToolBar()->GetToolToggled(ID_PKT_AUTO_SCROLL));
            // The pane's own moves are no visits.
            EXPECT_TRUE(pane->GetBackHistory().empty()) << pane->GetBackHistory().size();
        }
    }
};

TEST_F(LivePacketPaneOnCapturePage, FollowsTheNewestPacketInEveryCaptureAndThroughResetAll) {
    wxTEST_DIALOG(Command(ID_START_CAPTURE), wxExpectDismissableModal<CaptureOptionDlg>(wxID_OK));
    ASSERT_FALSE(Capture().IsStopped());
    auto* page = guitest::FindChild<CapturePanel>(m_frame);
    ASSERT_NE(page, nullptr);
    page->SelectIndex(page->FindIndex(_("Packets")), true);
    PacketPanel* pane = guitest::FindChild<PacketPanel>(page);
    ASSERT_NE(pane, nullptr);
    // A first capture longer than the next one's first refresh.
    m_veth->Send(1500, 100);
    StartTraffic();
    ASSERT_TRUE(guitest::PumpUntil([&] { return pane->GetList()->GetItemCount() >= 1500; }));
    ASSERT_NO_FATAL_FAILURE(ExpectFollows(pane, 1));

    ASSERT_NO_FATAL_FAILURE(Restart(pane));
    ASSERT_NO_FATAL_FAILURE(ExpectFollows(pane, 3));

    // Reset All clears the monitor, not the capture; the keyboard focus coming to
    // the list moves no row.
    wxTEST_DIALOG(Command(ID_RESET_ALL), wxExpectDismissableModal<MessageDialogEx>(wxID_YES));
    PacketListCtrl* list = pane->GetList();
    list->SetFocus();
    ASSERT_NO_FATAL_FAILURE(ExpectFollows(pane, 2));

    // The user's earlier rows switch auto scroll off and are visits; a new
    // capture keeps it off, and its rows are other packets: no history names
    // them, and the row the list keeps focused is the current row, decoded anew.
    list->SelectOnly(5);
    list->SelectOnly(8);
    ASSERT_FALSE(pane->IsAutoScroll());
    ASSERT_EQ(pane->GetBackHistory().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(Restart(pane));
    const long before = list->GetItemCount();
    ASSERT_TRUE(guitest::PumpUntil([&] { return list->GetItemCount() != before; }));
    guitest::Settle();
    EXPECT_FALSE(pane->IsAutoScroll());
    EXPECT_FALSE(pane->GetToolBar()->GetToolToggled(ID_PKT_AUTO_SCROLL));
    EXPECT_TRUE(pane->GetBackHistory().empty()) << pane->GetBackHistory().front();
    EXPECT_EQ(pane->GetCurrentRow(), list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
    EXPECT_EQ(pane->GetCurrentRow(), 8);
    // Only its tool switches it on again.
    wxAuiToolBar* tools = pane->GetToolBar();
    tools->ToggleTool(ID_PKT_AUTO_SCROLL, true);
    wxCommandEvent click(wxEVT_MENU, ID_PKT_AUTO_SCROLL);
    click.SetEventObject(tools);
    tools->GetEventHandler()->ProcessEvent(click);
    ASSERT_NO_FATAL_FAILURE(ExpectFollows(pane, 1));
}

}  // namespace
