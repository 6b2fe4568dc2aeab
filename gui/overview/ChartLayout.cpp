/*
 * Computes the numbers the charts are drawn from: a value scale with round ticks, column and bar
 * widths, and the places of a pie's legend and labels. ValueScale keeps its state between calls,
 * and SetRange has to run before RowOf and LabelFormat reflect new data. The remaining functions
 * depend on their arguments alone; PlacePieLabels changes the rectangles it is given.
 */
#include "gui/overview/ChartLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool ValueScale::SetRange(double maximum) {
    double target = std::isfinite(maximum) && maximum >= kLeastMaximum ? maximum * 1.1 : 1.0;
    if (!std::isfinite(target)) {
        target = 1e300;  // a maximum near the double's limit
    }
    // Relative: a scale of small values follows them as one of large values does.
    if (std::fabs(target - scaledMax) < 0.000001 * std::max(target, scaledMax)) {
        return false;
    }
    scaledMax = target;
    // b: the power of ten that brings target into [1, 10]; each change adds a decimal.
    double b = 1.0;
    int places = 1;
    double c = target;
    for (;;) {
        if (c > 10.0) {
            b *= 10.0;
        } else if (c < 1.0) {
            b /= 10.0;
        } else {
            break;
        }
        ++places;
        c = target / b;
    }
    // c lies in 1 to 10, and rounding the step to 1, 2, 5 or 10 tenths of b gives about five to
    // ten ticks. A maximum of 45 has target 49.5, b 10 and c 4.95: step 5, 10 ticks, top 50, 2
    // decimals. A maximum of 0.002 has target 0.0022 and b 0.001: step 0.0005, 5 ticks, top
    // 0.0025, 4 decimals.
    const int k = int(std::ceil(c));
    const double multiplier = k <= 1 ? 1.0 : k == 2 ? 2.0 : k <= 5 ? 5.0 : 10.0;
    step = b * multiplier / 10.0;
    ticks = int(std::ceil(target / step) + 0.5);
    top = ticks * step;
    decimals = places;
    return true;
}

std::string ValueScale::LabelFormat() const {
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", std::clamp(decimals, 0, 20));
    return format;
}

int ValueScale::RowOf(double v, int y, int h) const {
    if (!std::isfinite(v) || top <= 0.0) {
        v = 0.0;
    }
    // With y 10, h 101 and top 50, value 0 gives row 110, 25 gives 60 and 50 gives 10. A value
    // above top lands above the area. The clamp comes before the cast, as a double outside int's
    // range cannot be converted.
    const double row = (double(y) + h - 1) - v * (h - 1) / top;
    return int(std::clamp(row, -1.0e6, 1.0e6));
}

int LegendColumns(int areaWidth, int textWidth) {
    const int column = textWidth + 29;
    // At least one column, even when the widest name does not fit. A width of 300 with names of 66
    // gives 285 / 95 = 3.
    return std::max(1, (areaWidth - 15) / column);
}

BarLayout ComputeBarLayout(int areaWidth, int n) {
    BarLayout layout;
    if (n <= 0 || areaWidth <= 0) {
        return layout;
    }
    // The width is shared as one gap plus a bar of 3 units and a gap of 1 for each dataset: 340
    // pixels for 4 bars make 17 units of 20.
    layout.unit = int(double(areaWidth) / (4 * n + 1) + 0.5);
    layout.barWidth = 3 * layout.unit;
    layout.left = layout.unit;
    if (layout.barWidth > 100) {
        // Half of what the capped bars give up moves to the left. For width 1000 and 2 bars the
        // unit is 111 and the bar 333, so left becomes 111 + 233 = 344; the bars cover 344 to 444
        // and 555 to 655, with 345 pixels free at the right.
        layout.left = layout.unit + (layout.barWidth - 100) * n / 2;
        layout.barWidth = 100;
    }
    return layout;
}

bool PieSliceLabelled(double degrees, int diameter) {
    // In a pie of 100 pixels a slice needs more than 7 degrees, in one of 200 more than 3.5.
    return degrees * diameter > 700.0;
}

