/*
 * Turns mouse events into a press count whose parity is the button's on/off value, and draws the
 * result through the native renderer. A press raises the count. A release inside either sends a
 * push button's click at once or starts a one-shot timer, and when the timer ends the count is
 * settled to 0 or 1 and the event goes out. Label, bitmap, margins, style and window size all feed
 * CalcLayout, which stores the two positions that Paint reads, so a change to any of them has to
 * be followed by a new layout.
 */
#include "gui/contributes/custombtn.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(wxCustomButton, wxControl);

// The timer is accepted under any id because StartClickTimer uses the id to carry the press count
// to OnTimer, so it differs from click to click.
wxBEGIN_EVENT_TABLE(wxCustomButton, wxControl)
    EVT_MOUSE_EVENTS(wxCustomButton::OnMouseEvents)
    EVT_PAINT(wxCustomButton::OnPaint)
    EVT_TIMER(wxID_ANY, wxCustomButton::OnTimer)
    EVT_SIZE(wxCustomButton::OnSize)
wxEND_EVENT_TABLE()

namespace {

// Two groups of style bits. A style may hold at most one bit of each; none of the position bits
// lays the button out as label below bitmap.
constexpr long kPositionBits[] = {wxCUSTOMBUTTON_LABEL_LEFT, wxCUSTOMBUTTON_LABEL_RIGHT, wxCUSTOMBUTTON_LABEL_TOP,
                                  wxCUSTOMBUTTON_LABEL_BOTTOM};
constexpr long kBehaviourBits[] = {wxCUSTOMBUTTON_STATIC, wxCUSTOMBUTTON_PUSH, wxCUSTOMBUTTON_TOGGLE,
                                   wxCUSTOMBUTTON_TOGGLE_ON_DCLICK, wxCUSTOMBUTTON_TOGGLE_ON_CLICK};

// Counts how many of the listed bits style holds. For example 0x0009 holds LABEL_LEFT and
// LABEL_BOTTOM, which gives 2, and SetButtonStyle refuses it.
template <size_t N>
int CountBits(long style, const long (&bits)[N]) {
    return static_cast<int>(std::count_if(std::begin(bits), std::end(bits), [style](long b) { return (style & b) != 0; }));
}

}  // namespace

// Runs in the constructors before Create, which measures with these margins. It sets m_timer to
// null without deleting it, so it must not run while a timer is pending.
void wxCustomButton::Init() {
    m_downCount = 0;
    m_hovered = false;
    m_buttonStyle = wxCUSTOMBUTTON_TOGGLE | wxCUSTOMBUTTON_LABEL_BOTTOM;
    m_labelMargin = wxSize(4, 4);
    m_bitmapMargin = wxSize(2, 2);
    m_bitmapPos = wxPoint(0, 0);
    m_labelPos = wxPoint(0, 0);
    m_timer = nullptr;
    m_eventType = 0;
}

wxCustomButton::~wxCustomButton() {
    // A window must not be destroyed while it holds the mouse capture. The timer goes too, since
    // it reports to this button.
    if (HasCapture()) {
        ReleaseMouse();
    }
    delete m_timer;
}

bool wxCustomButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap& bitmap,
                            const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                            const wxString& name) {
    m_label = label;
    if (bitmap.IsOk()) {
        m_bmpLabel = bitmap;
    }
    // Measured for the requested arrangement (not the default one), on the parent
    // as the button has no window yet.
    const long defaultStyle = m_buttonStyle;
    // Conflicting styles are not tried here; they are measured with the default style and make
    // SetButtonStyle fail further down, after the window has been created.
    if (CountBits(style, kPositionBits) < 2 && CountBits(style, kBehaviourBits) < 2) {
        m_buttonStyle = style;
    }
    const wxSize best = ComputeBestSize(parent);
    m_buttonStyle = defaultStyle;
    // Each negative dimension is replaced on its own: a size of (-1, 40) gets the best width and
    // keeps the height 40.
    const wxSize initial(size.x < 0 ? best.x : size.x, size.y < 0 ? best.y : size.y);
    if (!wxControl::Create(parent, id, pos, initial, wxBORDER_NONE | wxCLIP_CHILDREN, validator, name)) {
        return false;
    }
    // The button takes the parent's font, the one ComputeBestSize has just measured with, so the
    // initial size fits the text.
    SetBackgroundColour(parent->GetBackgroundColour());
    SetForegroundColour(parent->GetForegroundColour());
    SetFont(parent->GetFont());
    if (!SetButtonStyle(style)) {
        return false;
    }
    CalcLayout(true);
    return true;
}

