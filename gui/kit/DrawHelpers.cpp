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

// A prefix length measured and the width measured there.
struct Measured {
    size_t length;
    int width;
};

// A length n at which text.Left(n) is wider than maxWidth, with that width; length
// text.length() + 1 when the whole text fits. The first measure is of the whole
// text when it has at most max(64, maxWidth) characters, so a text that fits is
// measured once (a longer one fits only with characters narrower than a pixel);
// a longer text is measured as prefixes of that length, doubled while they fit,
// so that nothing much longer than that or than what fits is measured.
Measured TooWidePrefix(wxDC& dc, const wxString& text, int maxWidth) {
    for (size_t n = std::max<size_t>(64, static_cast<size_t>(std::max(maxWidth, 0)));; n *= 2) {
        if (n >= text.length()) {
            const int width = dc.GetTextExtent(text).x;
            return {width <= maxWidth ? text.length() + 1 : text.length(), width};
        }
        const int width = dc.GetTextExtent(text.Left(n)).x;
        if (width > maxWidth) {
            return {n, width};
        }
    }
}

// The n whose cut, of n + added characters, reaches maxWidth were each character
// as wide as the too-wide prefix's on average; 0 when that says nothing.
size_t GuessCut(const Measured& tooWide, int maxWidth, size_t added) {
    if (tooWide.width <= 0 || maxWidth <= 0) {
        return 0;
    }
    const auto characters =
        static_cast<size_t>(static_cast<double>(tooWide.length) * maxWidth / tooWide.width);
    return characters > added ? characters - added : 0;
}

// The largest n below tooWide whose cut(n) is at most maxWidth wide, 0 when none
// is, taking a cut's width to grow with n: measured at guess first, then a
// doubling step further each time, toward the side where the answer lies, until a
// cut lies on the other side; then by halves. A good guess takes two or three
// measures, a bad one at most about twice a binary search's.
template <class Cut>
size_t LongestCutThatFits(wxDC& dc, size_t tooWide, size_t guess, int maxWidth, const Cut& cut) {
    const auto fitsAt = [&](size_t n) { return dc.GetTextExtent(cut(n)).x <= maxWidth; };
    size_t fits = 0;
    if (guess > fits && guess < tooWide) {
        const bool up = fitsAt(guess);
        (up ? fits : tooWide) = guess;
        for (size_t step = 1; tooWide - fits > 1; step *= 2) {
            const size_t n =
                up ? std::min(guess + step, tooWide - 1) : std::max(guess - std::min(step, guess), fits + 1);
            if (fitsAt(n) != up) {
                (up ? tooWide : fits) = n;
                break;
            }
            (up ? fits : tooWide) = n;
        }
    }
    while (tooWide - fits > 1) {
        const size_t n = fits + (tooWide - fits) / 2;
        if (fitsAt(n)) {
            fits = n;
        } else {
            tooWide = n;
        }
    }
    return fits;
}

}  // namespace

size_t FittingPrefixLength(wxDC& dc, const wxString& text, int maxWidth) {
    const Measured tooWide = TooWidePrefix(dc, text, maxWidth);
    if (tooWide.length > text.length()) {
        return text.length();
    }
    return LongestCutThatFits(dc, tooWide.length, GuessCut(tooWide, maxWidth, 0), maxWidth,
                              [&text](size_t n) { return text.Left(n); });
}

wxString EllipsizeText(wxDC& dc, const wxString& text, int maxWidth) {
    const Measured tooWide = TooWidePrefix(dc, text, maxWidth);
    if (tooWide.length > text.length()) {
        return text;
    }
    const auto cut = [&text](size_t n) { return text.Left(n) + "..."; };
    return cut(LongestCutThatFits(dc, tooWide.length, GuessCut(tooWide, maxWidth, 3), maxWidth, cut));
}

wxString EllipsizeMiddle(wxDC& dc, const wxString& text, int maxWidth) {
    const Measured tooWide = TooWidePrefix(dc, text, maxWidth);
    if (tooWide.length > text.length()) {
        return text;
    }
    // A third from the start, the rest from the end: a cut of 3 * tooWide
    // characters or more holds the start that is already too wide.
    const auto cut = [&text](size_t n) { return text.Left(n / 3) + "..." + text.Right(n - n / 3); };
    return cut(LongestCutThatFits(dc, std::min(text.length(), 3 * tooWide.length),
                                  GuessCut(tooWide, maxWidth, 3), maxWidth, cut));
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
