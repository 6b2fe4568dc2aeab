/*
 * Keeps a double in step with an editable text field and a spin button. Three routes change the
 * number: typed text, committed by SyncSpinToText on Enter or focus loss; the button, through
 * SpinStep; and keys, which the field forwards to OnChar and on to Step. They meet in
 * SetValue(double), which checks the range, snaps, formats the number and reads it back from its
 * own text. Create builds the two children, so code that can run earlier tests their pointers. The
 * field and the control point at each other, and whichever is destroyed first clears the other's
 * pointer.
 */
#include "gui/contributes/spinctld.h"

#include <wx/spinctrl.h>
#include <wx/tooltip.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>

#include "gui/contributes/tooltips.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxSpinCtrlDbl, wxControl);

namespace {

// Measured once per run through a temporary native spin control; -999 = not yet.
int s_bestWidth = -999;
int s_bestHeight = -999;

// Limits which characters can be typed, not their order: 1.5e-3 is possible, but so is e-5+, which
// is only found unreadable when ReadDouble parses it at the commit.
const wxString kAllowedChars = " 0123456789+-.eE";

// Succeeds only when the whole text is a number, read by the current locale's rules, the same ones
// wxString::Format writes with.
bool ReadDouble(const wxString& text, double* out) { return text.ToDouble(out); }

// The text field's width beside the spin buttons: 0 (not drawn) when a layout
// leaves it less than its frame and padding (frame), which the toolkit cannot draw
// a field in; never a negative size.
int SpinCtrlDblTextWidth(int width, int spinWidth, int frame) {
    // With a width of 95, buttons of 20 and a frame of 12 the field gets 75; with a width of 25
    // only 5 would remain, so it gets 0. The lower bound of 1 makes a frame of 0 still turn a zero
    // or negative remainder into 0.
    return width - spinWidth >= std::max(frame, 1) ? width - spinWidth : 0;
}

// Keeps what is typed to a number's characters. What the text reads as is the
// control's to decide when it commits, so a dialog's validation never refuses the
// field (which the toolkit's text validator would do with a message box of its own).
class NumberCharsValidator : public wxTextValidator {
public:
    NumberCharsValidator() : wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST) {}
    // The toolkit stores a clone of the validator it is given, so Create can pass a local one; the
    // copy carries the character list along.
    wxObject* Clone() const override { return new NumberCharsValidator(*this); }
    bool Validate(wxWindow*) override { return true; }
};

}  // namespace

// Key and focus events do not travel up to the parent window, so the field has to catch them
// itself and hand them over.
wxBEGIN_EVENT_TABLE(wxSpinCtrlDblTextCtrl, wxTextCtrl)
    EVT_CHAR(wxSpinCtrlDblTextCtrl::OnChar)
    EVT_KILL_FOCUS(wxSpinCtrlDblTextCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

wxSpinCtrlDblTextCtrl::wxSpinCtrlDblTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                             const wxPoint& pos, const wxSize& size, long style,
                                             const wxValidator& validator, wxSpinCtrlDbl* owner)
    : wxTextCtrl(parent, id, value, pos, size, style, validator), m_parentSpinCtrl(owner) {}

wxSpinCtrlDblTextCtrl::~wxSpinCtrlDblTextCtrl() {
    if (m_parentSpinCtrl != nullptr) {
        m_parentSpinCtrl->m_textCtrl = nullptr;
    }
}

void wxSpinCtrlDblTextCtrl::OnChar(wxKeyEvent& event) {
    if (m_parentSpinCtrl != nullptr) {
        // Whether the key goes on to the native field is decided in the control's handler, which
        // skips this same event for keys it does not use.
        m_parentSpinCtrl->OnChar(event);
    }
}

void wxSpinCtrlDblTextCtrl::OnKillFocus(wxFocusEvent& event) {
    if (m_parentSpinCtrl != nullptr) {
        m_parentSpinCtrl->SyncSpinToText(true, true);
    }
    // The toolkit's own focus handling still has to run, or the native field would not learn that
    // it lost the focus.
    event.Skip();
}

