#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <cmath>
#include <set>
#include <vector>

#include "gui/kit/DrawHelpers.h"
#include "gui/kit/TabDrawing.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/TextLayouts.h"

namespace {

struct RectCase {
    const char* what;
    wxRect (*trim)(const wxRect&, int);
    int n;
    wxRect expected;
};

TEST(DrawHelpers, TrimsOneSideOfARectangle) {
    const wxRect r(10, 20, 100, 30);
    const RectCase cases[] = {
        {"left 3", RectTrimLeft, 3, wxRect(13, 20, 97, 30)},
        {"right 3", RectTrimRight, 3, wxRect(10, 20, 97, 30)},
        {"top 3", RectTrimTop, 3, wxRect(10, 23, 100, 27)},
        {"bottom 3", RectTrimBottom, 3, wxRect(10, 20, 100, 27)},
        {"left by more than the width", RectTrimLeft, 120, wxRect(130, 20, 0, 30)},
        {"right by more than the width", RectTrimRight, 120, wxRect(10, 20, 0, 30)},
        {"top by more than the height", RectTrimTop, 40, wxRect(10, 60, 100, 0)},
        {"bottom by more than the height", RectTrimBottom, 40, wxRect(10, 20, 100, 0)},
        {"top by a negative count grows", RectTrimTop, -5, wxRect(10, 15, 100, 35)},
    };
    for (const RectCase& c : cases) {
        EXPECT_EQ(c.trim(r, c.n), c.expected) << c.what;
    }
}

TEST(DrawHelpers, ScalesAndInvertsColours) {
    struct Case {
        wxColour in;
        double f;
        wxColour expected;
    } const cases[] = {
        {wxColour(200, 100, 51), 0.6, wxColour(120, 60, 30)},  // 30.6 truncates to 30
        {wxColour(255, 255, 255), 0.9, wxColour(229, 229, 229)},
        {wxColour(0, 0, 0), 0.9, wxColour(0, 0, 0)},
        {wxColour(200, 10, 128), 2.0, wxColour(144, 20, 0)},  // 400 & 0xFF, 256 & 0xFF
        {wxColour(10, 20, 30, 40), 1.0, wxColour(10, 20, 30, 255)},  // alpha always 255
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleColour(c.in, c.f), c.expected) << c.in.GetAsString(wxC2S_CSS_SYNTAX) << " x " << c.f;
    }
    EXPECT_EQ(InvertColour(wxColour(0, 128, 255)), wxColour(255, 127, 0));
    EXPECT_EQ(InvertColour(wxColour(0, 128, 255, 7)).Alpha(), 255);
}

