/*
 * Paints a dial gauge in two layers. SetValue stores a limited fraction and a text and asks for a
 * repaint; OnPaint rebuilds the cached bitmap through DrawDial if it is stale, copies it to the
 * window and lets DrawNeedle add the moving parts. Both layers take their centre from the
 * rectangle and their size from m_radius, so they line up only when given the same rectangle.
 * NeedleAngle and LabelAngles map onto the same 250 degree sweep, which keeps the needle and the
 * labels in step.
 */
#include "gui/kit/DashBoard.h"

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>

#include "gui/kit/DrawHelpers.h"

namespace {

// One coloured stretch of the scale. The angles may run past 360 so that from stays below to;
// Sector reduces them when drawing.
struct Band {
    double from;
    double to;
    wxColour outer;
    wxColour inner;
};

// High, middle and low, from the lower right counter-clockwise.
const Band kBands[] = {
    {325, 365, wxColour(244, 79, 24), wxColour(180, 154, 185)},
    {365, 450, wxColour(244, 170, 24), wxColour(180, 181, 185)},
    {450, 575, wxColour(137, 247, 24), wxColour(147, 205, 185)},
};

// Brings an angle down to at most 360: 575 becomes 215, while 360 itself and negative angles come
// back unchanged.
double Reduced(double degrees) {
    while (degrees > 360.0) {
        degrees -= 360.0;
    }
    return degrees;
}

double Radians(double degrees) {
    return degrees * M_PI / 180.0;
}

// The point at angle degrees and radius r around c.
wxPoint At(const wxPoint& c, int r, double degrees) {
    return EllipsePoint(r, r, c.x, c.y, Radians(degrees));
}

// Reducing each end separately can leave from above to: the band 325 to 365 is passed on as 325 to
// 5, an arc across three o'clock.
void Sector(wxDC& dc, int r, const wxPoint& c, double from, double to) {
    DrawArcDegrees(dc, r, c, Reduced(from), Reduced(to));
}

wxFont GaugeFont(int points) {
    return wxFontInfo(points).Family(wxFONTFAMILY_SWISS).Bold();
}

}  // namespace