wxBEGIN_EVENT_TABLE(wxSpinCtrlDbl, wxControl)
    EVT_SPIN_UP(wxID_ANY, wxSpinCtrlDbl::OnSpinUp)
    EVT_SPIN_DOWN(wxID_ANY, wxSpinCtrlDbl::OnSpinDown)
    EVT_TEXT_ENTER(wxID_ANY, wxSpinCtrlDbl::OnTextEnter)
    EVT_KILL_FOCUS(wxSpinCtrlDbl::OnKillFocus)
    EVT_SET_FOCUS(wxSpinCtrlDbl::OnFocus)
wxEND_EVENT_TABLE()

void wxSpinCtrlDbl::Init() {
    m_spinButton = nullptr;
    m_textCtrl = nullptr;
    m_min = 0.0;
    m_max = 100.0;
    m_value = 0.0;
    m_default_value = 0.0;
    m_increment = 1.0;
    m_digits = -1;
    m_snap_ticks = false;
    m_textFormat = "%lg";
}

wxSpinCtrlDbl::~wxSpinCtrlDbl() {
    if (m_textCtrl != nullptr) {
        // Cleared before the delete, so that neither a late focus event nor the field's destructor
        // reaches back into a control being destroyed.
        m_textCtrl->m_parentSpinCtrl = nullptr;
        delete m_textCtrl;
        m_textCtrl = nullptr;
    }
    delete m_spinButton;
    m_spinButton = nullptr;
}

bool wxSpinCtrlDbl::Create(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                           const wxSize& size, long style, double min, double max, double initial,
                           double increment, int digits, const wxString& name) {
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name)) {
        return false;
    }
    wxControl::SetBackgroundColour(parent->GetBackgroundColour());
    wxControl::SetForegroundColour(parent->GetForegroundColour());
    // Must follow the base Create: the first measurement makes a temporary child of this window.
    const wxSize best = DoGetBestSize();
    const int width = size.x == -1 ? best.x : size.x;
    const int height = size.y == -1 ? best.y : size.y;

    NumberCharsValidator validator;
    wxArrayString chars;
    for (const wxUniChar c : kAllowedChars) {
        chars.Add(wxString(c));
    }
    validator.SetIncludes(chars);

    // The button's own position is never read; the handlers step m_value instead. Wrapping keeps
    // the arrows working when that position reaches its end, so the range is enforced by InRange
    // alone.
    m_spinButton = new wxSpinButton(this, id, wxPoint(0, 0), wxSize(-1, height),
                                    wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP, "wxSpinButton");
    // The frame is passed as 0 because there is no field yet to ask for it; DoSetSize below lays
    // out both children with the real one. Without wxTE_PROCESS_ENTER no Enter event would arrive.
    m_textCtrl = new wxSpinCtrlDblTextCtrl(this, id, value, wxPoint(0, 0),
                                           wxSize(SpinCtrlDblTextWidth(width, m_spinButton->GetSize().x, 0), height),
                                           wxTE_PROCESS_ENTER | wxTE_NOHIDESEL, validator, this);
    DoSetSize(pos.x, pos.y, width, height, wxSIZE_AUTO);
    SetInitialSize(wxSize(width, height));

    m_min = min;
    m_max = max;
    m_value = initial;
    m_default_value = initial;
    m_increment = increment;
    // Needs the range and value set above, since it ends in SetValue, which rounds m_value to the
    // format. An initial 3.14159265 with digits -1 becomes 3.14159, while m_default_value keeps
    // all its digits.
    SetDigits(digits, wxSPINCTRLDBL_GENERAL);
    // Typed text stays as given; the value stays the initial number until a commit.
    if (!value.empty()) {
        m_textCtrl->SetValue(value);
        // Clears the modified flag, by which SpinStep and Step recognise typing that is still to
        // be committed.
        m_textCtrl->DiscardEdits();
    } else {
        m_textCtrl->SetValue(wxString::Format(m_textFormat, m_value));
        m_textCtrl->DiscardEdits();
    }
    return true;
}

