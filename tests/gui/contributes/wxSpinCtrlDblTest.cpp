/*
 * Exercises wxSpinCtrlDbl by sending hand-made key, Enter and spin events to its inner text field
 * and button, then comparing the value, the text shown and the events sent. The fixture's panel is
 * the control's parent and records each wxEVT_SPINCTRL that reaches it as an int and a string.
 * Events are processed synchronously, so a result can be checked right after the call. Typing
 * alone commits nothing: a test calls Type() and follows it with Enter(), a key or a spin step.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/contributes/spinctld.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Given to the control and repeated in the Enter and spin events, so that they match a handler
// bound by id.
constexpr int kId = 4711;

class SpinCtrlDblTest : public testing::Test {
protected:
    // The size event makes the frame stretch its only child, the panel, over the client area.
    // Command events travel up to the parent, which is why binding on the panel is enough. Both
    // lists grow together, but a test that clears m_ints alone leaves the older entries in
    // m_texts.
    SpinCtrlDblTest() : m_frame(wxSize(360, 160), "Options") {
        m_panel = new wxPanel(m_frame.get());
        m_frame->SendSizeEvent();
        m_panel->Bind(wxEVT_SPINCTRL, [this](wxCommandEvent& e) {
            m_ints.push_back(e.GetInt());
            m_texts.push_back(e.GetString());
        });
    }

    // Two-step creation: the default constructor, then Create() with the panel as parent, which
    // deletes the control later. A minimum above the maximum means no range.
    wxSpinCtrlDbl* Make(double min, double max, double initial, double increment = 1.0) {
        auto* spin = new wxSpinCtrlDbl;
        spin->Create(m_panel, kId, wxEmptyString, wxPoint(10, 10), wxSize(-1, -1), 0, min, max, initial, increment,
                     -1, "wxSpinCtrlDbl");
        return spin;
    }

    // A key typed in the field, with modifiers.
    static void Key(wxSpinCtrlDbl* spin, int code, bool shift = false, bool ctrl = false, bool alt = false) {
        // Goes straight to the text field's handler, so neither the keyboard focus nor a native
        // key press is involved.
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.m_shiftDown = shift;
        key.m_controlDown = ctrl;
        key.m_altDown = alt;
        key.SetEventObject(spin->GetTextCtrl());
        spin->GetTextCtrl()->GetEventHandler()->ProcessEvent(key);
    }

    static void Type(wxSpinCtrlDbl* spin, const wxString& text) {
        spin->GetTextCtrl()->SetValue(text);
        // SetValue() leaves the field marked as unmodified. Setting the flag makes the text count
        // as a user's edit that is still to be committed.
        spin->GetTextCtrl()->MarkDirty();
    }

    static void Enter(wxSpinCtrlDbl* spin) {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, kId);
        enter.SetEventObject(spin->GetTextCtrl());
        spin->GetTextCtrl()->GetEventHandler()->ProcessEvent(enter);
    }

    static void SpinUp(wxSpinCtrlDbl* spin) {
        // Stands for a click on the upper arrow, without moving the native button's own position.
        wxSpinEvent up(wxEVT_SPIN_UP, kId);
        up.SetEventObject(spin->GetSpinButton());
        spin->GetSpinButton()->GetEventHandler()->ProcessEvent(up);
    }

    // Declared before m_panel because the constructor creates the panel inside this frame.
    guitest::TestFrame m_frame;
    wxPanel* m_panel = nullptr;
    std::vector<int> m_ints;
    std::vector<wxString> m_texts;
};

TEST_F(SpinCtrlDblTest, SnapsToTheNearestTickWithHalvesGoingUp) {
    wxSpinCtrlDbl* spin = Make(-10, 10, 0, 0.5);
    spin->SetSnapToTicks(true);
    // With ticks of 0.5, 1.2 is 2.4 ticks and goes to 2, giving 1.0; 1.25 is 2.5 ticks and the
    // half goes up to 3, giving 1.5; -1.3 is -2.6 ticks and goes to -3, giving -1.5. The last row
    // also rules out "-0" as the text.
    const struct {
        double set;
        double shown;
        const char* text;
    } cases[] = {{1.3, 1.5, "1.5"}, {1.2, 1.0, "1"}, {1.25, 1.5, "1.5"}, {-1.3, -1.5, "-1.5"}, {-0.2, 0.0, "0"}};
    for (const auto& c : cases) {
        spin->SetValue(c.set);
        EXPECT_DOUBLE_EQ(spin->GetValue(), c.shown) << "set " << c.set;
        EXPECT_EQ(spin->GetTextCtrl()->GetValue(), c.text) << "set " << c.set;
    }
    EXPECT_TRUE(m_ints.empty()) << "setting a value sends nothing";
}

TEST_F(SpinCtrlDblTest, EnterClampsAndEscapeRestoresTheDefault) {
    wxSpinCtrlDbl* spin = Make(0, 100, 50);
    EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "50");
    // 250 is above the maximum, so Enter commits 100 and sends one event that carries the clamped
    // number, not the typed one.
    Type(spin, "250");
    Enter(spin);
    EXPECT_DOUBLE_EQ(spin->GetValue(), 100);
    EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "100");
    ASSERT_EQ(m_ints, (std::vector<int>{100}));
    EXPECT_EQ(m_texts.back(), "100");

    // Goes back to 50, the initial value given to Make(), and sends an event for the change.
    Key(spin, WXK_ESCAPE);
    EXPECT_DOUBLE_EQ(spin->GetValue(), 50);
    EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "50");
    EXPECT_EQ(m_ints, (std::vector<int>{100, 50}));

    // Already at the maximum: the clamped number equals the value, nothing changes.
    spin->SetValue(100.0);
    // Drops the events recorded so far, so that the list shows only what the next Enter sends.
    m_ints.clear();
    Type(spin, "250");
    Enter(spin);
    EXPECT_TRUE(m_ints.empty());
    // With no change of value the text is not rewritten either: the field shows 250 while the
    // value stays 100.
    EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "250");

    // Text that is no number is replaced by the value on commit.
    Type(spin, "1-2");
    // "1-2" starts with a valid number, but the whole text has to parse; reading just the 1 would
    // have changed the value.
    Enter(spin);
    EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "100");
    // The general format reads exponents.
    Type(spin, "1e1");
    Enter(spin);
    EXPECT_DOUBLE_EQ(spin->GetValue(), 10);
    EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "10");
}

TEST_F(SpinCtrlDblTest, KeysStepByTheIncrementTimesTheirMultipliers) {
    wxSpinCtrlDbl* spin = Make(1, 0, 0);  // minimum above maximum: no range
    // The multipliers combine by multiplication: Shift is 2, Ctrl 10 and Alt 100, so Ctrl+Alt
    // gives 1000 and all three give 2000. A page key brings a 10 of its own, so Shift+PageDown
    // gives -20.
    const struct {
        int key;
        bool shift, ctrl, alt;
        double step;
    } cases[] = {
        {WXK_UP, false, false, false, 1},      {WXK_DOWN, false, false, false, -1},
        {WXK_UP, true, false, false, 2},       {WXK_UP, false, true, false, 10},
        {WXK_UP, true, true, false, 20},       {WXK_UP, false, false, true, 100},
        {WXK_UP, false, true, true, 1000},     {WXK_UP, true, true, true, 2000},
        {WXK_PAGEUP, false, false, false, 10}, {WXK_PAGEDOWN, true, false, false, -20},
    };
    for (const auto& c : cases) {
        // Starting from zero makes the value after the key equal to the step itself.
        spin->SetValue(0.0);
        m_ints.clear();
        Key(spin, c.key, c.shift, c.ctrl, c.alt);
        EXPECT_DOUBLE_EQ(spin->GetValue(), c.step) << "key " << c.key << " shift " << c.shift << " ctrl " << c.ctrl
                                                   << " alt " << c.alt;
        EXPECT_EQ(m_ints.size(), 1u);
    }
    // Without a range nothing is clamped.
    Type(spin, "250000");
    Enter(spin);
    EXPECT_DOUBLE_EQ(spin->GetValue(), 250000);
    // Space re-formats and types nothing.
    Type(spin, "250000");
    Key(spin, WXK_SPACE);
    EXPECT_EQ(spin->GetTextCtrl()->GetValue(), "250000");
}

TEST_F(SpinCtrlDblTest, StepsBeyondTheRangeAreRefused) {
    wxSpinCtrlDbl* spin = Make(0, 100, 100);
    SpinUp(spin);
    EXPECT_DOUBLE_EQ(spin->GetValue(), 100);
    EXPECT_TRUE(m_ints.empty()) << "the spin button's refused step sends nothing";
    // Unlike the button, a key step at the limit still sends an event, so a handler can receive a
    // value it already has.
    Key(spin, WXK_UP);
    EXPECT_DOUBLE_EQ(spin->GetValue(), 100);
    EXPECT_EQ(m_ints, (std::vector<int>{100})) << "a key step sends the unchanged value";
    // An edited field is committed before the spin button steps.
    Type(spin, "40");
    SpinUp(spin);
    // 40 is committed first and the increment of 1 is added to it. Stepping from the old value of
    // 100 would have been refused.
    EXPECT_DOUBLE_EQ(spin->GetValue(), 41);
}

TEST_F(SpinCtrlDblTest, TheEventsIntRoundsHalvesUpAndTheFieldShowsTheValue) {
    wxSpinCtrlDbl* spin = Make(-10, 10, 0, 0.5);
    spin->SetValue(2.0);
    Key(spin, WXK_UP);  // 2.5
    spin->SetValue(-2.0);
    Key(spin, WXK_DOWN);  // -2.5
    // Halves round towards positive infinity, not away from zero: 2.5 gives 3, but -2.5 gives -2.
    // A handler that needs the fraction has to take the string.
    EXPECT_EQ(m_ints, (std::vector<int>{3, -2}));
    EXPECT_EQ(m_texts, (std::vector<wxString>{"2.5", "-2.5"}));

    auto* label = new wxStaticText(m_panel, wxID_ANY, "Refresh interval (s):", wxPoint(10, 60));
    // Placed 8 pixels right of the label's edge, whatever width the font gives the label.
    spin->Move(label->GetRect().GetRight() + 8, 56);
    spin->SetValue(7.5);
    m_frame->Refresh();
    guitest::Settle();
    // A control lower than its text field would cut the field off.
    EXPECT_GE(spin->GetSize().y, spin->GetTextCtrl()->GetSize().y);
    guitest::SaveScreenshot(m_frame.get(), "spinctrldbl");
}

// A layout that gives the control less than its buttons' width (a dialog laid out
// for a moment at a window manager's older size) used to hand the text field a
// negative width, which the toolkit refuses with a critical.
TEST_F(SpinCtrlDblTest, SqueezedBelowItsButtonsTheFieldGetsNoNegativeWidth) {
    wxSpinCtrlDbl* spin = Make(0, 100, 5);
    // Measured at run time, because the width of the buttons depends on the theme.
    const int buttons = spin->GetSpinButton()->GetSize().x;
    // Steps across the limit: one pixel left for the text, none, one too few, and then hardly any
    // width at all.
    for (const int width : {buttons + 1, buttons, buttons - 1, 1, 0}) {
        SCOPED_TRACE(width);
        spin->SetSize(10, 10, width, spin->GetSize().y);
        guitest::Settle();
        EXPECT_GE(spin->GetTextCtrl()->GetSize().x, 0);
        EXPECT_GE(spin->GetSpinButton()->GetPosition().x, 0);
    }
    // After the squeeze, -1 with wxSIZE_AUTO asks for the best size again, so the control has to
    // recover its normal width.
    spin->SetSize(10, 10, -1, -1, wxSIZE_AUTO);
    EXPECT_EQ(spin->GetSize().x, spin->GetBestSize().x);
}

}  // namespace
