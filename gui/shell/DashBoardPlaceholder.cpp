/*
 * Draws a round gauge: labelled ticks along an arc, a needle, and the title and value text below
 * the centre. SetValue and SetLabels store what they are given and ask for a repaint; OnPaint
 * works the picture out anew from those members and the client size. Labels and needle share one
 * angle formula, so a value lines up with the label at the same fraction of the scale.
 */
#include "gui/shell/DashBoardPlaceholder.h"

#include <wx/dcbuffer.h>

#include <cmath>

namespace {
// The scale runs clockwise from 225 degrees (lower left) to -45 (lower right).
constexpr double kStart = 225.0;
constexpr double kSweep = 270.0;

// Angles run counter-clockwise from three o'clock; y is subtracted because window coordinates grow
// downwards.
wxPoint OnCircle(const wxPoint& centre, double radius, double degrees) {
    const double rad = degrees * M_PI / 180.0;
    return wxPoint(centre.x + int(std::lround(radius * std::cos(rad))),
                   centre.y - int(std::lround(radius * std::sin(rad))));
}
}  // namespace

DashBoardPlaceholder::DashBoardPlaceholder(wxWindow* parent, const wxString& title, int radius, int id,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style), m_title(title), m_radius(radius) {
    for (int i = 0; i <= 100; i += 10) {
        m_labels.push_back(wxString::Format("%d", i));
    }
    // wxAutoBufferedPaintDC requires this style, and OnPaint clears the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DashBoardPlaceholder::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

void DashBoardPlaceholder::SetValue(double value, const wxString& text) {
    // NaN is tested by itself because comparisons with it are false and would let it through to
    // the needle.
    m_value = std::isnan(value) || value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    m_text = text;
    Refresh(false);
}

void DashBoardPlaceholder::SetLabels(const std::vector<wxString>& labels) {
    m_labels = labels;
    Refresh(false);
}

wxSize DashBoardPlaceholder::DoGetBestSize() const {
    return wxSize(2 * m_radius, 2 * m_radius);
}

void DashBoardPlaceholder::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxSize size = GetClientSize();
    const wxPoint centre(size.x / 2, size.y / 2);
    const int radius = std::min(size.x, size.y) / 2 - 2;
    dc.SetPen(wxPen(wxColour(200, 200, 200), 2));
    dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
    dc.DrawCircle(centre, radius);
    dc.SetFont(GetFont().Smaller());
    dc.SetTextForeground(wxColour(220, 220, 220));
    const size_t count = m_labels.size();
    for (size_t i = 0; i < count; ++i) {
        // With eleven labels, i = 5 gives 225 - 270 * 0.5 = 90 degrees, the top. A single label
        // sits at the start, which avoids a division by zero.
        const double at = kStart - kSweep * (count > 1 ? double(i) / double(count - 1) : 0.0);
        dc.DrawLine(OnCircle(centre, radius, at), OnCircle(centre, radius - 5, at));
        const wxSize extent = dc.GetTextExtent(m_labels[i]);
        const wxPoint p = OnCircle(centre, radius - 14, at);
        dc.DrawText(m_labels[i], p.x - extent.x / 2, p.y - extent.y / 2);
    }
    dc.SetPen(wxPen(wxColour(255, 80, 40), 2));
    dc.DrawLine(centre, OnCircle(centre, radius - 20, kStart - kSweep * m_value));
    wxSize extent = dc.GetTextExtent(m_title);
    dc.DrawText(m_title, centre.x - extent.x / 2, centre.y + radius / 3);
    dc.SetTextForeground(*wxWHITE);
    extent = dc.GetTextExtent(m_text);
    dc.DrawText(m_text, centre.x - extent.x / 2, centre.y + radius / 3 + extent.y + 2);
}