void wxSpinCtrlDbl::SetValue(double value) {
    // A number outside the range is dropped, not clamped; clamping is done by SyncSpinToText
    // before it calls here.
    if (m_textCtrl == nullptr || !InRange(value)) {
        return;
    }
    if (m_snap_ticks && m_increment != 0) {
        // Counts increments from the default value, not from zero. With default 0 and increment
        // 0.25, 0.6 gives n = 2.4 and snaps to 0.5, while 0.625 gives 2.5 and goes up to 0.75. A
        // quotient that overflows leaves the value unsnapped.
        const double n = (value - m_default_value) / m_increment;
        if (std::isfinite(n)) {
            // An exact half goes up.
            value = (n - std::floor(n) < std::ceil(n) - n) ? m_default_value + m_increment * std::floor(n)
                                                            : m_default_value + m_increment * std::ceil(n);
        }
    }
    const wxString text = wxString::Format(m_textFormat, value);
    if (value != m_value || text != m_textCtrl->GetValue()) {
        m_textCtrl->SetValue(text);
        m_textCtrl->DiscardEdits();
        // With the format %.2lf, 0.126 is shown as 0.13, and GetValue then returns 0.13 too.
        m_value = value;
        // The value is what is shown, rounded by the format.
        ReadDouble(text, &m_value);
    }
}

void wxSpinCtrlDbl::SetValue(const wxString& text, bool force) {
    if (m_textCtrl == nullptr) {
        return;
    }
    double value = 0;
    if (ReadDouble(text, &value)) {
        SetValue(value);
    } else if (force) {
        // Unreadable text is only displayed; m_value keeps its last number.
        m_textCtrl->SetValue(text);
        m_textCtrl->DiscardEdits();
    }
}

// Commits the field's text. With force, unreadable text is replaced by the current value and a
// number outside the range is clamped, so 150 in a range of 0 to 100 becomes 100; without force,
// both are left alone for the user to finish.
void wxSpinCtrlDbl::SyncSpinToText(bool sendEvent, bool force) {
    if (m_textCtrl == nullptr) {
        return;
    }
    double value = 0;
    if (!ReadDouble(m_textCtrl->GetValue(), &value)) {
        if (force) {
            SetValue(m_value);
        }
        return;
    }
    if (HasRange()) {
        if (!force && !InRange(value)) {
            return;
        }
        if (force) {
            if (value > m_max) {
                value = m_max;
            } else if (value < m_min) {
                value = m_min;
            }
        }
    }
    // An unchanged number sends nothing, so Enter followed by the loss of focus reports an edit
    // once.
    if (value == m_value) {
        return;
    }
    SetValue(value);
    if (sendEvent) {
        DoSendEvent();
    }
}

