/*
 * Draws a caption from stored values: the constructor derives the font and the end colour from the
 * window and its parent, the setters replace single values, and OnPaint reads them all. The
 * setters do not repaint, so a change shows when something else causes a paint.
 */
#include "gui/kit/TitleBar.h"

#include <wx/dcbuffer.h>

TitleBar::TitleBar(wxWindow* parent, const wxString& title, wxWindowID id, const wxPoint& pos,
                   const wxSize& size, long style)
    : m_title(title) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style);
    m_font = GetFont();
    m_font.SetPointSize(m_font.GetPointSize() + 1);
    m_font.SetWeight(wxFONTWEIGHT_BOLD);
    // Read once here; a later change of the parent's background does not reach the gradient.
    m_endColour = parent->GetBackgroundColour();
    Bind(wxEVT_PAINT, &TitleBar::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &TitleBar::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &TitleBar::OnSize, this);
}

void TitleBar::SetGradientColours(const wxColour& start, const wxColour& end) {
    m_startColour = start;
    m_endColour = end;
}

void TitleBar::SetTextColour(const wxColour& colour) {
    m_textColour = colour;
}

void TitleBar::SetGradientDirection(wxDirection direction) {
    m_direction = direction;
}

void TitleBar::SetTitle(const wxString& title) {
    m_title = title;
}

wxSize TitleBar::DoGetBestSize() const {
    return wxSize(wxDefaultCoord, 23);
}

void TitleBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect r(GetClientSize());
    dc.SetTextForeground(m_textColour);
    dc.GradientFillLinear(r, m_startColour, m_endColour, m_direction);
    dc.SetFont(m_font);
    const int textHeight = dc.GetTextExtent(m_title).y;
    // Text 15 high in a strip of 23 starts at y = 4. Text as tall as the strip or taller starts at
    // the top, so it is cut at the bottom only.
    const int y = textHeight < r.height ? r.y + (r.height - textHeight) / 2 : r.y;
    dc.DrawText(m_title, r.x + 5, y);
}

void TitleBar::OnEraseBackground(wxEraseEvent&) {}

void TitleBar::OnSize(wxSizeEvent& event) {
    // The gradient stretches over the whole client area, so each new size needs a full repaint.
    Refresh(false);
    event.Skip();
}
