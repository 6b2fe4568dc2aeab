/*
 * A button that paints itself from three flags: hovered and pressed follow the mouse handlers,
 * selected is set from outside through SetSelected. The handlers change a flag and ask for a
 * repaint, and OnPaint picks the gradient from the flags. A press captures the mouse, and the
 * matching release decides whether TabTitleClicked is sent. The click itself leaves the selection
 * alone, so whoever receives the event has to call SetSelected.
 */
#include "gui/kit/TabTitle.h"

#include <wx/dcbuffer.h>

#include "gui/kit/DrawHelpers.h"

wxDEFINE_EVENT(TabTitleClicked, wxCommandEvent);

namespace {

struct Gradient {
    wxColour top;
    wxColour bottom;
};
const Gradient kNormal{wxColour(230, 238, 247), wxColour(180, 203, 230)};
const Gradient kHovered{wxColour(243, 247, 251), wxColour(205, 220, 239)};
const Gradient kSelected{wxColour(247, 227, 191), wxColour(233, 184, 94)};
const Gradient kHoveredActive{wxColour(251, 241, 223), wxColour(236, 192, 111)};
const wxColour kText(52, 67, 86);
const wxColour kBorder(112, 142, 179);

}  // namespace

TabTitle::TabTitle(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
    // wxAutoBufferedPaintDC in OnPaint needs this style. The base is default-constructed and
    // created in a second step, so the style is in place before the window exists.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style);
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetFont(parent->GetFont());
    Bind(wxEVT_PAINT, &TabTitle::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &TabTitle::OnEraseBackground, this);
    Bind(wxEVT_LEFT_DOWN, &TabTitle::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &TabTitle::OnLeftUp, this);
    Bind(wxEVT_ENTER_WINDOW, &TabTitle::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &TabTitle::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &TabTitle::OnCaptureLost, this);
    Bind(wxEVT_SIZE, &TabTitle::OnSize, this);
}

void TabTitle::SetSelected(bool selected) {
    if (selected != m_selected) {
        m_selected = selected;
        Refresh(false);
    }
}

wxSize TabTitle::DoGetBestSize() const {
    return wxSize(60, 30);
}

void TabTitle::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect r(GetClientSize());
    // A press changes the look only while the mouse is over the button: pressed without hover
    // still gives kNormal, or kSelected when selected.
    const Gradient& colours = m_hovered ? ((m_selected || m_pressed) ? kHoveredActive : kHovered)
                                        : (m_selected ? kSelected : kNormal);
    dc.GradientFillLinear(r, colours.top, colours.bottom, wxDOWN);

    // No top line: the bottom line of the button above serves.
    const int bottom = r.y + r.height - 1;
    const int right = r.x + r.width - 1;
    dc.SetPen(wxPen(kBorder));
    dc.DrawLine(r.x, bottom, right, bottom);
    dc.DrawLine(r.x, r.y, r.x, bottom);
    dc.DrawLine(right, r.y, right, bottom);

    int textStart = r.x;
    if (m_bitmap.IsOk()) {
        // In a button 30 pixels high, a square icon of 16 is drawn at y = 7 and covers x from 5 to
        // 20; the text then starts at 26.
        dc.DrawBitmap(m_bitmap, r.x + 5, r.y + (r.height - m_bitmap.GetHeight()) / 2, true);
        textStart = r.x + m_bitmap.GetHeight() + 10;
    }
    wxFont font = GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    dc.SetTextForeground(kText);
    DrawTextInRect(dc, m_text, RectTrimLeft(r, textStart - r.x), wxALIGN_CENTER_VERTICAL);
}

// Without Skip the default erase does not run; OnPaint fills the whole client area, so erasing
// first would only add flicker.
void TabTitle::OnEraseBackground(wxEraseEvent&) {}

void TabTitle::OnLeftDown(wxMouseEvent& event) {
    // The capture brings the release here even when the mouse has left the button, so m_pressed
    // does not stay set.
    if (!HasCapture()) {
        CaptureMouse();
    }
    m_pressed = true;
    Refresh(false);
    event.Skip();
}

void TabTitle::OnLeftUp(wxMouseEvent& event) {
    // The capture may already have been lost, and ReleaseMouse must not be called without it.
    if (HasCapture()) {
        ReleaseMouse();
    }
    // m_pressed rules out a release whose press began elsewhere or whose capture was lost in
    // between.
    if (m_pressed && wxRect(GetClientSize()).Contains(event.GetPosition()) && !m_selected) {
        wxCommandEvent clicked(TabTitleClicked, GetId());
        clicked.SetEventObject(this);
        clicked.SetInt(0);
        GetEventHandler()->ProcessEvent(clicked);
    }
    m_pressed = false;
    event.Skip();
}

void TabTitle::OnEnter(wxMouseEvent& event) {
    m_hovered = true;
    Refresh(false);
    event.Skip();
}

void TabTitle::OnLeave(wxMouseEvent& event) {
    m_hovered = false;
    Refresh(false);
    event.Skip();
}

// wxWidgets requires a window that captures the mouse to handle this event. Clearing m_pressed
// keeps a later release from counting as a click.
void TabTitle::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_pressed = false;
}

void TabTitle::OnSize(wxSizeEvent& event) {
    // The gradient and the border depend on the full size, so repainting just the newly exposed
    // part would leave old lines behind.
    Refresh(false);
    event.Skip();
}
