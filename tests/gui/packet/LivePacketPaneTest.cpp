#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/sizer.h>

#include <chrono>
#include <thread>

#include "gui/base/CapturePageContext.h"
#include "gui/packet/PacketCommandIds.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/ICaptureObj.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"

// The live pane of the capture page on a capture of a test veth pair: the list
// follows the capture buffer every 500 ms and scrolls to the newest packet until
// the user picks an earlier row.
namespace {

TEST(LivePacketPane, ScrollsAsPacketsArriveUntilAnEarlierRowIsPicked) {
    ShellTestEngine engine;
    SKIP_WITHOUT_MONITOR();
    VethPair veth;
    if (!veth.Ok()) {
        GTEST_SKIP() << veth.Why();
    }
    const AdapterInfo adapter = ListedAdapter(veth.Name());
    if (adapter.name.empty()) {
        GTEST_SKIP() << "the capture library does not list " << veth.Name();
    }
    ASSERT_TRUE(ShellTestEngine::Monitor().Start(adapter, true));
    ICaptureObj* capture = IModuleRoot::GetCaptureObj();
    ASSERT_TRUE(capture->Start());
    {
        CapturePageContext page("::capture", PAGE_CAPTURE, nullptr, capture->GetDissectEngine());
        page.SetCaptureObj(capture);
        guitest::TestFrame frame(wxSize(1000, 600), "live");
        auto* pane = new PacketPanel(frame.get(), &page, true);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(pane, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        ASSERT_NE(pane->GetTimer(), nullptr);
        EXPECT_TRUE(pane->GetTimer()->IsRunning());
        EXPECT_TRUE(pane->IsAutoScroll());
        EXPECT_TRUE(pane->GetToolBar()->GetToolToggled(ID_PKT_AUTO_SCROLL));
        PacketListCtrl* list = pane->GetList();

        auto atNewest = [&](long atLeast) {
            return list->GetItemCount() >= atLeast && pane->GetCurrentRow() == list->GetItemCount() - 1;
        };
        veth.Send(50, 100);
        ASSERT_TRUE(guitest::PumpUntil([&] { return atNewest(50); }, 5000)) << list->GetItemCount();
        veth.Send(50, 100);
        ASSERT_TRUE(guitest::PumpUntil([&] { return atNewest(100); }, 5000)) << list->GetItemCount();
        // Auto scrolling makes no history.
        EXPECT_TRUE(pane->GetBackHistory().empty());
        guitest::Pump(600);
        guitest::SaveScreenshot(frame.get(), "packet_page_live_capture");

        // An earlier row turns auto scroll off; new packets no longer move it.
        list->SelectOnly(3);
        ASSERT_TRUE(guitest::PumpUntil([&] { return pane->GetCurrentRow() == 3; }, 2000));
        EXPECT_FALSE(pane->IsAutoScroll());
        EXPECT_FALSE(pane->GetToolBar()->GetToolToggled(ID_PKT_AUTO_SCROLL));
        const long before = list->GetItemCount();
        veth.Send(20, 100);
        ASSERT_TRUE(guitest::PumpUntil([&] { return list->GetItemCount() >= before + 20; }, 5000));
        EXPECT_EQ(pane->GetCurrentRow(), 3);
    }
    capture->Stop();
}

}  // namespace
