#pragma once

// A horizontal bar of thin LED segments on black: green for the lower four
// sevenths, yellow up to six sevenths, red above; segments up to the value lit
// brightly, the rest dim. The main status bar shows the link's utilisation in it
// (range 10000, hundredths of a percent). The owner refreshes after SetValue.
// GUI thread.

#include <wx/control.h>

class LedGaugeBar : public wxControl {
public:
    LedGaugeBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);

    void SetRange(int range) { m_range = range; }
    void SetValue(int value) { m_value = value; }
    int GetRange() const { return m_range; }
    int GetValue() const { return m_value; }

    // Segments of a bar width pixels wide, and how many of them the value lights
    // (0 for both when range or pitch is not positive).
    static int SegmentCount(int width, int pitch);
    static int LitCount(int value, int range, int segments);
    // The colour of segment i of n.
    static wxColour SegmentColour(int i, int n, bool lit);
    // Draws the bar to dc over the client size, as a paint does.
    void Render(wxDC& dc);

protected:
    wxSize DoGetBestSize() const override { return wxSize(140, 12); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    int m_range = 100;
    int m_value = 0;
    int m_pitch = 3;  // a 2-pixel segment and a 1-pixel gap

    wxDECLARE_EVENT_TABLE();
};