bool wxCustomButton::SetButtonStyle(long style) {
    int n_styles = CountBits(style, kPositionBits);
    // Both checks come before the assignment, so a refused style leaves the old one in force.
    wxCHECK_MSG(n_styles < 2, false, "Only one wxCustomButton label position allowed");
    n_styles = CountBits(style, kBehaviourBits);
    wxCHECK_MSG(n_styles < 2, false, "Only one wxCustomButton style allowed");
    m_buttonStyle = style;
    // Without the reset, a toggle button that was on would stay drawn as pressed after becoming a
    // push button.
    if ((style & wxCUSTOMBUTTON_PUSH) != 0) {
        m_downCount = 0;
    }
    CalcLayout(true);
    return true;
}

void wxCustomButton::SetLabel(const wxString& label) {
    m_label = label;
    // wxWidgets caches the best size, so a sizer would go on using the old text's size. The window
    // itself is not resized here.
    InvalidateBestSize();
    CalcLayout(true);
}

void wxCustomButton::SetBitmapLabel(const wxBitmap& bitmap) {
    m_bmpLabel = bitmap;
    InvalidateBestSize();
    CalcLayout(true);
}

void wxCustomButton::SetMargins(const wxSize& margin, bool fit) {
    m_labelMargin = margin;
    m_bitmapMargin = margin;
    // With fit the window takes its new best size before the layout, which centres within the
    // current size.
    if (fit) {
        InvalidateBestSize();
        SetSize(DoGetBestSize());
    }
    CalcLayout(true);
}

wxSize wxCustomButton::DoGetBestSize() const { return ComputeBestSize(const_cast<wxCustomButton*>(this)); }

// Adds up the padded label and bitmap along the arrangement's axis and takes the larger across it.
// The smaller of the two facing margins is subtracted, so the gap is the larger one, as in
// CalcLayout. With the default margins, a 50x14 text right of a 16x16 bitmap gives 58 + 20 - 2 =
// 76 wide and max(22, 20) = 22 high.
wxSize wxCustomButton::ComputeBestSize(wxWindow* measure) const {
    wxSize label(0, 0);
    wxSize bitmap(0, 0);
    const bool hasLabel = !m_label.empty();
    const bool hasBitmap = m_bmpLabel.IsOk();
    if (hasLabel) {
        wxClientDC dc(measure);
        dc.SetFont(measure->GetFont());
        label = dc.GetTextExtent(m_label) + 2 * m_labelMargin;
    }
    if (hasBitmap) {
        bitmap = m_bmpLabel.GetSize() + 2 * m_bitmapMargin;
    }
    const bool both = hasLabel && hasBitmap;
    if ((m_buttonStyle & (wxCUSTOMBUTTON_LABEL_LEFT | wxCUSTOMBUTTON_LABEL_RIGHT)) != 0) {
        return wxSize(label.x + bitmap.x - (both ? std::min(m_labelMargin.x, m_bitmapMargin.x) : 0),
                      std::max(label.y, bitmap.y));
    }
    return wxSize(std::max(label.x, bitmap.x),
                  label.y + bitmap.y - (both ? std::min(m_labelMargin.y, m_bitmapMargin.y) : 0));
}

// Centres label and bitmap as one block, with the larger margin as the gap. Continuing the 76-wide
// example with the label on the right: no space is left over, so the bitmap starts at 2 and the
// label at 2 + 16 + 4 = 22. At width 96 the spare 20 is halved and both move right by 10.
void wxCustomButton::CalcLayout(bool refresh) {
    const wxSize size = GetSize();
    const int w = size.x;
    const int h = size.y;
    wxSize text(0, 0);
    // A client DC needs an existing window; before Create the text counts as 0x0.
    if (!m_label.empty() && GetHandle() != nullptr) {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        text = dc.GetTextExtent(m_label);
    }
    const int lw = text.x;
    const int lh = text.y;
    const wxSize bmp = m_bmpLabel.IsOk() ? m_bmpLabel.GetSize() : wxSize(0, 0);
    const int bw = bmp.x;
    const int bh = bmp.y;
    const int lmx = m_labelMargin.x;
    const int lmy = m_labelMargin.y;
    const int bmx = m_bitmapMargin.x;
    const int bmy = m_bitmapMargin.y;
    const int mx = std::max(lmx, bmx);
    const int my = std::max(lmy, bmy);
    if (!m_bmpLabel.IsOk()) {
        m_bitmapPos = wxPoint(0, 0);
        m_labelPos = wxPoint((w - lw) / 2, (h - lh) / 2);
    } else if (m_label.empty()) {
        m_bitmapPos = wxPoint((w - bw) / 2, (h - bh) / 2);
        m_labelPos = wxPoint(0, 0);
    } else if ((m_buttonStyle & wxCUSTOMBUTTON_LABEL_LEFT) != 0) {
        m_labelPos = wxPoint(lmx + (w - bmx - lmx - mx - lw - bw) / 2, (h - lh) / 2);
        m_bitmapPos = wxPoint(m_labelPos.x + lw + mx, (h - bh) / 2);
    } else if ((m_buttonStyle & wxCUSTOMBUTTON_LABEL_RIGHT) != 0) {
        m_bitmapPos = wxPoint(bmx + (w - bmx - lmx - mx - lw - bw) / 2, (h - bh) / 2);
        m_labelPos = wxPoint(m_bitmapPos.x + bw + mx, (h - lh) / 2);
    } else if ((m_buttonStyle & wxCUSTOMBUTTON_LABEL_TOP) != 0) {
        m_labelPos = wxPoint((w - lw) / 2, lmy + (h - bmy - lmy - my - lh - bh) / 2);
        m_bitmapPos = wxPoint((w - bw) / 2, m_labelPos.y + lh + my);
    } else {
        m_bitmapPos = wxPoint((w - bw) / 2, bmy + (h - bmy - lmy - my - lh - bh) / 2);
        m_labelPos = wxPoint((w - lw) / 2, m_bitmapPos.y + bh + my);
    }
    if (refresh) {
        Refresh(false);
    }
}

