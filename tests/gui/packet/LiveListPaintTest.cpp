#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "gui/kit/MessageDialogEx.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/CaptureOptionDlg.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/ShellCommandIds.h"
#include "tests/gui/shell/LiveFrameTest.h"
#include "tests/gui/support/ScreenSampler.h"

// What the live packet list puts on screen while rows arrive: the X server's own
// pixels of its rows, looked at every 20 ms from a thread of its own, never show
// the rows area empty once it has rows: not as rows arrive and the list follows
// the newest, nor through Reset All.
namespace {

using namespace std::chrono_literals;

class LiveListOnScreen : public LiveFrameTest {
protected:
    // About 1,500 frames a second out of the veth pair until TearDown.
    void StartTraffic() { LiveFrameTest::StartTraffic(15, 10ms); }
};

// The list's own window of rows (the control's other child is its header).
wxWindow* RowsOf(wxListCtrl* list) {
    for (wxWindow* child : list->GetChildren()) {
        if (static_cast<void*>(child) != static_cast<void*>(list->m_headerWin)) {
            return child;
        }
    }
    return nullptr;
}

std::string Describe(const std::vector<guitest::ScreenSampler::Stretch>& stretches) {
    std::ostringstream out;
    for (const auto& s : stretches) {
        out << " at " << std::chrono::duration_cast<std::chrono::milliseconds>(s.from).count() << " ms for "
            << std::chrono::duration_cast<std::chrono::milliseconds>(s.length).count() << " ms (" << s.looks
            << " looks);";
    }
    return out.str();
}

TEST_F(LiveListOnScreen, RowsAreNeverPaintedEmptyAsTheyArriveAndThroughResetAll) {
    wxTEST_DIALOG(Command(ID_START_CAPTURE), wxExpectDismissableModal<CaptureOptionDlg>(wxID_OK));
    ASSERT_FALSE(Capture().IsStopped());
    auto* page = guitest::FindChild<CapturePanel>(m_frame);
    ASSERT_NE(page, nullptr);
    page->SelectIndex(page->FindIndex(_("Packets")), true);
    PacketPanel* pane = guitest::FindChild<PacketPanel>(page);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsAutoScroll());
    PacketListCtrl* list = pane->GetList();
    wxWindow* rows = RowsOf(list);
    ASSERT_NE(rows, nullptr);
    StartTraffic();
    // Rows on screen before the looking starts: an empty list is rightly empty.
    ASSERT_TRUE(guitest::WaitUntil([&] { return list->GetItemCount() >= 1000; }, "1,000 rows"));
    guitest::Settle();
    const wxRect shown(rows->ClientToScreen(wxPoint(0, 0)), rows->GetClientSize());
    ASSERT_GT(shown.height, 100);

    // The lowest count the list had while it was looked at: rows all the time.
    long fewest = long(list->GetItemCount());
    const auto watchRows = [&](wxPaintEvent& event) {
        event.Skip();
        fewest = std::min(fewest, long(list->GetItemCount()));
    };
    rows->Bind(wxEVT_PAINT, watchRows);
    guitest::ScreenSampler sampler(shown, 20ms);
    ASSERT_TRUE(sampler.Ok()) << sampler.Why();

    // Arriving rows, the list following the newest, for 400 looks: eight seconds at
    // the sampler's pace, longer where a loaded machine slows the looking. The
    // hang guard holds for each look, not for all of them.
    constexpr size_t kLiveLooks = 400;
    for (size_t looked = sampler.Looks().size(); looked < kLiveLooks; looked = sampler.Looks().size()) {
        ASSERT_TRUE(guitest::WaitUntil([&] { return sampler.Looks().size() > looked; }, "the next look"))
            << looked << " looks";
    }
    const size_t liveLooks = sampler.Looks().size();
    // Twenty Reset All, each when the list has moved on since the last and has
    // been looked at since (a look under way at the reset, and one after it).
    for (int reset = 0; reset < 20; ++reset) {
        const size_t looked = sampler.Looks().size();
        wxTEST_DIALOG(Command(ID_RESET_ALL), wxExpectDismissableModal<MessageDialogEx>(wxID_YES));
        const long after = list->GetItemCount();
        ASSERT_TRUE(guitest::WaitUntil(
            [&] { return list->GetItemCount() >= after + 300 && sampler.Looks().size() >= looked + 2; },
            "300 more rows, looked at"))
            << "reset " << reset;
    }
    sampler.Stop();
    rows->Unbind(wxEVT_PAINT, watchRows);
    EXPECT_TRUE(pane->IsAutoScroll());

    const std::vector<guitest::ScreenSampler::Look> looks = sampler.Looks();
    ASSERT_GT(looks.size(), liveLooks + 20);
    ASSERT_GT(fewest, 0) << "the list was empty while looked at";
    const auto stretches = sampler.OneColourStretches();
    EXPECT_TRUE(stretches.empty()) << stretches.size() << " empty stretches in " << looks.size() << " looks ("
                                   << liveLooks << " before the resets):" << Describe(stretches);
    guitest::SaveScreenshot(m_frame, "packet_list_live_rows");
}

}  // namespace
