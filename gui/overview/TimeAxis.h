#pragma once

// The trend chart's x axis: ticks every step seconds and labels every few ticks
// over the window [start, end], keeping their times (phase) as the window moves
// until Reset. Times are seconds since 1970; pixel positions are computed in 64
// bits. GUI thread only (Layout alone touches no device context).

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class TimeAxis {
public:
    // One tick of the axis as drawn.
    struct Tick {
        uint32_t time = 0;
        int x = 0;
        bool labelled = false;
    };

    // Back to the state after construction; the rectangle stays.
    void Reset();
    // The window ending at to, span seconds wide (not before lowest), drawn in area.
    // closed: a window that does not move (a finished trace's): its ticks start at
    // its first second, whatever the phase before, and a labelled one stands on its
    // last (Draw leaves out a label with no room).
    void Update(uint32_t lowest, uint32_t to, uint32_t span, const wxRect& area, bool closed = false);
    // Height of the labels and ticks under the plotting area.
    int GetHeight(wxDC& dc) const;
    // Ticks and labels under the area's bottom edge, with the DC's pen and text colour.
    void Draw(wxDC& dc);
    // The ticks of the current window for labels templateWidth wide; moves the tick
    // and label phase as Draw does. Empty when the area is 1 pixel wide or less.
    std::vector<Tick> Layout(int templateWidth);
    // t as a local calendar time, with or without the date; "error" when t cannot
    // be converted.
    wxString FormatTime(uint32_t t) const;

    void SetShowDate(bool show) { m_showDate = show; }
    // Labels are kept whole between left and right (the chart's edges): one that
    // would stick out moves inside, and is left out when it would then overlap the
    // label before it.
    void SetLabelBounds(int left, int right) {
        m_labelLeft = left;
        m_labelRight = right;
    }
    uint32_t GetStep() const { return m_step; }
    uint32_t GetLabelStep() const { return m_labelStep; }
    uint32_t GetStart() const { return m_start; }
    uint32_t GetEnd() const { return m_end; }
    // The label's widest form ("0000-00-00 00:00:00" or "00:00:00").
    wxString LabelTemplate() const;

private:
    uint32_t m_span = 300;
    uint32_t m_step = 20;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    uint32_t m_firstTick = 0;  // 0: not placed yet
    uint32_t m_firstLabel = 0;
    uint32_t m_labelStep = 0;
    bool m_closed = false;
    bool m_showDate = true;
    wxRect m_rect;
    int m_labelLeft = 0;
    int m_labelRight = 0;  // left == right: the area's edges
};