TEST(DrawHelpers, PointsOnEllipsesAndArcEnds) {
    const double pi = 3.141592653589793;
    struct Case {
        const char* what;
        wxPoint got;
        wxPoint expected;
    } const cases[] = {
        {"circle r10 at 0", EllipsePoint(10, 10, 50, 50, 0), wxPoint(60, 50)},
        {"circle r10 at a quarter turn", EllipsePoint(10, 10, 50, 50, pi / 2), wxPoint(50, 40)},
        {"circle r10 at half a turn", EllipsePoint(10, 10, 50, 50, pi), wxPoint(40, 50)},
        // 0.5 is added before truncation: cos(pi/4) * 10 = 7.07 -> 57, 50 - 7.07 + 0.5 -> 43
        {"circle r10 at 45 degrees", EllipsePoint(10, 10, 50, 50, pi / 4), wxPoint(57, 43)},
        {"ellipse 20x10 at 3/4 turn", EllipsePoint(20, 10, 0, 0, 3 * pi / 2), wxPoint(0, 10)},
        // The box variant truncates without rounding: 10 * cos(pi/4) + 10 = 17.07 -> 17
        {"box 20x20 at 45 degrees", EllipsePointInBox(20, 20, 0, 0, pi / 4), wxPoint(17, 2)},
        {"box 21x11 at 0", EllipsePointInBox(21, 11, 5, 7, 0), wxPoint(26, 12)},  // 10.5 + 10.5 + 5; 7 + 5.5
        {"box 20x10 at a quarter turn", EllipsePointInBox(20, 10, 0, 0, pi / 2), wxPoint(10, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

TEST(DrawHelpers, ArcRunsCounterClockwiseFromStartToEnd) {
    // From (60, 50) to (50, 40) around (50, 50): the quarter above and right of the centre.
    const wxBitmap bitmap = guitest::PaintToBitmap(wxSize(100, 100), [](wxDC& dc) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        DrawArcDegrees(dc, 10, wxPoint(50, 50), 0, 90);
    });
    EXPECT_EQ(guitest::PixelAt(bitmap, 54, 46), *wxBLACK);  // inside the filled quarter
    EXPECT_EQ(guitest::PixelAt(bitmap, 46, 46), *wxWHITE);  // the quarter on the left stays empty
    EXPECT_EQ(guitest::PixelAt(bitmap, 54, 54), *wxWHITE);  // and the one below
}

class TextHelpers : public testing::Test {
protected:
    wxBitmap m_bitmap{200, 50};
    wxMemoryDC m_dc{m_bitmap};
    int Width(const wxString& s) { return m_dc.GetTextExtent(s).x; }
};

TEST_F(TextHelpers, EllipsizeKeepsTheLongestPrefixThatFits) {
    const wxString text = "Ethernet II, Src: 00:11:22:33:44:55";
    EXPECT_EQ(EllipsizeText(m_dc, text, Width(text)), text);
    EXPECT_EQ(EllipsizeText(m_dc, "", 0), "");
    const int width = Width("Ethernet II...");
    const wxString cut = EllipsizeText(m_dc, text, width);
    EXPECT_TRUE(cut.EndsWith("...")) << cut;
    EXPECT_LE(Width(cut), width);
    // One more character of the text would no longer fit.
    const wxString prefix = cut.Left(cut.length() - 3);
    EXPECT_GT(Width(text.Left(prefix.length() + 1) + "..."), width) << cut;
    // Nothing fits: "..." alone, even when it is wider than allowed.
    EXPECT_EQ(EllipsizeText(m_dc, text, 1), "...");
}

// Shortening a text of 100,000 characters measures a few prefixes little longer
// than what fits, and gives what the text's first 300 characters give: every
// text laid out is counted, and one measure a character would pass the budget.
TEST_F(TextHelpers, ShorteningALongTextMeasuresAFewShortPrefixes) {
    wxString text;
    for (int port = 10000; text.length() < 100000; ++port) {
        text << port << ",";
    }
    const wxString start = text.Left(300);
    const int width = Width("10000,10001,10002,1000");
    constexpr int kFew = 26;  // two searches over some thousand lengths, and the dots
    struct Case {
        const char* what;
        wxString (*shorten)(wxDC&, const wxString&, int);
    } const cases[] = {
        {"EllipsizeText", EllipsizeText},
        {"FittingPrefixLength",
         [](wxDC& dc, const wxString& s, int w) { return s.Left(FittingPrefixLength(dc, s, w)); }},
        {"TruncateTabText", TruncateTabText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString expected = c.shorten(m_dc, start, width);
        int measures = 0;
        wxString shown;
        {
            guitest::TextLayouts layouts(0, 100);
            shown = c.shorten(m_dc, text, width);
            measures = layouts.Count();
        }
        EXPECT_EQ(shown, expected);
        EXPECT_LT(shown.length(), 30u) << shown;
        EXPECT_LE(measures, kFew);
        guitest::TextLayouts longLayouts(1000, 100);
        c.shorten(m_dc, text, width);
        EXPECT_EQ(longLayouts.Count(), 0) << "a measure of 1,000 characters or more";
    }
    // The middle keeps the text's end, so its reference is the text itself.
    guitest::TextLayouts layouts(0, 100);
    const wxString middle = EllipsizeMiddle(m_dc, text, width);
    EXPECT_LE(layouts.Count(), kFew);
    EXPECT_LE(Width(middle), width) << middle;
    EXPECT_TRUE(middle.StartsWith("10000,")) << middle;
    EXPECT_TRUE(text.EndsWith(middle.Mid(middle.find("...") + 3))) << middle;
}

// A text that fits is measured once, whatever its length up to the width in
// pixels; one that does not is cut where one more character would not fit.
TEST_F(TextHelpers, ATextThatFitsIsMeasuredOnceAndOneThatDoesNotIsCutWhereItStopsFitting) {
    struct Shortener {
        const char* what;
        wxString (*shorten)(wxDC&, const wxString&, int);
    } const shorteners[] = {
        {"EllipsizeText", EllipsizeText},
        {"FittingPrefixLength",
         [](wxDC& dc, const wxString& s, int w) { return s.Left(FittingPrefixLength(dc, s, w)); }},
        {"EllipsizeMiddle", EllipsizeMiddle},
    };
    for (const size_t length : {65u, 100u, 300u, 1000u}) {
        wxString text;
        for (int port = 10000; text.length() < length; ++port) {
            text << port << ", ";
        }
        text.Truncate(length);
        SCOPED_TRACE(length);
        const int whole = Width(text);
        for (const Shortener& s : shorteners) {
            SCOPED_TRACE(s.what);
            guitest::TextLayouts layouts(0, 100);
            EXPECT_EQ(s.shorten(m_dc, text, whole), text);
            EXPECT_EQ(layouts.Count(), 1);
        }
        for (const int width : {Width("..."), 37, 150, 400, whole - 1}) {
            SCOPED_TRACE(width);
            const wxString cut = EllipsizeText(m_dc, text, width);
            ASSERT_TRUE(cut.EndsWith("...")) << cut;
            const size_t kept = cut.length() - 3;
            if (kept > 0) {
                EXPECT_LE(Width(cut), width) << cut;
            }
            EXPECT_GT(Width(text.Left(kept + 1) + "..."), width) << cut;
            const size_t fits = FittingPrefixLength(m_dc, text, width);
            EXPECT_LE(Width(text.Left(fits)), width);
            EXPECT_GT(Width(text.Left(fits + 1)), width);
        }
    }
}

// Names that share their start (one vendor's MAC addresses, hosts of one network)
// stay apart when shortened to the same width; each keeps its start and end.
TEST_F(TextHelpers, EllipsizeMiddleKeepsNamesOfOneStartApart) {
    const std::vector<std::vector<wxString>> groups = {
        {"VMware, Inc. 00:50:56:64:00:11", "VMware, Inc. 00:50:56:64:00:12", "VMware, Inc. 00:50:56:c0:00:08"},
        {"52:54:00:6a:21:01", "52:54:00:6a:21:02"},
        {"www.example-shop.test", "www.example-news.test"},
    };
    const int width = Width("VMware, In...");
    for (const std::vector<wxString>& names : groups) {
        std::set<wxString> shown;
        for (const wxString& name : names) {
            const wxString cut = EllipsizeMiddle(m_dc, name, width);
            EXPECT_LE(Width(cut), width) << cut;
            const size_t dots = cut.find("...");
            ASSERT_NE(dots, wxString::npos) << cut;
            EXPECT_TRUE(name.StartsWith(cut.Left(dots))) << cut;
            EXPECT_TRUE(name.EndsWith(cut.Mid(dots + 3))) << cut;
            EXPECT_GE(cut.length() - dots - 3, 2u) << "the end is kept: " << cut;
            shown.insert(cut);
        }
        EXPECT_EQ(shown.size(), names.size()) << names.front();
    }
    EXPECT_EQ(EllipsizeMiddle(m_dc, "10.0.0.1", Width("10.0.0.1")), "10.0.0.1");
    EXPECT_EQ(EllipsizeMiddle(m_dc, "10.0.0.1", 1), "...");
}

// Label colours stand out from the background they are drawn on: a colour that
// does is kept, one that does not is lightened on a dark background and darkened
// on a light one.
TEST(DrawHelpers, ReadableOnKeepsOrMendsTheContrast) {
    const auto luminance = [](const wxColour& c) { return 0.2126 * c.Red() + 0.7152 * c.Green() + 0.0722 * c.Blue(); };
    struct Case {
        wxColour text, background;
        bool kept;
    };
    const wxColour olive(0x80, 0x80, 0x40), charcoal(0x33, 0x33, 0x33);
    const Case cases[] = {
        {*wxWHITE, charcoal, true},
        {*wxBLACK, *wxWHITE, true},
        {olive, charcoal, false},
        {wxColour(0xC0, 0xC0, 0xC0), *wxWHITE, false},
        {charcoal, *wxBLACK, false},
    };
    for (const Case& c : cases) {
        const wxColour shown = ReadableOn(c.text, c.background);
        SCOPED_TRACE(c.text.GetAsString(wxC2S_HTML_SYNTAX) + " on " + c.background.GetAsString(wxC2S_HTML_SYNTAX));
        if (c.kept) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        EXPECT_NE(shown, c.text);
        const bool dark = luminance(c.background) < 128;
        EXPECT_EQ(luminance(shown) > luminance(c.text), dark) << shown.GetAsString(wxC2S_HTML_SYNTAX);
        EXPECT_GE(std::abs(luminance(shown) - luminance(c.background)), 100) << shown.GetAsString(wxC2S_HTML_SYNTAX);
    }
}

TEST_F(TextHelpers, DrawTextInRectPlacesByAlignment) {
    const wxRect r(10, 5, 150, 40);
    const wxSize e = m_dc.GetTextExtent("IPv4");
    struct Case {
        int flags;
        wxPoint at;
    } const cases[] = {
        {0, wxPoint(10, 5)},
        {wxALIGN_RIGHT, wxPoint(10 + 150 - e.x - 1, 5)},
        {wxALIGN_BOTTOM, wxPoint(10, 5 + 40 - e.y - 1)},
        {wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL, wxPoint(10 + (150 - e.x) / 2, 5 + (40 - e.y) / 2)},
        // Centring wins over right and bottom when both are given.
        {wxALIGN_CENTRE_HORIZONTAL | wxALIGN_RIGHT, wxPoint(10 + (150 - e.x) / 2, 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrawTextInRect(m_dc, "IPv4", r, c.flags), wxRect(c.at, e)) << "flags " << c.flags;
    }
    // A text wider than the rectangle is shortened to it.
    const wxRect drawn = DrawTextInRect(m_dc, wxString('W', 80), wxRect(0, 0, 60, 20), 0);
    EXPECT_LE(drawn.width, 60);
}

}  // namespace