void wxSpinCtrlDbl::DoSendEvent() {
    wxCommandEvent event(wxEVT_SPINCTRL, GetId());
    event.SetInt(static_cast<int>(m_value + 0.5));
    if (m_textCtrl != nullptr) {
        // The integer loses the fraction, 2.4 arriving as 2; handlers that need it can use this
        // string or GetValue.
        event.SetString(m_textCtrl->GetValue());
    }
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void wxSpinCtrlDbl::OnSpinUp(wxSpinEvent& event) { SpinStep(event, m_increment); }

void wxSpinCtrlDbl::OnSpinDown(wxSpinEvent& event) { SpinStep(event, -m_increment); }

// A step of the spin button beyond the range is not applied and sends nothing.
void wxSpinCtrlDbl::SpinStep(wxSpinEvent& event, double step) {
    // Pending typing is committed silently first: with increment 1, typing 7 and clicking up sends
    // one event, for 8.
    if (m_textCtrl != nullptr && m_textCtrl->IsModified()) {
        SyncSpinToText(false, true);
    }
    const double x = m_value + step;
    if (!InRange(x)) {
        event.Veto();
        return;
    }
    // Stored before SetValue so that steps finer than the format add up. With %.0lf, 3 and an
    // increment of 0.25, the first step leaves the text at 3 and the value at 3.25; the second
    // gives 3.5, shown and read back as 4.
    m_value = x;
    SetValue(x);
    DoSendEvent();
}

void wxSpinCtrlDbl::OnTextEnter(wxCommandEvent& event) {
    SyncSpinToText(true, true);
    event.Skip();
}

void wxSpinCtrlDbl::OnKillFocus(wxFocusEvent& event) {
    SyncSpinToText(true, true);
    event.Skip();
}

void wxSpinCtrlDbl::OnFocus(wxFocusEvent& event) {
    if (m_textCtrl != nullptr) {
        m_textCtrl->SetFocus();
    }
    event.Skip();
}

void wxSpinCtrlDbl::Step(double target) {
    if (m_textCtrl != nullptr && m_textCtrl->IsModified()) {
        SyncSpinToText(false, true);
    }
    SetValue(target);
    DoSendEvent();
}

void wxSpinCtrlDbl::OnChar(wxKeyEvent& event) {
    // The factors multiply: Ctrl+Shift makes 20, so Page Up with an increment of 0.5 then moves by
    // 0.5 x 10 x 20 = 100.
    double m = 1;
    if (event.ShiftDown()) {
        m = 2;
    }
    if (event.ControlDown()) {
        m *= 10;
    }
    if (event.AltDown()) {
        m *= 100;
    }
    switch (event.GetKeyCode()) {
        case WXK_UP:
            Step(m_value + m_increment * m);
            break;
        case WXK_DOWN:
            Step(m_value - m_increment * m);
            break;
        case WXK_PAGEUP:
            Step(m_value + m_increment * 10 * m);
            break;
        case WXK_PAGEDOWN:
            Step(m_value - m_increment * 10 * m);
            break;
        case WXK_TAB: {
            // Sent to the control's parent with the control as its source, so that focus moves on
            // from the whole control and not from the field to its sibling button.
            wxNavigationKeyEvent nav;
            nav.SetDirection(!event.ShiftDown());
            nav.SetWindowChange(event.ControlDown());
            nav.SetEventObject(this);
            if (GetParent() != nullptr) {
                GetParent()->GetEventHandler()->ProcessEvent(nav);
            }
            break;
        }
        case WXK_ESCAPE:
            SetDefaultValue();
            DoSendEvent();
            break;
        case WXK_SPACE:
            // The key is used up, so no space is typed, and uncommitted typing gives way to the
            // current value.
            SetValue(m_value);
            break;
        default:
            event.Skip();
            break;
    }
}

void wxSpinCtrlDbl::SetDigits(int digits, int formatType) {
    wxCHECK_RET(digits >= -1, "invalid spinctrl format");
    if (digits >= 0 || formatType == wxSPINCTRLDBL_GENERAL) {
        m_digits = digits;
    } else {
        // Derived from the increment: as many decimals as its last non-zero digit needs.
        const bool exponent = formatType == wxSPINCTRLDBL_EXPONENT;
        // Fixed: 0.25 prints as 0.250000, whose last non-zero digit is two places after the point,
        // giving %.2lf. Exponent: 0.025 prints as 2.500000e-02, one place plus the exponent's size
        // of 2, giving %.3le.
        const wxString text = exponent ? wxString::Format("%le", m_increment).Lower()
                                       : wxString::Format("%lf", m_increment);
        const int point = text.Find('.');
        int e = 0;
        int start = static_cast<int>(text.length()) - 1;
        if (exponent) {
            const int ePos = text.Find('e');
            long exp = 0;
            text.Mid(ePos + 1).ToLong(&exp);
            e = static_cast<int>(std::labs(exp));
            start = ePos - 2;
        }
        int found = 0;
        for (int c = start; point != wxNOT_FOUND && c > point; --c) {
            if (text[c] != '0') {
                found = c - point + e;
                break;
            }
        }
        m_digits = found;
        if (exponent && found != 0) {
            m_textFormat = wxString::Format("%%.%dle", m_digits);
            SetValue(m_value);
            return;
        }
    }
    switch (formatType) {
        case wxSPINCTRLDBL_EXPONENT:
            m_textFormat = wxString::Format("%%.%dle", m_digits);
            break;
        case wxSPINCTRLDBL_GENERAL:
            // Here digits counts significant digits, not decimals: with 2, the number 12.345 is
            // shown as 12.
            m_textFormat = m_digits == -1 ? wxString("%lg") : wxString::Format("%%.%dlg", m_digits);
            break;
        default:
            m_textFormat = wxString::Format("%%.%dlf", m_digits);
            break;
    }
    // Rewrites the field in the new format and rounds the stored value with it: 1.2345 under %.2lf
    // becomes 1.23, and asking for more digits later does not bring the rest back.
    SetValue(m_value);
}

wxSize wxSpinCtrlDbl::DoGetBestSize() const {
    // The size is shared by all controls of the run, so only the first call pays for creating a
    // native control.
    if (s_bestWidth == -999) {
        auto* probe = new wxSpinCtrl(const_cast<wxSpinCtrlDbl*>(this), wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxSP_ARROW_KEYS | wxALIGN_RIGHT, 0, 100, 0, "wxSpinCtrl");
        const wxSize best = probe->GetBestSize();
        s_bestWidth = best.x < 20 ? 95 : best.x;
        s_bestHeight = best.y < 10 ? 22 : best.y;
        probe->Destroy();
    }
    return wxSize(s_bestWidth, s_bestHeight);
}

void wxSpinCtrlDbl::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    const wxSize best = DoGetBestSize();
    if (width < 0) {
        width = best.x;
    }
    if (height < 0) {
        height = best.y;
    }
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    const wxSize spin = m_spinButton != nullptr ? m_spinButton->GetSize() : wxSize(15, 22);
    // The field's frame and padding: its width around no text.
    const int frame = m_textCtrl != nullptr ? m_textCtrl->GetSizeFromTextSize(0).x : 0;
    if (m_textCtrl != nullptr) {
        // The field's width is also the button's x: at a width of 95 with a button of 20, the
        // field spans 0 to 75 and the button starts at 75. A field of width 0 leaves the button at
        // the left edge.
        m_textCtrl->SetSize(0, 0, SpinCtrlDblTextWidth(width, spin.x, frame), height, wxSIZE_AUTO);
    }
    if (m_spinButton != nullptr) {
        m_spinButton->SetSize(SpinCtrlDblTextWidth(width, spin.x, frame), 0, -1, height, wxSIZE_AUTO);
    }
}