// SetRGB changes colours only, so an alpha channel of the bitmap keeps its values.
wxBitmap wxCustomButton::CreateBitmapDisabled(const wxBitmap& bitmap) const {
    wxCHECK_MSG(bitmap.IsOk(), wxNullBitmap, "invalid bitmap");
    wxImage image = bitmap.ConvertToImage();
    const wxColour back = GetBackgroundColour();
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = y % 2; x < image.GetWidth(); x += 2) {
            image.SetRGB(x, y, back.Red(), back.Green(), back.Blue());
        }
    }
    return wxBitmap(image);
}

void wxCustomButton::Paint(wxDC& dc) {
    const wxSize size = GetSize();
    wxColour foreground = GetForegroundColour();
    wxColour background = GetBackgroundColour();
    if (m_hovered) {
        const auto raise = [](unsigned char c) { return static_cast<unsigned char>(std::min(255, c + 20)); };
        background = wxColour(raise(background.Red()), raise(background.Green()), raise(background.Blue()));
    }
    wxBitmap bitmap;
    if (IsEnabled()) {
        // The on state wins over hovering, and a picture that is not set falls through to the next
        // choice.
        if (GetValue() && m_bmpSelected.IsOk()) {
            bitmap = m_bmpSelected;
        } else if (m_hovered && m_bmpFocus.IsOk()) {
            bitmap = m_bmpFocus;
        } else if (m_bmpLabel.IsOk()) {
            bitmap = m_bmpLabel;
        }
    } else {
        if (!m_bmpDisabled.IsOk() && m_bmpLabel.IsOk()) {
            m_bmpDisabled = CreateBitmapDisabled(m_bmpLabel);
        }
        bitmap = m_bmpDisabled.IsOk() ? m_bmpDisabled : m_bmpLabel;
        foreground = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    }
    int flags = 0;
    if (GetValue()) {
        flags |= wxCONTROL_PRESSED;
    }
    if (m_hovered) {
        flags |= wxCONTROL_CURRENT;
    }
    if (!IsEnabled()) {
        flags |= wxCONTROL_DISABLED;
    }
    wxRendererNative::Get().DrawPushButton(this, dc, wxRect(0, 0, size.x, size.y), flags);
    if (bitmap.IsOk()) {
        dc.DrawBitmap(bitmap, m_bitmapPos, true);
    }
    if (!m_label.empty()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(foreground);
        dc.SetTextBackground(background);
        dc.DrawText(m_label, m_labelPos);
    }
    dc.SetBackground(wxNullBrush);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void wxCustomButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    Paint(dc);
}

// Draws immediately instead of queuing a paint, so the new look is visible before any handler
// called next has run.
void wxCustomButton::Redraw() {
    wxClientDC dc(this);
    Paint(dc);
}

// The caller makes sure that m_timer is null, as the old pointer would be overwritten.
void wxCustomButton::StartClickTimer(int id, int ms) {
    m_timer = new wxTimer(this, id);
    m_timer->StartOnce(ms);
}

