/*
 * Redraws the whole gauge at each paint: the client width gives the segment count, value and range
 * give how many are lit, and a segment's index gives its colour.
 */
#include "gui/kit/LedGaugeBar.h"

#include <wx/dcbuffer.h>

#include "gui/kit/DrawHelpers.h"

wxBEGIN_EVENT_TABLE(LedGaugeBar, wxControl)
    EVT_ERASE_BACKGROUND(LedGaugeBar::OnEraseBackground)
    EVT_PAINT(LedGaugeBar::OnPaint)
wxEND_EVENT_TABLE()

LedGaugeBar::LedGaugeBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style) {
    // wxAutoBufferedPaintDC requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

// Rounds up, so a segment cut by the right edge counts: width 140 at pitch 3 gives 47.
int LedGaugeBar::SegmentCount(int width, int pitch) {
    return pitch > 0 && width > 0 ? (width + pitch - 1) / pitch : 0;
}

// Rounds up, so the smallest positive value lights one segment; a value above range gives more
// than segments, which Render's loop bound absorbs.
int LedGaugeBar::LitCount(int value, int range, int segments) {
    if (range <= 0) {
        return 0;
    }
    // 64-bit: a value of 10000 on a wide bar must not overflow.
    return static_cast<int>((static_cast<long long>(value) * segments + range - 1) / range);
}

wxColour LedGaugeBar::SegmentColour(int i, int n, bool lit) {
    // Pure green, yellow and red: the toolkit's colour names differ between ports
    // ("green" is (0, 128, 0) here).
    static const wxColour kGreen(0, 255, 0);
    static const wxColour kYellow(255, 255, 0);
    static const wxColour kRed(255, 0, 0);
    // Integer division sets the limits: with n = 47, green ends at 26 and yellow at 40.
    const wxColour& base = i <= 4 * n / 7 ? kGreen : i <= 6 * n / 7 ? kYellow : kRed;
    return ScaleColour(base, lit ? 0.8 : 0.2);
}

void LedGaugeBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void LedGaugeBar::Render(wxDC& dc) {
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const wxSize client = GetClientSize();
    const int n = SegmentCount(client.x, m_pitch);
    if (n <= 0 || m_range <= 0) {
        return;  // a caller's error: nothing to divide by
    }
    const int lit = LitCount(m_value, m_range, n);
    for (int i = 0; i < n; ++i) {
        const wxColour colour = SegmentColour(i, n, i < lit);
        dc.SetBrush(wxBrush(colour));
        dc.SetPen(wxPen(colour, 1));
        dc.DrawRectangle(i * m_pitch + 1, 0, 2, client.y);
    }
}