void wxSpinCtrlDbl::DoSetToolTip(wxToolTip* tip) {
    if (tip != nullptr && m_textCtrl != nullptr) {
        // The field covers most of the control and needs a tooltip of its own. Only the text is
        // passed on, because a window owns the wxToolTip it is given.
        SetTooltip(m_textCtrl, tip->GetTip());
    }
    wxControl::DoSetToolTip(tip);
}

bool wxSpinCtrlDbl::SetFont(const wxFont& font) {
    return m_textCtrl != nullptr && m_textCtrl->SetFont(font);
}

bool wxSpinCtrlDbl::SetBackgroundColour(const wxColour& colour) {
    // Before the field exists the colour goes to the control itself; afterwards only the field is
    // recoloured.
    if (m_textCtrl == nullptr) {
        return wxControl::SetBackgroundColour(colour);
    }
    const bool done = m_textCtrl->SetBackgroundColour(colour);
    m_textCtrl->Refresh();
    return done;
}

bool wxSpinCtrlDbl::SetForegroundColour(const wxColour& colour) {
    if (m_textCtrl == nullptr) {
        return wxControl::SetForegroundColour(colour);
    }
    const bool done = m_textCtrl->SetForegroundColour(colour);
    m_textCtrl->Refresh();
    return done;
}
