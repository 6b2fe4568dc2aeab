#include "gui/overview/ChartLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

bool ValueScale::SetRange(double maximum) {
    double target = std::isfinite(maximum) && maximum > 0.0 ? maximum * 1.1 : 0.0;
    if (!std::isfinite(target)) {
        target = 1e300;  // a maximum near the double's limit
    }
    if (std::fabs(target) < 0.000001) {
        target = 1.0;
    }
    if (std::fabs(target - scaledMax) < 0.000001) {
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
    const double row = (double(y) + h - 1) - v * (h - 1) / top;
    return int(std::clamp(row, -1.0e6, 1.0e6));
}

int LegendColumns(int areaWidth, int textWidth) {
    const int column = textWidth + 29;
    return std::max(1, (areaWidth - 15) / column);
}

BarLayout ComputeBarLayout(int areaWidth, int n) {
    BarLayout layout;
    if (n <= 0 || areaWidth <= 0) {
        return layout;
    }
    layout.unit = int(double(areaWidth) / (4 * n + 1) + 0.5);
    layout.barWidth = 3 * layout.unit;
    layout.left = layout.unit;
    if (layout.barWidth > 100) {
        layout.left = layout.unit + (layout.barWidth - 100) * n / 2;
        layout.barWidth = 100;
    }
    return layout;
}

bool PieSliceLabelled(double degrees, int diameter) {
    return degrees * diameter > 700.0;
}

double ShownValue(double v) {
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}
