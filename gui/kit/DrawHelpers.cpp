#include "gui/kit/DrawHelpers.h"

#include <algorithm>
#include <cmath>

wxRect RectTrimLeft(const wxRect& r, int n) {
    return wxRect(r.x + n, r.y, std::max(r.width - n, 0), r.height);
}

wxRect RectTrimRight(const wxRect& r, int n) {
    return wxRect(r.x, r.y, std::max(r.width - n, 0), r.height);
}

wxRect RectTrimTop(const wxRect& r, int n) {
    return wxRect(r.x, r.y + n, r.width, std::max(r.height - n, 0));
}

wxRect RectTrimBottom(const wxRect& r, int n) {
    return wxRect(r.x, r.y, r.width, std::max(r.height - n, 0));
}

static unsigned char ScaleChannel(unsigned char channel, double f) {
    // Truncation, then the low 8 bits: a factor above 1 wraps as the callers expect.
    return static_cast<unsigned char>(static_cast<long long>(channel * f) & 0xFF);
}

wxColour ScaleColour(const wxColour& c, double f) {
    return wxColour(ScaleChannel(c.Red(), f), ScaleChannel(c.Green(), f), ScaleChannel(c.Blue(), f), 255);
}

wxColour InvertColour(const wxColour& c) {
    return wxColour(255 - c.Red(), 255 - c.Green(), 255 - c.Blue(), 255);
}

namespace {

double DrawLuminance(const wxColour& c) {
    const auto linear = [](unsigned char channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.Red()) + 0.7152 * linear(c.Green()) + 0.0722 * linear(c.Blue());
}

double DrawContrast(const wxColour& a, const wxColour& b) {
    const double la = DrawLuminance(a);
    const double lb = DrawLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

wxColour ReadableOn(const wxColour& text, const wxColour& background) {
    constexpr double kReadable = 4.5;
    const wxColour toward = DrawLuminance(background) < 0.18 ? *wxWHITE : *wxBLACK;
    wxColour mixed(text.Red(), text.Green(), text.Blue());
    for (int step = 1; step <= 10 && DrawContrast(mixed, background) < kReadable; ++step) {
        const auto mix = [step](unsigned char from, unsigned char to) {
            return static_cast<unsigned char>(from + (to - from) * step / 10);
        };
        mixed = wxColour(mix(text.Red(), toward.Red()), mix(text.Green(), toward.Green()),
                         mix(text.Blue(), toward.Blue()));
    }
    return mixed;
}

namespace {

// A length n at which text.Left(n) is wider than maxWidth, found among doubling
// lengths from a label's 64 characters, so that nothing much longer than what
// fits is measured; text.length() + 1 when the whole text fits. A text of up to 64
// characters takes one measure; a longer one about log2 of what fits.
size_t TooWidePrefix(wxDC& dc, const wxString& text, int maxWidth) {
    size_t n = 64;
    while (n < text.length() && dc.GetTextExtent(text.Left(n)).x <= maxWidth) {
        n *= 2;
    }
    if (n < text.length()) {
        return n;
    }
    return dc.GetTextExtent(text).x <= maxWidth ? text.length() + 1 : text.length();
}

// The largest n below tooWide whose cut(n) is at most maxWidth wide, 0 when none
// is: a binary search, taking a cut's width to grow with n.
template <class Cut>
size_t LongestCutThatFits(wxDC& dc, size_t tooWide, int maxWidth, const Cut& cut) {
    size_t fits = 0;
    while (tooWide - fits > 1) {
        const size_t n = fits + (tooWide - fits) / 2;
        if (dc.GetTextExtent(cut(n)).x <= maxWidth) {
            fits = n;
        } else {
            tooWide = n;
        }
    }
    return fits;
}

}  // namespace

size_t FittingPrefixLength(wxDC& dc, const wxString& text, int maxWidth) {
    const size_t tooWide = TooWidePrefix(dc, text, maxWidth);
    if (tooWide > text.length()) {
        return text.length();
    }
    return LongestCutThatFits(dc, tooWide, maxWidth, [&text](size_t n) { return text.Left(n); });
}

wxString EllipsizeText(wxDC& dc, const wxString& text, int maxWidth) {
    const size_t tooWide = TooWidePrefix(dc, text, maxWidth);
    if (tooWide > text.length()) {
        return text;
    }
    const auto cut = [&text](size_t n) { return text.Left(n) + "..."; };
    return cut(LongestCutThatFits(dc, tooWide, maxWidth, cut));
}

wxString EllipsizeMiddle(wxDC& dc, const wxString& text, int maxWidth) {
    const size_t tooWide = TooWidePrefix(dc, text, maxWidth);
    if (tooWide > text.length()) {
        return text;
    }
    // A third from the start, the rest from the end: a cut of 3 * tooWide
    // characters or more holds the start that is already too wide.
    const auto cut = [&text](size_t n) { return text.Left(n / 3) + "..." + text.Right(n - n / 3); };
    return cut(LongestCutThatFits(dc, std::min(text.length(), 3 * tooWide), maxWidth, cut));
}

wxRect DrawTextInRect(wxDC& dc, const wxString& text, const wxRect& r, int flags) {
    const wxString shown = EllipsizeText(dc, text, r.width);
    const wxSize extent = dc.GetTextExtent(shown);
    int x = r.x;
    if (flags & wxALIGN_CENTRE_HORIZONTAL) {
        x = r.x + (r.width - extent.x) / 2;
    } else if (flags & wxALIGN_RIGHT) {
        x = r.x + r.width - extent.x - 1;
    }
    int y = r.y;
    if (flags & wxALIGN_CENTRE_VERTICAL) {
        y = r.y + (r.height - extent.y) / 2;
    } else if (flags & wxALIGN_BOTTOM) {
        y = r.y + r.height - extent.y - 1;
    }
    dc.DrawText(shown, x, y);
    return wxRect(x, y, extent.x, extent.y);
}

wxPoint EllipsePointInBox(int width, int height, int left, int top, double angle) {
    const double x = std::cos(angle) * width / 2.0 + (width / 2.0 + left);
    const double y = (top + height / 2.0) - std::sin(angle) * height / 2.0;
    return wxPoint(static_cast<int>(x), static_cast<int>(y));
}

wxPoint EllipsePoint(int rx, int ry, int cx, int cy, double angle) {
    return wxPoint(static_cast<int>(std::cos(angle) * rx + cx + 0.5),
                   static_cast<int>(cy - std::sin(angle) * ry + 0.5));
}

void DrawArcDegrees(wxDC& dc, int radius, const wxPoint& centre, double startDegrees, double endDegrees) {
    const double start = startDegrees * 3.141592653589793 / 180;
    const double end = endDegrees * 3.141592653589793 / 180;
    const wxPoint p1(static_cast<int>(std::cos(start) * radius + centre.x + 0.5),
                     static_cast<int>(centre.y - std::sin(start) * radius + 0.5));
    const wxPoint p2(static_cast<int>(std::cos(end) * radius + centre.x + 0.5),
                     static_cast<int>(centre.y - std::sin(end) * radius + 0.5));
    dc.DrawArc(p1, p2, centre);
}
