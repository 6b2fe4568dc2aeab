/*
 * Painting is also the measuring here: OnPaint wraps and draws the message, records where the
 * close picture and the check box landed, and stores the height that took. The mouse handlers test
 * clicks against those recorded rectangles, so nothing can be hit before the first paint. A
 * changed height is not applied while painting: RelayoutAtIdle binds a one-shot idle handler, and
 * OnIdle sets the minimum height and lays out the parent. The size event of that layout asks for a
 * repaint and one more idle pass, which ends the round once the height has settled.
 */
#include "gui/kit/MessagePanel.h"

#include <wx/dcbuffer.h>
#include <wx/intl.h>
#include <wx/renderer.h>

#include <algorithm>

#include "gui/kit/DrawHelpers.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/KitServices.h"
#include "probecore/include/IGeneralConfig.h"

wxBEGIN_EVENT_TABLE(MessagePanel, wxControl)
    EVT_PAINT(MessagePanel::OnPaint)
    EVT_ERASE_BACKGROUND(MessagePanel::OnEraseBackground)
    EVT_SIZE(MessagePanel::OnSize)
    EVT_MOTION(MessagePanel::OnMotion)
    EVT_ENTER_WINDOW(MessagePanel::OnEnter)
    EVT_LEAVE_WINDOW(MessagePanel::OnLeave)
    EVT_LEFT_DOWN(MessagePanel::OnLeftDown)
    EVT_LEFT_UP(MessagePanel::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(MessagePanel::OnCaptureLost)
wxEND_EVENT_TABLE()

void TextDrawWrapper::Draw(wxDC& dc, const wxString& text, int x, int y, int width) {
    // The dc is held just for the Wrap call, which calls back OnOutputLine for the lines; outside
    // it m_dc is null.
    m_dc = &dc;
    m_x = x;
    m_y = y;
    Wrap(m_window, text, width);
    m_dc = nullptr;
}

void TextDrawWrapper::OnOutputLine(const wxString& line) {
    wxString trimmed = line;
    trimmed.Trim(false);
    m_dc->DrawText(trimmed, m_x, m_y);
    // Two lines from y 3 at a character height of 15 move y to 18 and then to 33, which Bottom()
    // reports.
    m_y += m_window->GetCharHeight();
}

namespace {

// The pictures; a missing one draws nothing, width 0.
struct Pictures {
    wxBitmap* warning = GetKitServices().GetBitmap("filter_error.png");
    wxBitmap* error = GetKitServices().GetBitmap("error_msg.png");
    wxBitmap* close = GetKitServices().GetBitmap("close_gray.png");
    wxBitmap* closeHover = GetKitServices().GetBitmap("close_light.png");
};

// Looked up at each use: the program's bitmaps may be released and made anew
// (tests), which a kept pointer would not see.
Pictures GetPictures() {
    return Pictures();
}

int WidthOf(const wxBitmap* bitmap) {
    // A missing picture is a bitmap that is not Ok; the pointer itself must not be null.
    return bitmap->IsOk() ? bitmap->GetWidth() : 0;
}

void DrawPicture(wxDC& dc, const wxBitmap* bitmap, int x, int y) {
    if (bitmap->IsOk()) {
        dc.DrawBitmap(*bitmap, x, y, true);
    }
}

}  // namespace

MessagePanel::MessagePanel(wxWindow* parent, bool error, const wxString& text, int warningId, wxWindowID id,
                           const wxPoint& pos, const wxSize& size, long style)
    : m_text(text), m_error(error), m_wrapper(this), m_warningId(warningId) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, wxSize(0, 0), style | wxBORDER_NONE, wxDefaultValidator, wxControlNameStr);
    if (warningId == -1 || !IsWarningOn(warningId)) {
        Hide();
    }
    RelayoutAtIdle();
}

bool MessagePanel::IsWarningOn(int warningId) const {
    IGeneralConfig* config = GetGeneralConfig();
    // Without a configuration, ids from 0 up count as on and negative ones as off.
    return config != nullptr ? config->IsWarningEnabled(warningId) : warningId >= 0;
}

void MessagePanel::ShowMessage(const wxString& text, int warningId, bool error) {
    m_text = text;
    m_warningId = warningId;
    m_error = error;
    // The new text and id are kept even when the warning is off, but the strip's visibility stays
    // as it was.
    if (!IsWarningOn(warningId)) {
        return;
    }
    Show();
    InvalidateBestSize();
    GetParent()->Layout();
    // This height still comes from the last paint, perhaps of another text; the repaint below
    // measures the new one and the idle pass corrects it.
    SetSizeHints(DoGetBestSize(), wxDefaultSize, wxDefaultSize);
    Refresh(false);
    RelayoutAtIdle();
}

wxSize MessagePanel::DoGetBestSize() const {
    // The width is left open for the sizer to decide. Before the first paint the height is 5,
    // enough for the strip to be exposed and so measured.
    return wxSize(-1, m_contentBottom + 5);
}

void MessagePanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const Pictures pictures = GetPictures();
    wxRect r = GetClientRect();
    if (m_error) {
        dc.GradientFillLinear(r, wxColour(255, 152, 152), wxColour(255, 100, 100), wxDOWN);
    } else {
        dc.GradientFillLinear(r, wxColour(255, 255, 174), wxColour(255, 255, 153), wxDOWN);
    }
    r = RectTrimTop(RectTrimLeft(r, 3), 3);

    const wxBitmap* icon = m_error ? pictures.error : pictures.warning;
    DrawPicture(dc, icon, r.x, r.y);
    r = RectTrimLeft(r, WidthOf(icon) + 5);

    const wxBitmap* close = m_hover ? pictures.closeHover : pictures.close;
    const int cw = WidthOf(close);
    const wxPoint closeAt(r.x + r.width - (cw + 3), r.y);
    DrawPicture(dc, close, closeAt.x, closeAt.y);
    // Without a picture the rectangle is empty and contains no point, so neither hover nor click
    // can hit it.
    m_closeRect = wxRect(closeAt, close->IsOk() ? close->GetSize() : wxSize(0, 0));
    // The text ends 3 pixels before the close picture: a picture 16 wide starts 19 from the right
    // edge and the text stops at 22.
    r = RectTrimRight(r, cw + 6);

    // The wrapper measures with the window's font, so the dc must draw with the same one or lines
    // would miss their wrap width.
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    m_wrapper.Draw(dc, m_text, r.x, r.y, r.width);

    // With the text's bottom at 33, the grey line lies at 38, the white one at 39, and the check
    // box row starts at 43.
    int b = m_wrapper.Bottom() + 5;
    dc.SetPen(wxPen(wxColour(172, 168, 153), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(0, b, r.x + r.width - 1, b);
    ++b;
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(0, b, r.x + r.width - 1, b);
    b += 4;

    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(this);
    const wxRect boxRect(wxPoint(5, b + 1), box);
    wxRendererNative::Get().DrawCheckBox(this, dc, boxRect, m_doNotWarn ? int(wxCONTROL_CHECKED) : 0);
    m_checkRect = boxRect;
    // A 13-pixel box takes clicks in a 19-pixel square; the label beside it lies outside and takes
    // none.
    m_checkRect.Inflate(3, 3);
    // The label stands right of the box; 23 pixels suffice for a 13-pixel box,
    // larger native boxes push it further.
    dc.DrawText(_("Do not warn me again"), std::max(23, boxRect.GetRight() + 6), b);

    const int bottom = b + box.y + 5;
    // Row 43 and a 13-pixel box give 61, so a best height of 66. Repaints that measure the same
    // height ask for no layout.
    if (bottom != m_contentBottom) {
        m_contentBottom = bottom;
        InvalidateBestSize();
        RelayoutAtIdle();  // the strip takes its new height once drawn
    }
}

void MessagePanel::OnSize(wxSizeEvent& event) {
    Refresh(false);
    RelayoutAtIdle();
    event.Skip();
}

void MessagePanel::UpdateHover(const wxPoint& at) {
    const bool hover = m_closeRect.Contains(at);
    if (hover != m_hover) {
        m_hover = hover;
        Refresh(false);
    }
}

void MessagePanel::OnMotion(wxMouseEvent& event) {
    UpdateHover(event.GetPosition());
}

void MessagePanel::OnEnter(wxMouseEvent& event) {
    UpdateHover(event.GetPosition());
    event.Skip();
}

void MessagePanel::OnLeave(wxMouseEvent& event) {
    if (m_hover) {
        m_hover = false;
        Refresh(false);
    }
    event.Skip();
}

void MessagePanel::OnLeftDown(wxMouseEvent& event) {
    m_closePressed = m_closeRect.Contains(event.GetPosition());
    m_checkPressed = m_checkRect.Contains(event.GetPosition());
    // With the capture, a release outside the strip still arrives here and ends the press. A click
    // counts when press and release hit the same rectangle.
    if (!HasCapture()) {
        CaptureMouse();
    }
    event.Skip();
}

void MessagePanel::OnLeftUp(wxMouseEvent& event) {
    const wxPoint at = event.GetPosition();
    if (m_closePressed && m_closeRect.Contains(at)) {
        Hide();
        GetParent()->Layout();
        // The tick is written to the configuration on closing, not when the box is clicked, so it
        // can be taken back until then.
        if (m_doNotWarn) {
            if (IGeneralConfig* config = GetGeneralConfig()) {
                config->EnableWarning(m_warningId, false);
            }
        }
    }
    if (m_checkPressed && m_checkRect.Contains(at)) {
        m_doNotWarn = !m_doNotWarn;
        Refresh(false);
    }
    if (HasCapture()) {
        ReleaseMouse();
    }
    m_closePressed = false;
    m_checkPressed = false;
    event.Skip();
}

void MessagePanel::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The capture has already gone, so it is not released here; forgetting the press keeps a later
    // release from counting as a click.
    m_closePressed = false;
    m_checkPressed = false;
}

void MessagePanel::RelayoutAtIdle() {
    // The flag keeps a single binding however many paints and size events ask before the next idle
    // time.
    if (!m_idleBound) {
        m_idleBound = true;
        Bind(wxEVT_IDLE, &MessagePanel::OnIdle, this);
    }
}

void MessagePanel::OnIdle(wxIdleEvent& event) {
    // Unbinding and clearing the flag come before the layout, so that the size event it causes can
    // ask for another pass.
    Unbind(wxEVT_IDLE, &MessagePanel::OnIdle, this);
    m_idleBound = false;
    // The content's own height, not GetBestSize(): that never drops below the
    // minimum size, so the strip could grow but never shrink again. Only a change
    // lays out the parent; the size events of that layout come back here otherwise.
    const wxSize best = DoGetBestSize();
    if (GetMinSize() != best) {
        SetSizeHints(best, wxDefaultSize, wxDefaultSize);
        GetParent()->Layout();
    }
    event.Skip();
}