double ShownValue(double v) {
    // A single NaN would otherwise spread through the total into all the shares.
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

PieLegend ChoosePieLegend(int width, int height, int nameWidth, int bottomHeight) {
    PieLegend legend;
    const int shown = std::clamp(nameWidth, 0, 200);
    // A right legend is its names, their 14-pixel squares and a 10-pixel gap.
    if (std::min(width - (shown + 24), height) >= kMinPieDiameter) {
        legend.textWidth = shown;
        return legend;
    }
    // The full name width counts here, not the one cut to 200, and the sum is what LegendColumns
    // needs for one column. Names of 120 in 200 x 150 leave only 56 pixels beside them, but with a
    // bottom legend of 30 the pie keeps 110, so it goes below. At width 150 the names do not fit
    // whole and are cut to 46 at the right.
    const bool namesWhole = nameWidth + 29 + 15 <= width;
    if (namesWhole && std::min(width, height - (bottomHeight + 10)) >= kMinPieDiameter) {
        legend.below = true;
        return legend;
    }
    legend.textWidth = std::clamp(width - kMinPieDiameter - 24, 0, shown);
    return legend;
}

namespace {

// Whether r keeps clear of the disc of radius around centre.
bool OffDisc(const wxRect& r, const wxPoint& centre, int radius) {
    // The distance from the centre to the nearest pixel of r along x, 0 when the centre lies
    // within its columns; dy is the same for the rows.
    const long dx = std::max({long(r.x) - centre.x, 0L, long(centre.x) - (r.x + r.width - 1)});
    const long dy = std::max({long(r.y) - centre.y, 0L, long(centre.y) - (r.y + r.height - 1)});
    return dx * dx + dy * dy > long(radius) * radius;
}

}  // namespace

void PlacePieLabels(std::vector<wxRect>& labels, const wxRect& region, const wxPoint& centre, int radius) {
    std::vector<size_t> kept;
    // A kept label with the room around it that keeps two texts from reading as one.
    const auto spaced = [&](size_t k) {
        wxRect r = labels[k];
        return r.Inflate(kPieLabelGap, 1);
    };
    const auto clearOfKept = [&](const wxRect& r) {
        for (size_t k : kept) {
            if (spaced(k).Intersects(r)) {
                return false;
            }
        }
        return true;
    };
    const auto fits = [&](const wxRect& r) { return region.Contains(r) && OffDisc(r, centre, radius) && clearOfKept(r); };
    for (size_t i = 0; i < labels.size(); ++i) {
        const wxRect r = labels[i];
        // Emptied first, so a label for which no try fits is dropped without further work.
        labels[i] = wxRect();
        if (r.IsEmpty()) {
            continue;
        }
        std::vector<wxRect> tries{r};
        // Only the first kept label that r overlaps decides the moves; the others can merely rule
        // a move out through fits.
        for (size_t k : kept) {
            const wxRect other = spaced(k);
            if (!other.Intersects(r)) {
                continue;
            }
            // Clear of it sideways or up or down, away from it: the shorter move first.
            const bool towardsRight = 2 * r.x + r.width >= 2 * other.x + other.width;
            const bool towardsBottom = 2 * r.y + r.height >= 2 * other.y + other.height;
            // The exact shift that ends the overlap: with other covering 20 to 59 and r starting
            // at 50, r moves 10 to start at 60. The gap is already part of other.
            const int sideways = towardsRight ? other.x + other.width - r.x : other.x - (r.x + r.width);
            const int vertical = towardsBottom ? other.y + other.height - r.y : other.y - (r.y + r.height);
            wxRect across = r;
            across.x += sideways;
            wxRect along = r;
            along.y += vertical;
            if (std::abs(sideways) <= std::abs(vertical)) {
                tries = {across, along};
            } else {
                tries = {along, across};
            }
            break;
        }
        for (const wxRect& at : tries) {
            if (fits(at)) {
                labels[i] = at;
                kept.push_back(i);
                break;
            }
        }
    }
}

int ChartMinimumHeight(int screenHeight) {
    constexpr int kFullHeight = 220;
    constexpr int kLeast = 140;
    // A screen 768 high gives 168; one of 600 would give 132 and is raised to 140.
    return std::clamp(screenHeight * kFullHeight / 1000, kLeast, kFullHeight);
}
