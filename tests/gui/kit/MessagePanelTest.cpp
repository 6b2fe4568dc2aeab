/*
 * Puts a MessagePanel above a plain panel in a frame and checks when it shows, how high it gets,
 * and what its check box and close button do to the warning setting. The fixture builds the strip
 * hidden; ShowAndSettle brings it up and waits for its height, then ClickAt or separate pointer
 * steps act on the rectangles the strip reports. Strip and m_config meet through the warning id,
 * which tests switch or read back in the configuration. Layout and input go through the event
 * loop, so events are pumped before results are read.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/MessagePanel.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

constexpr int kEventManagerWarning = 15;

// A manager window: the strip above the contents, full width, no stretch.
class MessagePanelTest : public testing::Test {
protected:
    MessagePanelTest() : m_frame(wxSize(520, 360), "Event Manager") {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_strip = new MessagePanel(m_frame.get(), false, wxEmptyString, -1);
        sizer->Add(m_strip, 0, wxEXPAND);
        m_contents = new wxPanel(m_frame.get());
        m_contents->SetBackgroundColour(*wxWHITE);
        // Proportion 1 gives the contents all the height the strip leaves, so their y position
        // tells how much room the strip takes.
        sizer->Add(m_contents, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Layout();
        guitest::Settle();
    }

    // Shows the message and waits until the strip has taken the height of its text.
    void ShowAndSettle(const wxString& text, int warningId = kEventManagerWarning) {
        m_strip->ShowMessage(text, warningId);
        // For a second message the strip may already be shown and higher than 20, so this wait can
        // end at once; the Settle after it then lets the new height arrive.
        guitest::PumpUntil([&] { return m_strip->IsShown() && m_strip->GetSize().y > 20; });
        guitest::Settle();
    }

    void ClickAt(const wxRect& r) { guitest::Click(m_strip, r.GetPosition() + r.GetSize() / 2); }

    // Declared before m_frame, so it is built first and destroyed last.
    guitest::TestConfig m_config;
    guitest::TestFrame m_frame;
    MessagePanel* m_strip = nullptr;
    wxPanel* m_contents = nullptr;
};

TEST_F(MessagePanelTest, HiddenUntilShownForAnEnabledWarning) {
    EXPECT_FALSE(m_strip->IsShown());
    // The sizer gives a hidden window no room, so the contents start at the very top.
    EXPECT_EQ(m_contents->GetPosition().y, 0);
    ShowAndSettle("The event settings take effect after a restart.");
    EXPECT_TRUE(m_strip->IsShown());
    EXPECT_EQ(m_strip->GetSize().x, m_frame->GetClientSize().x);
    // The contents moved down below the strip.
    EXPECT_EQ(m_contents->GetPosition().y, m_strip->GetSize().y);
    guitest::SaveScreenshot(m_frame.get(), "message-panel");
}

TEST_F(MessagePanelTest, ASwitchedOffWarningLeavesTheStripAsItIs) {
    m_config.General().EnableWarning(kEventManagerWarning, false);
    m_strip->ShowMessage("not shown", kEventManagerWarning);
    guitest::Settle();
    EXPECT_FALSE(m_strip->IsShown());
    // Built for a switched-off warning, a strip starts hidden too.
    auto* other = new MessagePanel(m_frame.get(), false, "x", kEventManagerWarning);
    EXPECT_FALSE(other->IsShown());
}

TEST_F(MessagePanelTest, GrowsOneLinePerWrappedLine) {
    ShowAndSettle("One short line.");
    // The baseline holds everything that is not an extra line of text, so it cancels out in the
    // differences below.
    const int oneLine = m_strip->GetSize().y;
    wxString longer;
    for (int i = 0; i < 12; ++i) {
        longer += "The protocol settings take effect after a restart of the program. ";
    }
    ShowAndSettle(longer);
    // With a character height of 16 and a baseline of 50, a height of 114 gives (114 - 50) / 16 =
    // 4 extra lines.
    const int lines = (m_strip->GetSize().y - oneLine) / m_strip->GetCharHeight();
    EXPECT_GE(lines, 3) << "height " << m_strip->GetSize().y << " against " << oneLine;
    EXPECT_EQ((m_strip->GetSize().y - oneLine) % m_strip->GetCharHeight(), 0);
    // The check box moved down with the text and stays inside the strip.
    EXPECT_LE(m_strip->GetCheckRect().GetBottom(), m_strip->GetSize().y + 3);
    EXPECT_GT(m_strip->GetCheckRect().y, oneLine - 10);
    // Explicit line breaks count too.
    ShowAndSettle("first\nsecond\nthird");
    // Two breaks make three lines, two more than the baseline. The message before was much longer,
    // so this also proves that the strip shrinks.
    EXPECT_EQ(m_strip->GetSize().y, oneLine + 2 * m_strip->GetCharHeight());
    guitest::SaveScreenshot(m_frame.get(), "message-panel-three-lines");
}

TEST_F(MessagePanelTest, ClosingWithTheTickSwitchesTheWarningOffForGood) {
    ShowAndSettle("The graph settings take effect after a restart.");
    ClickAt(m_strip->GetCheckRect());
    // Must hold before the close: without the tick, closing only hides the strip and leaves the
    // warning enabled.
    ASSERT_TRUE(guitest::PumpUntil([&] { return m_strip->IsDoNotWarnTicked(); }));
    guitest::SaveScreenshot(m_frame.get(), "message-panel-ticked");
    ClickAt(m_strip->GetCloseRect());
    ASSERT_TRUE(guitest::PumpUntil([&] { return !m_strip->IsShown(); }));
    EXPECT_FALSE(m_config.General().IsWarningEnabled(kEventManagerWarning));
    guitest::Settle();
    EXPECT_EQ(m_contents->GetPosition().y, 0);
    // Neither the strip nor the warning box asks again, also after a restart.
    m_strip->ShowMessage("again", kEventManagerWarning);
    guitest::Settle();
    EXPECT_FALSE(m_strip->IsShown());
    m_config.Reopen();
    EXPECT_FALSE(m_config.General().IsWarningEnabled(kEventManagerWarning));
    // Has to exist before ShowWarning is called. If a box did open, this would end it with No
    // instead of leaving the test in a modal loop.
    guitest::ModalAnswer none([](wxDialog& d) { d.EndModal(wxID_NO); });
    EXPECT_TRUE(ShowWarning(m_frame.get(), kEventManagerWarning, "?", wxYES | wxNO | wxICON_EXCLAMATION));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(MessagePanelTest, ClosingWithoutTheTickOnlyHidesTheStrip) {
    ShowAndSettle("The event settings take effect after a restart.");
    ClickAt(m_strip->GetCloseRect());
    ASSERT_TRUE(guitest::PumpUntil([&] { return !m_strip->IsShown(); }));
    EXPECT_TRUE(m_config.General().IsWarningEnabled(kEventManagerWarning));
    ShowAndSettle("shown again");
    EXPECT_TRUE(m_strip->IsShown());
}

TEST_F(MessagePanelTest, PressOnCloseReleasedElsewhereDoesNothing) {
    ShowAndSettle("The event settings take effect after a restart.");
    // Stays valid for both halves of the test, as the strip keeps its text and size throughout.
    const wxRect close = m_strip->GetCloseRect();
    wxUIActionSimulator simulator;
    guitest::MovePointer(simulator, m_strip->ClientToScreen(close.GetPosition() + close.GetSize() / 2));
    guitest::MouseDown();
    // Lets the strip handle the press before the pointer moves away.
    guitest::Settle();
    guitest::MovePointer(simulator, m_strip->ClientToScreen(wxPoint(60, 8)));
    guitest::MouseUp();
    guitest::Settle();
    EXPECT_TRUE(m_strip->IsShown());
    // A press on the box released on the close button neither ticks nor closes.
    const wxRect box = m_strip->GetCheckRect();
    guitest::MovePointer(simulator, m_strip->ClientToScreen(box.GetPosition() + box.GetSize() / 2));
    guitest::MouseDown();
    guitest::Settle();
    guitest::MovePointer(simulator, m_strip->ClientToScreen(close.GetPosition() + close.GetSize() / 2));
    guitest::MouseUp();
    guitest::Settle();
    EXPECT_TRUE(m_strip->IsShown());
    EXPECT_FALSE(m_strip->IsDoNotWarnTicked());
}

TEST_F(MessagePanelTest, ErrorLookIsRed) {
    // Called directly because ShowAndSettle does not pass the third argument, which asks for the
    // error look.
    m_strip->ShowMessage("The capture could not be started.", kEventManagerWarning, true);
    guitest::PumpUntil([&] { return m_strip->GetSize().y > 20; });
    guitest::Settle();
    const wxString path = guitest::SaveScreenshot(m_strip, "message-panel-error");
    wxImage image(path, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    // A point near the lower edge at mid width: an image of 520 by 50 is read at (260, 48).
    const int x = image.GetWidth() / 2, y = image.GetHeight() - 2;
    EXPECT_GT(image.GetRed(x, y), 200);
    // White would pass the check on red too; the low green is what tells the two apart.
    EXPECT_LT(image.GetGreen(x, y), 160);
}

}  // namespace
