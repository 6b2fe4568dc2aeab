/*
 * Draws a bare label and turns a left press and release into a click. The press captures the
 * mouse, so motion and release arrive even from outside the window. m_pressed lasts from press to
 * release or capture loss, while m_pushedLook also follows whether the pointer is inside.
 */
#include "gui/kit/FlatButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(FlatButton, wxControl)
    EVT_PAINT(FlatButton::OnPaint)
    EVT_ERASE_BACKGROUND(FlatButton::OnEraseBackground)
    EVT_LEFT_DOWN(FlatButton::OnLeftDown)
    EVT_LEFT_UP(FlatButton::OnLeftUp)
    EVT_MOTION(FlatButton::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(FlatButton::OnCaptureLost)
wxEND_EVENT_TABLE()

FlatButton::FlatButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style), m_label(label) {
    SetFont(parent->GetFont());
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_HAND));
}

void FlatButton::SetLabel(const wxString& label) {
    m_label = label;
    Refresh(false);
}

wxSize FlatButton::DoGetBestSize() const {
    wxClientDC dc(const_cast<FlatButton*>(this));
    dc.SetFont(GetFont());
    // The spare pixels leave room for the pushed shift: a 50 by 13 label asks for 54 by 16, sits
    // at (2, 1) and, pushed, still ends at (53, 15).
    return dc.GetTextExtent(m_label) + wxSize(4, 3);
}

wxPoint FlatButton::LabelPosition(wxDC& dc) const {
    const wxRect client = GetClientRect();
    const wxSize text = dc.GetTextExtent(m_label);
    // A label too big for the client area starts at its edge, so the beginning stays visible.
    wxPoint at(text.x < client.width ? client.x + (client.width - text.x) / 2 : client.x,
               text.y < client.height ? client.y + (client.height - text.y) / 2 : client.y);
    if (m_pushedLook) {
        at += wxPoint(1, 1);
    }
    return at;
}

void FlatButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void FlatButton::Render(wxDC& dc) {
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(m_label, LabelPosition(dc));
}

void FlatButton::SetPushedLook(bool on) {
    if (m_pushedLook != on) {
        m_pushedLook = on;
        Refresh(false);
    }
}

void FlatButton::OnLeftDown(wxMouseEvent& event) {
    if (!HasCapture()) {
        CaptureMouse();
    }
    m_pressed = true;
    SetPushedLook(true);
    event.Skip();
}

void FlatButton::OnMotion(wxMouseEvent& event) {
    SetPushedLook(m_pressed && GetClientRect().Contains(event.GetPosition()));
}

void FlatButton::OnLeftUp(wxMouseEvent& event) {
    if (m_pressed) {
        // Capture is given up before the click is sent, so a handler that opens a dialog does not
        // run with the mouse held. IsPressed() is still true in the handler.
        if (HasCapture()) {
            ReleaseMouse();
        }
        if (GetClientRect().Contains(event.GetPosition())) {
            wxCommandEvent click(wxEVT_BUTTON, GetId());
            click.SetEventObject(this);
            GetEventHandler()->ProcessEvent(click);
        }
        m_pressed = false;
        SetPushedLook(false);
    }
    event.Skip();
}

// The capture is already gone here, so there is nothing to release; the press ends without a
// click.
void FlatButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_pressed = false;
    SetPushedLook(false);
}
