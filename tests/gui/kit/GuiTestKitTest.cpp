// The kit the other GUI tests stand on: a failure here explains failures there.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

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
    guitest::Settle();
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
    guitest::Settle();
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    guitest::Click(button);
    EXPECT_TRUE(guitest::PumpUntil([&] { return clicks == 1; }));
}

// About time: the deadline itself is what is tested.
TEST(GuiTestKit, WaitUntilFailsNamingWhatNeverCame) {
    EXPECT_NONFATAL_FAILURE(
        EXPECT_FALSE(guitest::WaitUntil([] { return false; }, "the answer", std::chrono::milliseconds(100))),
        "in vain for the answer");
}

// What an action queues, and what that queues in turn, is done when Settle returns;
// so is the layout a new size asks for.
TEST(GuiTestKit, SettleHandlesWhatTheLastActionQueued) {
    guitest::TestFrame frame(wxSize(200, 120));
    auto* button = new wxButton(frame.get(), wxID_ANY, "Press");
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(button, 1, wxEXPAND);
    int depth = 0;
    wxTheApp->CallAfter([&] {
        ++depth;
        wxTheApp->CallAfter([&] {
            ++depth;
            wxTheApp->CallAfter([&] { ++depth; });
        });
    });
    frame->SetClientSize(300, 160);
    guitest::Settle();
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(button->GetSize(), frame->GetClientSize());
}

// A worker's step that sends no event is seen; a gate holds the worker until the
// GUI thread opens it; a paint asked for is counted even where the window's own
// handler does not skip it.
TEST(GuiTestKit, WaitsSeeWorkersGatesAndPaints) {
    std::atomic<int> step{0};
    guitest::Gate gate;
    std::thread worker([&] {
        step = 1;
        if (gate.Wait("the GUI thread's turn")) {
            step = 2;
        }
    });
    EXPECT_TRUE(guitest::WaitUntil([&] { return step == 1; }, "the worker's first step"));
    EXPECT_EQ(step, 1);
    gate.Open();
    worker.join();
    EXPECT_EQ(step, 2);

    guitest::TestFrame frame(wxSize(200, 120));
    auto* panel = new wxPanel(frame.get());
    int painted = 0;
    panel->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(panel);
        ++painted;
    });
    frame->SendSizeEvent();
    guitest::Settle();
    const int before = painted;
    EXPECT_TRUE(guitest::WaitForPaint(panel));
    EXPECT_GT(painted, before);
}

}  // namespace