DashBoard::DashBoard(wxWindow* parent, const wxString& caption, int radius, wxWindowID id, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style, wxPanelNameStr), m_caption(caption), m_radius(radius) {
    for (int i = 0; i <= 100; i += 10) {
        m_labels.push_back(wxString::Format("%d", i));
    }
    // wxAutoBufferedPaintDC needs this style, set before the first paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DashBoard::OnPaint, this);
    Bind(wxEVT_SIZE, &DashBoard::OnSize, this);
    // Handling the event without Skip suppresses the default erase, which would flicker under the
    // full repaint.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

double DashBoard::NeedleAngle(double fraction) {
    if (!(fraction > 0.0)) {
        fraction = 0.0;  // NaN and below 0
    }
    fraction = std::min(fraction, 1.0);
    // The subtraction makes a rising value turn clockwise. 935 is 575 + 360, so the result before
    // reduction is never below 685: 0.5 gives 810, then 450, then 90.
    return Reduced(935.0 - 250.0 * fraction);
}

std::vector<double> DashBoard::LabelAngles(size_t count) {
    std::vector<double> angles(count);
    // The guard avoids dividing by zero for one label. Eleven labels stand 25 degrees apart: the
    // first at 575, reduced to 215, the sixth at 450, reduced to 90.
    const double step = count > 1 ? 250.0 / double(count - 1) : 0.0;
    for (size_t i = 0; i < count; ++i) {
        angles[i] = Reduced(325.0 + step * double(count - 1 - i));
    }
    return angles;
}

void DashBoard::SetValue(double fraction, const wxString& text) {
    // NaN is tested apart because std::clamp would let it through: its comparisons with NaN are
    // all false.
    m_value = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    m_text = text;
    Refresh(false);
}

void DashBoard::SetLabels(const std::vector<wxString>& labels) {
    m_labels = labels;
}

wxSize DashBoard::DoGetBestSize() const {
    return wxSize(2 * m_radius, 2 * m_radius);
}

void DashBoard::OnSize(wxSizeEvent& event) {
    m_dirty = true;
    Refresh(false);
    event.Skip();
}

// Paints from back to front, each shape covering part of the earlier ones, so the order of the
// steps matters. The rectangle only sets the centre; the dial does not scale to it.
void DashBoard::DrawDial(wxDC& dc, const wxRect& rect) const {
    const double R = m_radius;
    const wxPoint c(rect.x + rect.width / 2, rect.y + rect.height / 2);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // Bezel.
    dc.SetPen(wxPen(wxColour(54, 54, 54)));
    dc.SetBrush(wxBrush(wxColour(51, 51, 51)));
    dc.DrawCircle(c, m_radius);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawCircle(c, int(0.9625 * R));
    // Scale: 260 degrees through the top.
    const int scale = int(0.92 * R);
    dc.SetPen(wxPen(wxColour(115, 135, 176)));
    dc.SetBrush(wxBrush(wxColour(150, 183, 250)));
    Sector(dc, scale, c, 320, 220);
    dc.SetPen(wxPen(wxColour(64, 64, 64)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    Sector(dc, scale + 1, c, 320, 220);
    dc.DrawLine(c, At(c, scale, 319));
    dc.DrawLine(c, At(c, scale, 221));
    // Bands: a bright ring between 0.77R and 0.87R around a muted sector.
    for (const Band& band : kBands) {
        dc.SetPen(wxPen(band.outer));
        dc.SetBrush(wxBrush(band.outer));
        Sector(dc, int(0.87 * R), c, band.from, band.to);
    }
    for (const Band& band : kBands) {
        dc.SetPen(wxPen(band.inner));
        dc.SetBrush(wxBrush(band.inner));
        Sector(dc, int(0.77 * R), c, band.from, band.to);
    }
    // Labels just inside the ring, a dot just outside it.
    dc.SetFont(GaugeFont(6));
    dc.SetTextForeground(wxColour(72, 72, 72));
    dc.SetPen(wxPen(wxColour(52, 52, 52)));
    dc.SetBrush(wxBrush(wxColour(52, 52, 52)));
    const std::vector<double> angles = LabelAngles(m_labels.size());
    // Counts down with the test before the decrement, so the unsigned index ends cleanly at 0 and
    // an empty list draws nothing.
    for (size_t i = m_labels.size(); i-- > 0;) {
        const wxSize extent = dc.GetTextExtent(m_labels[i]);
        // Where the label stands at angle b: its box's top left corner.
        const auto place = [&](double b) {
            // Half the box's extent along the radius: half the width at 0 degrees, half the height
            // at 90. Moving the centre inward by this keeps the text off the ring.
            const int inset = int(0.5 * std::fabs(std::cos(Radians(b))) * extent.x +
                                  0.5 * std::fabs(std::sin(Radians(b))) * extent.y + 0.5);
            const wxPoint centre = At(c, int(0.77 * R) - inset, b);
            return wxPoint(centre.x - extent.x / 2, centre.y - extent.y / 2);
        };
        // The end labels lie beside the value plate (the dark gap of the scale,
        // from 220 to 320 degrees): turned away from it, a degree at a time, until
        // their lower corners clear its edges by a few pixels.
        const auto clearsPlate = [&](const wxPoint& at) {
            constexpr int kGap = 2;
            // The gap's edges at 220 and 320 degrees both lie 40 degrees below the horizontal, so
            // one slope and the distance from the centre serve both sides. 50 pixels out, the edge
            // is 41 below the centre, and the text's bottom may reach 39.
            const double slope = std::tan(Radians(40.0));
            const int bottom = at.y + extent.y;
            for (const int x : {at.x, at.x + extent.x}) {
                if (bottom + kGap > c.y + int(slope * std::abs(x - c.x))) {
                    return false;
                }
            }
            return true;
        };
        double a = angles[i];
        wxPoint at = place(a);
        // Right of the gap the angle grows, left of it it shrinks; both lead up and away from the
        // plate.
        const double away = a > 270.0 ? 1.0 : -1.0;
        // At most a third of the way to the next label, which stays where it is.
        const int most = angles.size() > 1 ? int(250.0 / double(angles.size() - 1) / 3.0) : 0;
        // With eleven labels the limit is int(25 / 3) = 8 degrees. Labels whose bottom is not
        // below the centre are never turned, and a label that still does not clear at the limit is
        // drawn there.
        for (int turn = 0; turn < most && at.y + extent.y > c.y && !clearsPlate(at); ++turn) {
            a = Reduced(a + away);
            at = place(a);
        }
        dc.DrawText(m_labels[i], at);
        // Uses the unturned angle, so the dot marks the true scale position even when its label
        // has moved.
        const wxPoint dot = At(c, int(0.87 * R) + 1, angles[i]);
        dc.DrawRectangle(dot.x, dot.y, 2, 2);
    }
    // Hub.
    dc.SetPen(wxPen(wxColour(47, 47, 47)));
    dc.SetBrush(wxBrush(wxColour(51, 51, 51)));
    // This wedge inside the scale's gap is the plate on which DrawNeedle writes the caption and
    // the value.
    Sector(dc, int(0.8 * R), c, 230, 310);
    dc.DrawCircle(c, int(0.25 * R));
}

void DashBoard::DrawNeedle(wxDC& dc, const wxRect& rect) const {
    const double R = m_radius;
    const wxPoint c(rect.x + rect.width / 2, rect.y + rect.height / 2);
    const double a = NeedleAngle(m_value);
    const wxPoint tip = At(c, int(0.8 * R), a);
    // The needle is a thin triangle whose short base lies behind the centre, opposite the tip.
    // With a radius of 100 and a value of 0.5, the tip is 80 pixels above the centre and the base
    // about 24 below it, still within the hub circle.
    const double b = Radians(Reduced(a + 180.0));
    const double L = 0.2425 * R;
    const double bx = c.x + std::cos(b) * L;
    // Screen y grows downward, hence the minus; the base corners then lie 2.125 pixels to each
    // side, at right angles to the needle.
    const double by = c.y - std::sin(b) * L;
    const wxPoint corners[3] = {
        tip,
        wxPoint(int(std::lround(bx + 2.125 * std::sin(b))), int(std::lround(by + 2.125 * std::cos(b)))),
        wxPoint(int(std::lround(bx - 2.125 * std::sin(b))), int(std::lround(by - 2.125 * std::cos(b)))),
    };
    const wxColour needle(150, 10, 10);
    dc.SetPen(wxPen(needle));
    dc.SetBrush(wxBrush(needle));
    dc.DrawPolygon(3, corners, 0, 0, wxODDEVEN_RULE);
    dc.DrawCircle(c, int(0.12 * R));
    dc.SetFont(GaugeFont(7));
    dc.SetTextForeground(wxColour(182, 182, 182));
    const wxRect box(c.x - 40, int(c.y + 0.54 * R), 80, 40);
    DrawTextInRect(dc, m_caption, box, wxALIGN_CENTRE_HORIZONTAL);
    DrawTextInRect(dc, m_text, wxRect(box.x, box.y - 12, box.width, box.height), wxALIGN_CENTRE_HORIZONTAL);
}

void DashBoard::OnPaint(wxPaintEvent&) {
    const wxSize size = GetClientSize();
    // Created before the size test because a paint handler must create a paint DC even when it
    // draws nothing.
    wxAutoBufferedPaintDC paintDc(this);
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    // The size comparison also catches a bitmap that no longer fits the window when m_dirty is not
    // set.
    if (m_dirty || !m_background.IsOk() || m_background.GetSize() != size) {
        m_background.Create(size, 24);
        wxMemoryDC memory(m_background);
        wxGCDC dc(memory);
        DrawDial(dc, wxRect(size));
        // Releases the bitmap from the memory DC before it is drawn to the window.
        memory.SelectObject(wxNullBitmap);
        m_dirty = false;
    }
    paintDc.DrawBitmap(m_background, 0, 0);
    wxGCDC dc(paintDc);
    DrawNeedle(dc, wxRect(size));
}
