/*
 * Drives a FlatButton with a simulated pointer and checks when it clicks, when it looks pushed and
 * where its label goes. The fixture puts the button on a panel, counts the button events arriving
 * there and offers a screen point inside the button and one outside it. The tests move and press
 * between these points and, as input arrives through the event loop, pump events until the
 * button's state has followed before they compare.
 */
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "gui/kit/FlatButton.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

class FlatButtonTest : public testing::Test {
protected:
    FlatButtonTest() : m_frame(wxSize(400, 200), "Overview") {
        m_panel = new wxPanel(m_frame.get());
        m_frame->SendSizeEvent();
        m_button = new FlatButton(m_panel, wxID_ANY, "Add a component", wxPoint(100, 60));
        m_button->SetSize(m_button->GetBestSize());
        m_panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            EXPECT_EQ(e.GetEventObject(), m_button);
            ++m_clicks;
        });
        guitest::Settle();
    }

    wxPoint Inside() const { return m_button->ClientToScreen(wxPoint(m_button->GetSize().x / 2, m_button->GetSize().y / 2)); }
    // Same height as Inside, but 40 pixels past the right edge, so a move between the two points
    // crosses only that edge.
    wxPoint Outside() const { return m_button->ClientToScreen(wxPoint(m_button->GetSize().x + 40, m_button->GetSize().y / 2)); }
    void MoveTo(const wxPoint& screen) {
        guitest::MovePointer(m_sim, screen);
    }

    guitest::TestFrame m_frame;
    wxPanel* m_panel = nullptr;
    FlatButton* m_button = nullptr;
    wxUIActionSimulator m_sim;
    int m_clicks = 0;
};

TEST_F(FlatButtonTest, ClicksOnlyWhenReleasedOverTheButton) {
    MoveTo(Inside());
    guitest::MouseDown();
    ASSERT_TRUE(guitest::PumpUntil([&] { return m_button->IsPressed(); }));
    EXPECT_TRUE(m_button->HasPushedLook());
    MoveTo(Outside());
    EXPECT_TRUE(guitest::PumpUntil([&] { return !m_button->HasPushedLook(); }));
    guitest::MouseUp();
    guitest::PumpUntil([&] { return !m_button->IsPressed(); });
    // Compared after the wait for the release, or a wrong click still on its way would be missed.
    EXPECT_EQ(m_clicks, 0);
    EXPECT_FALSE(m_button->IsPressed());

    // Dragged back in before the release: pushed again, and a click. (Pressing
    // again sooner would be a double click, which the button ignores.)
    guitest::WaitPastDoubleClickTime();
    MoveTo(Inside());
    guitest::MouseDown();
    guitest::PumpUntil([&] { return m_button->IsPressed(); });
    MoveTo(Outside());
    MoveTo(Inside());
    EXPECT_TRUE(guitest::PumpUntil([&] { return m_button->HasPushedLook(); }));
    guitest::MouseUp();
    EXPECT_TRUE(guitest::PumpUntil([&] { return m_clicks == 1; }));
    EXPECT_FALSE(m_button->HasPushedLook());

    // Pressed elsewhere and released over the button: nothing.
    guitest::WaitPastDoubleClickTime();
    MoveTo(Outside());
    guitest::MouseDown();
    guitest::Settle();
    MoveTo(Inside());
    guitest::MouseUp();
    guitest::Settle();
    // Still the one click of the drag before.
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(FlatButtonTest, TheLabelIsCentredAndShiftsWhilePushed) {
    wxClientDC dc(m_button);
    dc.SetFont(m_button->GetFont());
    const wxSize text = dc.GetTextExtent("Add a component");
    // The 4 by 3 pixels on top of the text leave room for the shift by one pixel while pushed.
    EXPECT_EQ(m_button->GetBestSize(), text + wxSize(4, 3));
    m_button->SetSize(text.x + 40, text.y + 10);
    // Half of the spare room on each axis: 40 / 2 = 20 and 10 / 2 = 5.
    EXPECT_EQ(m_button->LabelPosition(dc), wxPoint(20, 5));
    // A label wider than the button starts at its left edge.
    m_button->SetSize(text.x / 2, text.y + 10);
    // Centring alone would give a negative x here and cut off the start of the text.
    EXPECT_EQ(m_button->LabelPosition(dc).x, 0);
    m_button->SetLabel("12 345 packets");
    EXPECT_EQ(m_button->GetLabel(), "12 345 packets");
    m_button->SetSize(m_button->GetBestSize());
    // Taken before the press, because the pushed look moves the label.
    const wxPoint rest = m_button->LabelPosition(dc);
    MoveTo(Inside());
    guitest::MouseDown();
    guitest::PumpUntil([&] { return m_button->HasPushedLook(); });
    EXPECT_EQ(m_button->LabelPosition(dc), rest + wxPoint(1, 1));
    guitest::SaveScreenshot(m_frame.get(), "flat-button-pushed");
    // The simulated button is state of the whole display: left down, it would carry over into the
    // next test.
    guitest::MouseUp();
    guitest::Settle();
}

}  // namespace
