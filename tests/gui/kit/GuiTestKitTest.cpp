// The kit the other GUI tests stand on: a failure here explains failures there.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>

#include "tests/gui/support/GuiTestKit.h"

namespace {

TEST(GuiTestKit, EachTestHasItsOwnHome) {
    const std::string home = guitest::TestHome();
    ASSERT_FALSE(home.empty());
    EXPECT_TRUE(wxFileName::DirExists(home));
    EXPECT_EQ(std::string(getenv("HOME")), home);
    EXPECT_EQ(std::string(getenv("XDG_CONFIG_HOME")), home + ".config");
    EXPECT_EQ(std::string(getenv("XDG_STATE_HOME")), home + ".local/state");
}

TEST(GuiTestKit, ScreenshotShowsTheWindowAsDrawn) {
    guitest::TestFrame frame(wxSize(200, 120));
    auto* panel = new wxPanel(frame.get());
    panel->SetBackgroundColour(wxColour(0, 0, 255));
    frame->Layout();
    guitest::Pump(100);
    const wxString path = guitest::SaveScreenshot(frame.get(), "testkit-blue-frame");
    ASSERT_FALSE(path.empty());
    wxImage image(path, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetSize(), frame->GetScreenRect().GetSize());
    // The middle of the client area is the panel's blue.
    const wxPoint mid = frame->GetClientAreaOrigin() + frame->GetClientSize() / 2;
    const wxPoint at = frame->ClientToScreen(mid) - frame->GetScreenPosition();
    EXPECT_EQ(wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y)),
              wxColour(0, 0, 255));
}

TEST(GuiTestKit, ModalAnswerEndsADialogFromInsideItsLoop) {
    guitest::TestFrame frame;
    wxDialog dialog(frame.get(), wxID_ANY, "question");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(new wxButton(&dialog, wxID_YES, "&Yes"));
    sizer->Add(new wxButton(&dialog, wxID_NO, "&No"));
    dialog.SetSizerAndFit(sizer);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { dialog.EndModal(e.GetId()); });
    bool shownWhenAnswered = false;
    guitest::ModalAnswer answer([&](wxDialog& d) {
        shownWhenAnswered = d.IsShownOnScreen();
        EXPECT_TRUE(guitest::PressButton(&d, wxID_NO));
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_NO);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_TRUE(shownWhenAnswered);
}

TEST(GuiTestKit, ClickGoesThroughTheRealInputPath) {
    guitest::TestFrame frame(wxSize(200, 120));
    auto* button = new wxButton(frame.get(), wxID_ANY, "Press");
    frame->Layout();
    guitest::Pump(100);
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    guitest::Click(button);
    EXPECT_TRUE(guitest::PumpUntil([&] { return clicks == 1; }, 2000));
}

TEST(GuiTestKit, PumpUntilGivesUpAfterItsTimeout) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(guitest::PumpUntil([] { return false; }, 100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

}  // namespace
