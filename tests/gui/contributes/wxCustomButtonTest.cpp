/*
 * Drives a wxCustomButton with synthetic mouse events and checks its layout, its refusal of
 * conflicting styles, its click and toggle events, and its disabled look. Each test builds its
 * button on the fixture's panel, and handlers bound to that panel append the button's command
 * events to a shared list, stamped by a stopwatch. Events that depend on the button's timer arrive
 * only while the event loop is pumped, so tests wait on the list's length before they index into
 * it. The last test saves a picture of three styles.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>

#include "gui/base/BitmapCache.h"
#include "gui/contributes/custombtn.h"
#include "tests/gui/contributes/AssertCatcher.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

struct Sent {
    wxEventType type;
    int value;
    // Taken from the event's extra long, where the tests expect the type of the mouse event that
    // caused the command, such as wxEVT_LEFT_UP.
    long trigger;
    // Counted from the latest m_clock.Start(), so it is a useful delay only if the test restarts
    // the clock just before the click.
    long atMs;
};

class CustomButtonTest : public testing::Test {
protected:
    CustomButtonTest() : m_frame(wxSize(420, 200), "Address Rule") {
        m_panel = new wxPanel(m_frame.get());
        const auto record = [this](wxCommandEvent& e) {
            m_sent.push_back({e.GetEventType(), e.GetInt(), e.GetExtraLong(), m_clock.Time()});
        };
        // Command events propagate from a child to its parent, so binding on the panel catches
        // those of every button placed on it.
        m_panel->Bind(wxEVT_BUTTON, record);
        m_panel->Bind(wxEVT_TOGGLEBUTTON, record);
        // The address and port rules' direction arrow.
        m_bitmap = *BitmapCache::Instance()->GetBitmap("arrow_switch.png");
        // The geometry tests use 16 as a literal for the bitmap's width and height, so an icon of
        // another size would invalidate their sums.
        EXPECT_EQ(m_bitmap.GetSize(), wxSize(16, 16));
        m_frame->SendSizeEvent();
    }

    wxCustomButton* Make(long style, const wxString& label = "to") {
        // The panel owns the button and deletes it, so tests keep a bare pointer. wxDefaultSize
        // lets the button choose its best size, which the margin checks rely on.
        auto* button = new wxCustomButton(m_panel, wxID_ANY, label, m_bitmap, wxPoint(10, 10), wxDefaultSize, style);
        guitest::Settle();
        return button;
    }

    static void Mouse(wxCustomButton* button, wxEventType type, wxPoint at = wxPoint(4, 4), bool held = false) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        // Tells the handler whether the left button is still down during this event; it matters
        // for a leave event, where a drag out differs from plain movement.
        event.m_leftDown = held;
        event.SetEventObject(button);
        // ProcessEvent runs the handlers before it returns, so a command sent without a timer is
        // already in m_sent when this call ends.
        button->GetEventHandler()->ProcessEvent(event);
    }
    static void LeftClick(wxCustomButton* button) {
        Mouse(button, wxEVT_LEFT_DOWN);
        Mouse(button, wxEVT_LEFT_UP);
    }
    // As the toolkit reports a double click: down, up, double click, up.
    static void LeftDoubleClick(wxCustomButton* button) {
        LeftClick(button);
        Mouse(button, wxEVT_LEFT_DCLICK);
        Mouse(button, wxEVT_LEFT_UP);
    }
    // Satisfied by n or more events, so a surplus goes unnoticed here; a test that must rule out
    // extras checks the exact size afterwards.
    bool WaitSent(size_t n) {
        return guitest::PumpUntil([&] { return m_sent.size() >= n; });
    }

    guitest::TestFrame m_frame;
    wxPanel* m_panel = nullptr;
    wxBitmap m_bitmap;
    std::vector<Sent> m_sent;
    wxStopWatch m_clock;
};

// The expected margins are 4 pixels around the label and 2 around the bitmap, and the gap between
// them is the larger, 4, not the sum. With the label on the left the width is therefore 4 + text +
// 4 + 16 + 2, or text + 26.
TEST_F(CustomButtonTest, AtTheBestSizeEachPartKeepsItsMarginOutsideAndTheLargerOneBetween) {
    const struct {
        long position;
        bool horizontal;
        bool labelFirst;
    } cases[] = {
        {wxCUSTOMBUTTON_LABEL_LEFT, true, true},
        {wxCUSTOMBUTTON_LABEL_RIGHT, true, false},
        {wxCUSTOMBUTTON_LABEL_TOP, false, true},
        {wxCUSTOMBUTTON_LABEL_BOTTOM, false, false},
    };
    for (const auto& c : cases) {
        wxCustomButton* button = Make(wxCUSTOMBUTTON_PUSH | c.position, "Source");
        const wxSize size = button->GetSize();
        const wxSize text = button->GetTextExtent("Source");
        const wxPoint label = button->GetLabelPos();
        const wxPoint bitmap = button->GetBitmapPos();
        SCOPED_TRACE(c.position);
        if (c.horizontal) {
            const int left = c.labelFirst ? label.x : bitmap.x;
            const int right = c.labelFirst ? size.x - (bitmap.x + 16) : size.x - (label.x + text.x);
            EXPECT_EQ(left, c.labelFirst ? 4 : 2);
            EXPECT_EQ(right, c.labelFirst ? 2 : 4);
            EXPECT_EQ(c.labelFirst ? bitmap.x - (label.x + text.x) : label.x - (bitmap.x + 16), 4);
            // The label decides the height only while text.y + 8 is at least the bitmap's 16 + 4,
            // that is from a text height of 12 upwards.
            EXPECT_EQ(size.y, text.y + 8);
        } else {
            const int top = c.labelFirst ? label.y : bitmap.y;
            EXPECT_EQ(top, c.labelFirst ? 4 : 2);
            EXPECT_EQ(c.labelFirst ? bitmap.y - (label.y + text.y) : label.y - (bitmap.y + 16), 4);
            EXPECT_EQ(size.x, text.x + 8);
        }
        // Make puts each button at the same point, so this one goes before the next is created.
        // The pointer is dead after this call.
        button->Destroy();
    }
    // One part alone is centred.
    wxCustomButton* labelOnly = new wxCustomButton(m_panel, wxID_ANY, "Swap", wxNullBitmap, wxPoint(0, 0),
                                                   wxSize(80, 30), wxCUSTOMBUTTON_PUSH);
    const wxSize text = labelOnly->GetTextExtent("Swap");
    EXPECT_EQ(labelOnly->GetLabelPos(), wxPoint((80 - text.x) / 2, (30 - text.y) / 2));
    wxCustomButton* bitmapOnly = new wxCustomButton(m_panel, wxID_ANY, "", m_bitmap, wxPoint(0, 40), wxSize(40, 30),
                                                    wxCUSTOMBUTTON_PUSH);
    // The 16 pixel bitmap in a 40 by 30 button leaves (40 - 16) / 2 = 12 and (30 - 16) / 2 = 7.
    EXPECT_EQ(bitmapOnly->GetBitmapPos(), wxPoint(12, 7));
}

TEST_F(CustomButtonTest, TwoPositionsOrTwoBehavioursAreRefused) {
    wxCustomButton* button = Make(wxCUSTOMBUTTON_PUSH | wxCUSTOMBUTTON_LABEL_RIGHT);
    AssertCatcher asserts;
    EXPECT_FALSE(button->SetButtonStyle(0x0005));
    EXPECT_FALSE(button->SetButtonStyle(0x0600));
    // Fatal on mismatch, because the next two lines index both messages.
    ASSERT_EQ(AssertCatcher::Messages().size(), 2u);
    EXPECT_TRUE(AssertCatcher::Messages()[0].Contains("Only one wxCustomButton label position allowed"));
    EXPECT_TRUE(AssertCatcher::Messages()[1].Contains("Only one wxCustomButton style allowed"));
    // A refused call must leave the earlier style untouched, not half applied.
    EXPECT_EQ(button->GetButtonStyle(), wxCUSTOMBUTTON_PUSH | wxCUSTOMBUTTON_LABEL_RIGHT);
}

TEST_F(CustomButtonTest, AToggleSettlesAfterTheClickDelay) {
    wxCustomButton* button = Make(wxCUSTOMBUTTON_TOGGLE);
    // Restarts the stopwatch at zero so that atMs measures the delay from this click.
    m_clock.Start();
    LeftClick(button);
    EXPECT_TRUE(button->GetValue()) << "pressed look until the timer settles";
    EXPECT_TRUE(m_sent.empty());
    ASSERT_TRUE(WaitSent(1));
    EXPECT_GE(m_sent[0].atMs, 190);
    EXPECT_EQ(m_sent[0].type, wxEVT_TOGGLEBUTTON);
    EXPECT_EQ(m_sent[0].value, 1);
    EXPECT_EQ(m_sent[0].trigger, wxEVT_LEFT_UP);
    EXPECT_TRUE(button->GetValue());

    LeftClick(button);
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(m_sent[1].type, wxEVT_TOGGLEBUTTON);
    EXPECT_EQ(m_sent[1].value, 0);
    EXPECT_FALSE(button->GetValue());

    // A double click is one plain click and leaves the state.
    LeftDoubleClick(button);
    ASSERT_TRUE(WaitSent(3));
    // About time: a delayed click of the button's timer (250 ms) would come by now.
    guitest::Pump(300);
    // The double click's first down and up could also have produced a delayed click; an exact
    // count of three after the pump proves that it was dropped.
    ASSERT_EQ(m_sent.size(), 3u);
    EXPECT_EQ(m_sent[2].type, wxEVT_BUTTON);
    EXPECT_EQ(m_sent[2].trigger, wxEVT_LEFT_DCLICK);
    EXPECT_FALSE(button->GetValue());

    // A right click is a plain click after 250 ms.
    m_clock.Start();
    Mouse(button, wxEVT_RIGHT_DOWN);
    Mouse(button, wxEVT_RIGHT_UP);
    ASSERT_TRUE(WaitSent(4));
    // The lower bound sits 10 ms under the 250 ms delay to leave room for timer granularity.
    EXPECT_GE(m_sent[3].atMs, 240);
    EXPECT_EQ(m_sent[3].type, wxEVT_BUTTON);
    EXPECT_EQ(m_sent[3].trigger, wxEVT_RIGHT_UP);
    EXPECT_FALSE(button->GetValue());
}

TEST_F(CustomButtonTest, ToggleOnDoubleClickTogglesOnlyOnADoubleClick) {
    wxCustomButton* button = Make(wxCUSTOMBUTTON_TOGGLE_ON_DCLICK);
    LeftClick(button);
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ(m_sent[0].type, wxEVT_BUTTON);
    EXPECT_EQ(m_sent[0].trigger, wxEVT_LEFT_UP);
    EXPECT_FALSE(button->GetValue());
    // The sequence starts with a full single click, yet the next event must be the toggle, so the
    // second press has to cancel the pending plain click.
    LeftDoubleClick(button);
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(m_sent[1].type, wxEVT_TOGGLEBUTTON);
    EXPECT_EQ(m_sent[1].value, 1);
    EXPECT_TRUE(button->GetValue());
}

TEST_F(CustomButtonTest, APushButtonClicksOnReleaseInsideOnly) {
    wxCustomButton* button = Make(wxCUSTOMBUTTON_PUSH | wxCUSTOMBUTTON_LABEL_RIGHT);
    LeftClick(button);
    // Nothing has pumped the event loop since the click, so the event must have been sent from
    // within the release handler.
    ASSERT_EQ(m_sent.size(), 1u) << "no delay";
    EXPECT_EQ(m_sent[0].type, wxEVT_BUTTON);
    EXPECT_EQ(m_sent[0].value, 0);
    EXPECT_FALSE(button->GetValue());

    // Press, leave with the button held, release outside: nothing.
    Mouse(button, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(button->GetValue());
    // Leaving with the button held cancels the pressed look, so the release that follows finds
    // nothing to complete.
    Mouse(button, wxEVT_LEAVE_WINDOW, wxPoint(-20, 4), true);
    EXPECT_FALSE(button->GetValue());
    Mouse(button, wxEVT_LEFT_UP, wxPoint(-20, 4));
    guitest::Settle();
    EXPECT_EQ(m_sent.size(), 1u);

    // A static button ignores the mouse.
    button->SetButtonStyle(wxCUSTOMBUTTON_STATIC);
    LeftClick(button);
    guitest::Settle();
    EXPECT_EQ(m_sent.size(), 1u);
    // Shows that the presses were not even counted, beyond sending no event.
    EXPECT_EQ(button->GetDownCount(), 0);
}

TEST_F(CustomButtonTest, ADisabledButtonShowsItsBitmapInACheckerboard) {
    wxCustomButton* button = Make(wxCUSTOMBUTTON_PUSH | wxCUSTOMBUTTON_LABEL_RIGHT);
    button->SetBackgroundColour(wxColour(10, 20, 30));
    wxImage solid(4, 4);
    solid.SetRGB(wxRect(0, 0, 4, 4), 200, 100, 50);
    const wxImage disabled = button->CreateBitmapDisabled(wxBitmap(solid)).ConvertToImage();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Pixels with an even x + y take the background, the others keep the bitmap: (0,0) has
            // red 10, (1,0) has red 200. Only the red channel is compared.
            const bool background = (x + y) % 2 == 0;
            EXPECT_EQ(disabled.GetRed(x, y), background ? 10 : 200) << x << "," << y;
        }
    }
    // Created after the valid call, so the single message counted below belongs to the null
    // bitmap.
    AssertCatcher asserts;
    EXPECT_FALSE(button->CreateBitmapDisabled(wxNullBitmap).IsOk());
    EXPECT_EQ(AssertCatcher::Messages().size(), 1u);
}

TEST_F(CustomButtonTest, Screenshot) {
    wxCustomButton* push = Make(wxCUSTOMBUTTON_PUSH | wxCUSTOMBUTTON_LABEL_RIGHT, "Both directions");
    push->SetMargins(wxSize(8, 7), true);
    auto* on = new wxCustomButton(m_panel, wxID_ANY, "Toggle", m_bitmap, wxPoint(10, 70), wxDefaultSize,
                                  wxCUSTOMBUTTON_TOGGLE | wxCUSTOMBUTTON_LABEL_BOTTOM);
    auto* off = new wxCustomButton(m_panel, wxID_ANY, "Disabled", m_bitmap, wxPoint(120, 70), wxDefaultSize,
                                   wxCUSTOMBUTTON_PUSH | wxCUSTOMBUTTON_LABEL_LEFT);
    off->Disable();
    LeftClick(on);
    // The toggle settles on a timer, so the picture has to wait for its event to show the final
    // state.
    ASSERT_TRUE(WaitSent(1));
    EXPECT_TRUE(on->GetValue());
    // The fitted push button: margins (8, 7) around each part.
    EXPECT_EQ(push->GetSize().y, std::max(push->GetTextExtent("Both directions").y, 16) + 14);
    m_frame->Refresh();
    guitest::Settle();
    guitest::SaveScreenshot(m_frame.get(), "custom-buttons");
}

}  // namespace