void wxCustomButton::OnMouseEvents(wxMouseEvent& event) {
    if ((m_buttonStyle & wxCUSTOMBUTTON_STATIC) != 0) {
        return;
    }
    if (event.LeftDown() || event.RightDown()) {
        // Pressing the second button while the first is held must not capture again, because the
        // release gives the mouse back once.
        if (!HasCapture()) {
            CaptureMouse();
        }
        // A double click arrives in place of the second press, so it is counted as a press as
        // well.
        ++m_downCount;
    } else if (event.LeftDClick() || event.RightDClick()) {
        ++m_downCount;
    } else if (event.LeftUp() || event.RightUp()) {
        if (OnRelease(event.LeftUp(), wxRect(GetSize()).Contains(event.GetPosition()))) {
            return;
        }
    } else if (event.Entering()) {
        m_hovered = true;
        // Dragging a held button out takes its press back and dragging it in again restores it, so
        // a release outside leaves the value as it was.
        if ((event.LeftIsDown() || event.RightIsDown()) && HasCapture()) {
            ++m_downCount;
        }
    } else if (event.Leaving()) {
        m_hovered = false;
        if ((event.LeftIsDown() || event.RightIsDown()) && HasCapture()) {
            --m_downCount;
        }
    } else {
        // Motion and other mouse events change nothing that is drawn, so they skip the redraw.
        return;
    }
    Redraw();
}

// A left release starts the timer with the count + 1 and leaves the count; a right
// release raises the count first and starts the timer with it. A second release
// while the timer runs makes the click a double click. True when the release
// already sent a push button's click (and redrew).
bool wxCustomButton::OnRelease(bool left, bool inside) {
    if (HasCapture()) {
        ReleaseMouse();
    }
    m_eventType = left ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP;
    if (!inside) {
        return false;
    }
    // The button is drawn released before the handler runs. Nothing touches the button after
    // SendEvent, as true makes OnMouseEvents return at once.
    if ((m_buttonStyle & wxCUSTOMBUTTON_PUSH) != 0 && m_downCount > 0) {
        m_downCount = 0;
        Redraw();
        SendEvent();
        return true;
    }
    if (!left) {
        ++m_downCount;
    }
    if (m_timer == nullptr) {
        // Either way the id is the count before the press plus 2, so it has the same parity as the
        // old state.
        StartClickTimer(left ? m_downCount + 1 : m_downCount, left ? 200 : 250);
    } else {
        m_eventType = left ? wxEVT_LEFT_DCLICK : wxEVT_RIGHT_DCLICK;
    }
    return false;
}

// Settles the click once no second release can join it. The timer is cleared before the event is
// sent, so a handler finds no pending click and the next release starts a new one.
void wxCustomButton::OnTimer(wxTimerEvent& event) {
    const int id = event.GetId();
    if (m_timer != nullptr) {
        m_timer->Stop();
        delete m_timer;
        m_timer = nullptr;
    }
    if ((m_buttonStyle & wxCUSTOMBUTTON_PUSH) != 0) {
        m_downCount = 0;
    } else if ((m_buttonStyle & (wxCUSTOMBUTTON_TOGGLE | wxCUSTOMBUTTON_TOGGLE_ON_CLICK |
                                 wxCUSTOMBUTTON_TOGGLE_ON_DCLICK)) != 0) {
        const wxEventType trigger =
            (m_buttonStyle & wxCUSTOMBUTTON_TOGGLE_ON_DCLICK) != 0 ? wxEVT_LEFT_DCLICK : wxEVT_LEFT_UP;
        // The id carries the parity of the state before the click.
        if (m_eventType == trigger) {
            m_downCount = id % 2 == 0 ? 1 : 0;
        } else {
            m_downCount = id % 2 != 0 ? 1 : 0;
        }
    }
    Refresh(false);
    SendEvent();
}

// Only the action that toggles this style sends wxEVT_TOGGLEBUTTON with the new value. Anything
// else, such as a right click on a toggle button, arrives as wxEVT_BUTTON with 0 even when the
// button is on.
void wxCustomButton::SendEvent() {
    const bool toggle =
        ((m_buttonStyle & (wxCUSTOMBUTTON_TOGGLE | wxCUSTOMBUTTON_TOGGLE_ON_CLICK)) != 0 &&
         m_eventType == wxEVT_LEFT_UP) ||
        ((m_buttonStyle & wxCUSTOMBUTTON_TOGGLE_ON_DCLICK) != 0 && m_eventType == wxEVT_LEFT_DCLICK);
    wxCommandEvent event(toggle ? wxEVT_TOGGLEBUTTON : wxEVT_BUTTON, GetId());
    event.SetInt(toggle && GetValue() ? 1 : 0);
    event.SetExtraLong(m_eventType);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

// The positions are centred in the window, so each resize needs new ones; Skip lets other size
// handlers run.
void wxCustomButton::OnSize(wxSizeEvent& event) {
    CalcLayout(true);
    event.Skip();
}
