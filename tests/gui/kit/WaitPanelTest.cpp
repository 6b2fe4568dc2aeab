#include "gui/kit/WaitPanel.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ScreenSampler.h"
#include "tests/gui/support/WaitFor.h"

namespace {

// Whoever makes a wait panel blocks the GUI thread next and handles no event until
// it is destroyed: the panel's text is on screen once it is made, the first panel
// of the program too, although a window manager maps a window a moment after its
// show.
TEST(WaitPanel, ItsTextIsOnScreenOnceItIsMade) {
    guitest::TestFrame frame(wxSize(500, 300));
    for (const char* which : {"the first panel", "a later panel"}) {
        SCOPED_TRACE(which);
        guitest::Settle();
        WaitPanel saving("Please wait, saving...", frame.get());
        wxStaticText* text = nullptr;
        for (wxWindow* top : wxTopLevelWindows) {
            if (top->GetName() == kWaitPanelName && top->IsShown() && !wxPendingDelete.Member(top)) {
                text = guitest::FindChild<wxStaticText>(top);
            }
        }
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(guitest::ScreenSampler::OneColourNow(text->GetScreenRect()))
            << "the panel's text is not on screen";
        guitest::SaveScreen(wxString("wait_panel_") + which);
    }
}

// An answer box asked during the wait hides the panel and shows it again after
// (HideWaitPanels, ShowWaitPanels); the owner goes on blocking, so the panel shown
// again is on screen with its text before any event is handled.
TEST(WaitPanel, APanelShownAgainAfterAnAnswerBoxIsOnScreenAtOnce) {
    guitest::TestFrame frame(wxSize(500, 300));
    guitest::Settle();
    WaitPanel saving("Please wait, saving...", frame.get());
    const std::vector<wxWeakRef<wxWindow>> hidden = HideWaitPanels();
    ASSERT_EQ(hidden.size(), 1u);
    guitest::Settle();
    ShowWaitPanels(hidden);
    auto* text = guitest::FindChild<wxStaticText>(hidden.front().get());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(guitest::ScreenSampler::OneColourNow(text->GetScreenRect()))
        << "the panel shown again has no text on screen";
    guitest::SaveScreen("wait_panel_shown_again");
}

}  // namespace
