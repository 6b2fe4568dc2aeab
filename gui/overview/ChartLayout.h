#pragma once

// The arithmetic of the charts, free of windows and device contexts so it can be
// checked on its own: the value axis's scale, legend columns, bar widths, where
// the pie's legend goes and where its labels stand. Pixels are ints; values
// doubles. Pure functions and small value types; any thread.

#include <wx/gdicmn.h>

#include <string>
#include <vector>

// The least height of a chart component for a screen of that height: 220 pixels
// from a screen of 1000 up, less on a smaller one, so that an overview of a
// summary row and two chart rows fits a maximised main window there.
int ChartMinimumHeight(int screenHeight);

// The y axis's scale: ticks of step from 0 to top (= ticks × step), recomputed
// only when the maximum it was made for moves.
struct ValueScale {
    // Below this a maximum scales as 0 does: far below the least figure a chart
    // holds above 0 (a second's utilisation of one frame on the fastest link,
    // about 7e-8 %), and far above the double's least value, where the scale's
    // powers of ten would run out.
    static constexpr double kLeastMaximum = 1e-12;

    double scaledMax = 0.0;  // the maximum × 1.1 the scale was last made for
    double step = 0.1;
    double top = 1.0;
    int ticks = 10;
    int decimals = 0;  // of fractional labels; 0 until the first SetRange

    // Rescales for maximum × 1.1 (for 1 when the maximum is below kLeastMaximum,
    // NaN or infinite) unless that target is within a millionth of the last.
    // True when it rescaled.
    bool SetRange(double maximum);
    // The printf format of fractional labels ("%.3f" for 3 decimals).
    std::string LabelFormat() const;
    // Row of value v in a plotting area of top y and height h: 0 at the bottom row,
    // top at the top row; clamped to a drawable range.
    int RowOf(double v, int y, int h) const;
};

// Columns of a bottom legend of width areaWidth whose widest name is textWidth.
int LegendColumns(int areaWidth, int textWidth);

// The bars of n datasets in an area of width areaWidth: unit gap, bar width and
// the first bar's offset from the area's left. Bars are at most 100 pixels wide
// and centred as a group when that caps them.
struct BarLayout {
    int unit = 0;
    int barWidth = 0;
    int left = 0;
};
BarLayout ComputeBarLayout(int areaWidth, int n);

// Whether a pie slice of degrees in a pie of diameter pixels carries its label.
bool PieSliceLabelled(double degrees, int diameter);

// The smallest pie worth drawing beside (or over) its legend, in pixels; a pie
// keeps room for its outside labels only when it is still this large with it.
constexpr int kMinPieDiameter = 80;

// Where a pie asked for a legend at its right puts it in an area of width ×
// height (under the title): at the right, with names whole (up to 200 pixels),
// when a pie of kMinPieDiameter still fits beside it; else below the pie when
// the names fit whole in its columns and the pie keeps kMinPieDiameter above it;
// else at the right with the names shortened so the pie keeps that room.
struct PieLegend {
    bool below = false;
    int textWidth = 0;  // of a right legend's names
};
// nameWidth: the widest name; bottomHeight: the height of the legend below.
PieLegend ChoosePieLegend(int width, int height, int nameWidth, int bottomHeight);

// The pie's percentage labels, each given as a rectangle in drawing order,
// centred where it belongs. A label that overlaps one kept before it moves clear
// of it, away from it, sideways or up or down: the shorter move, or the other one
// when that leaves region or meets the pie (centre, radius) or another kept
// label. A label that finds no place is dropped: its rectangle becomes empty.
// Kept labels never overlap and stand kPieLabelGap pixels apart side by side
// (one pixel above each other).
constexpr int kPieLabelGap = 4;
void PlacePieLabels(std::vector<wxRect>& labels, const wxRect& region, const wxPoint& centre, int radius);

// v when it is finite and above 0, else 0: how the bar and pie charts read a value.
double ShownValue(double v);
