#include "gui/kit/WaitPanel.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <regex>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "gui/kit/NativeToolkit.h"
#include "tests/gui/kit/KitTestHelpers.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/QueuedKey.h"
#include "tests/gui/support/ScreenSampler.h"
#include "tests/gui/support/SentInput.h"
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

// The first paint is awaited on the toolkit's own paint event: the panel's paint
// handler has run when the panel is made, and the wait has no pause in it.
TEST(WaitPanel, ItsFirstPaintIsAwaitedOnThePaintEventWithoutASleep) {
    guitest::TestFrame frame(wxSize(500, 300));
    guitest::Settle();
    guitest::EventCount panelPaints(wxEVT_PAINT, [](wxEvent& event) {
        auto* window = dynamic_cast<wxPanel*>(event.GetEventObject());
        return window != nullptr && wxGetTopLevelParent(window)->GetName() == kWaitPanelName;
    });
    {
        WaitPanel saving("Please wait, saving...", frame.get());
        EXPECT_GE(panelPaints.Count(), 1) << "the panel's paint handler had not run when it was made";
    }
    wxFFile source(TARVINE_TEST_DIR "/../gui/kit/WaitPanel.cpp");
    wxString text;
    ASSERT_TRUE(source.IsOpened() && source.ReadAll(&text));
    std::smatch pause;
    const std::string code = text.utf8_string();
    EXPECT_FALSE(std::regex_search(code, pause, std::regex(R"(\w*[Ss]leep\w*\s*\()")))
        << "the wait pauses the window's thread: " << pause.str();
}

// User input waits for the panel's owner: a click that comes while the first paint
// is awaited is handled after the wait, not inside it, and is not lost.
TEST(WaitPanel, AClickDuringTheWaitIsHandledAfterIt) {
    guitest::TestFrame frame(wxSize(600, 400));
    auto* button = new wxButton(frame.Fill(new wxPanel(frame.get())), wxID_ANY, "Export", wxPoint(10, 10));
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    guitest::Settle();
    wxUIActionSimulator mouse;
    const wxRect at = button->GetScreenRect();
    guitest::MovePointer(mouse, at.GetPosition() + at.GetSize() / 2);
    mouse.MouseClick();  // only sent: whoever handles events next gets it
    ASSERT_EQ(clicks, 0);
    {
        WaitPanel saving("Please wait, saving...", frame.get());
        EXPECT_EQ(clicks, 0) << "a click was handled while the panel's paint was awaited";
    }
    guitest::WaitUntil([&] { return clicks == 1; }, "the click, after the wait");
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

// While a wait holds user input back, a modal box that the program's queued work
// opens takes its own keys: only what would reach the windows waited over waits
// (AClickDuringTheWaitIsHandledAfterIt).
TEST(WaitPanel, AModalBoxOpenedDuringTheWaitTakesItsKeys) {
    guitest::TestFrame frame(wxSize(500, 300));
    guitest::Settle();
    wxEventLoopBase& loop = HoldInput();
    int answer = 0;
    bool guarded = false;
    frame.get()->CallAfter([&] {
        wxDialog box(frame.get(), wxID_ANY, "Question");
        new wxButton(&box, wxID_CANCEL, "Cancel", wxPoint(20, 20));
        wxTimer presser;
        wxTimer guard;
        // Presses Esc for the box once it is shown, without a yield.
        presser.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (box.IsShownOnScreen()) {
                presser.Stop();
                EXPECT_TRUE(guitest::QueueEscapeKey(&box));
            }
        });
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            guarded = true;
            box.EndModal(wxID_ABORT);
        });
        presser.Start(20);
        guard.StartOnce(int(guitest::HangGuard().count()));
        answer = box.ShowModal();
        loop.ScheduleExit();
    });
    loop.Run();
    ReleaseInput();
    EXPECT_FALSE(guarded) << "the box's key was held back by the wait";
    EXPECT_EQ(answer, wxID_CANCEL);
}

// A click on another row, wheel turns, keys and the window manager's close request,
// given through the X server while the GUI thread works under the panel and
// yields in between, are each handled after the wait, in the order given: the row
// clicked and then two rows down is selected, and the close request reaches the
// window's close handler as any does.
TEST(WaitPanel, InputGivenDuringTheWaitIsHandledAfterItInOrder) {
    guitest::TestFrame frame(wxSize(600, 400));
    auto* list = frame.Fill(new wxListCtrl(frame.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT));
    list->AppendColumn("Host", wxLIST_FORMAT_LEFT, 300);
    for (int row = 0; row < 200; ++row) {
        list->InsertItem(row, wxString::Format("192.168.0.%d", row));
    }
    list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    int closes = 0;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closes;
        event.Veto();  // the test's frame stays
    });
    guitest::Settle();
    wxWindow* rows = kittest::PointAtRow(list, 5);
    ASSERT_NE(rows, nullptr);
    kittest::GivenInput given(rows, frame.get());
    {
        WaitPanel saving("Please wait, saving...", frame.get());
        ASSERT_TRUE(guitest::SendButton(1));
        for (int turn = 0; turn < 3; ++turn) {
            ASSERT_TRUE(guitest::SendButton(5));
        }
        ASSERT_TRUE(guitest::WaitUntilQueued(4, 0, "the click and three wheel turns"));
        guitest::SaveScreen("wait_panel_input_given");
        wxYield();
        ASSERT_TRUE(guitest::SendKey(XK_Down));
        ASSERT_TRUE(guitest::SendKey(XK_Down));
        ASSERT_TRUE(guitest::SendKey(XK_Escape));
        ASSERT_TRUE(guitest::SendCloseKeys());
        ASSERT_TRUE(guitest::WaitUntilQueued(3, 1, "Down, Down, Esc and the close request"));
        wxSafeYield();
        EXPECT_EQ(given.Seen(), std::vector<std::string>()) << "input was handled inside the wait";
        EXPECT_EQ(closes, 0);
    }
    const std::vector<std::string> order{"click", "wheel", "wheel", "wheel", "Down", "Down", "Esc", "close"};
    guitest::WaitUntil([&] { return given.Seen().size() >= order.size(); }, "the input given during the wait");
    guitest::Settle();
    EXPECT_EQ(given.Seen(), order);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 7)
        << "the row clicked and two Down keys after it";
    guitest::SaveScreen("wait_panel_input_handled_after");
}

}  // namespace
