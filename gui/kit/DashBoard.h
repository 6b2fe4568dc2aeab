#pragma once

// A round dial gauge: a grey bezel, a light-blue scale of 260 degrees with green,
// orange and red bands, scale labels spread over 250 degrees, a dark red needle,
// a caption and a value text. Shows one value as a fraction 0..1 of its scale.
// The dial is drawn once into a cached bitmap and again only after a resize; a
// value change repaints the needle and the texts. Angles are degrees
// counter-clockwise from three o'clock. GUI thread only.

#include <wx/bitmap.h>
#include <wx/window.h>

#include <vector>

class DashBoard : public wxWindow {
public:
    DashBoard(wxWindow* parent, const wxString& caption, int radius, wxWindowID id = wxID_ANY,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // fraction: clamped to 0..1, NaN reads 0. Repaints over the cached dial.
    void SetValue(double fraction, const wxString& text);
    // The scale labels, lowest first. Neither repaints nor redraws the dial: labels
    // set before the first paint show at once, later ones after the next resize.
    void SetLabels(const std::vector<wxString>& labels);

    double GetValue() const { return m_value; }
    wxString GetText() const { return m_text; }
    const std::vector<wxString>& GetLabels() const { return m_labels; }
    int GetRadius() const { return m_radius; }
    // Whether the next paint redraws the cached dial (after construction and resizes).
    bool NeedsDialRedraw() const { return m_dirty; }

    // Where the needle points for fraction (clamped): 215 at 0, 90 at 0.5, 325 at 1.
    static double NeedleAngle(double fraction);
    // The angles of count labels, lowest first: from 215 clockwise over the top to
    // 325, 250 / (count - 1) apart; a single label stands at 325.
    static std::vector<double> LabelAngles(size_t count);

    // Draws the dial (the cached part) and the needle and texts into dc over the
    // rectangle, as a paint does.
    void DrawDial(wxDC& dc, const wxRect& rect) const;
    void DrawNeedle(wxDC& dc, const wxRect& rect) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxString m_caption;
    int m_radius;
    std::vector<wxString> m_labels;
    double m_value = 0.0;
    wxString m_text;
    wxBitmap m_background;
    bool m_dirty = true;
};
