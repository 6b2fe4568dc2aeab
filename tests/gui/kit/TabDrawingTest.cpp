/*
 * Checks the colour, gradient and text helpers used to draw tabs, with no notebook involved.
 * Expected colours are fixed numbers that pin down the rounding, read back from bitmaps painted
 * off screen. Expected texts depend on the desktop font, so their limits are measured on the same
 * device context that is handed to the helper.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "gui/kit/TabDrawing.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

TEST(TabDrawing, LightenColourMovesEachChannelTowardWhite) {
    struct Case {
        wxColour in;
        int percent;
        wxColour expected;
    } const cases[] = {
        {wxColour(0, 100, 255), 40, wxColour(102, 162, 255)},  // 155 * 40 / 100 = 62
        {wxColour(160, 160, 160), 30, wxColour(188, 188, 188)},  // 95 * 30 / 100 = 28.5 -> 28
        {wxColour(10, 20, 30), 0, wxColour(10, 20, 30)},
        {wxColour(10, 20, 30), 100, wxColour(255, 255, 255)},
    };
    for (const Case& c : cases) {
        // A channel c becomes c + (255 - c) * percent / 100 in whole numbers, the fraction
        // dropped. So 0 percent leaves the colour alone, and a channel already at 255 stays there.
        EXPECT_EQ(LightenColour(c.in, c.percent), c.expected) << c.in.GetAsString(wxC2S_CSS_SYNTAX) << " " << c.percent;
    }
    // The alpha of the input is not carried over: 7 goes in, and an opaque colour comes out.
    EXPECT_EQ(LightenColour(wxColour(1, 2, 3, 7), 10).Alpha(), 255);
}

TEST(TabDrawing, LinearGradientStepsLineByLine) {
    // Seven lines from white to black: line i is 255 + (-255 * 100 * i / 6) / 100,
    // each division toward zero (line 1: -4250 / 100 = -42, so 213, not 212).
    const int expected[] = {255, 213, 170, 128, 85, 43, 0};
    // Pen and brush get colours that the gradient from white to black does not contain, so one
    // left behind by the drawing would show in the comparison.
    const wxPen pen(wxColour(1, 2, 3));
    const wxBrush brush(wxColour(4, 5, 6));
    for (bool vertical : {true, false}) {
        // Both rectangles have seven lines along the gradient, each five pixels long, so one table
        // of expected values serves both directions.
        const wxRect rect = vertical ? wxRect(2, 3, 5, 7) : wxRect(2, 3, 7, 5);
        const wxBitmap bitmap = guitest::PaintToBitmap(wxSize(12, 12), [&](wxDC& dc) {
            dc.SetPen(pen);
            dc.SetBrush(brush);
            DrawLinearGradient(dc, rect, *wxWHITE, *wxBLACK, vertical);
            EXPECT_EQ(dc.GetPen().GetColour(), pen.GetColour()) << "the pen is given back";
            EXPECT_EQ(dc.GetBrush().GetColour(), brush.GetColour());
        }, wxColour(0, 0, 255));
        for (int i = 0; i < 7; ++i) {
            // Along the line (its very first pixel is blended with what lies under
            // the line's start by the toolkit's line drawing).
            const wxPoint second = vertical ? wxPoint(3, 3 + i) : wxPoint(2 + i, 4);
            // The far end of the line: the rectangle covers columns 2 to 6 when vertical and rows
            // 3 to 7 when horizontal.
            const wxPoint last = vertical ? wxPoint(6, 3 + i) : wxPoint(2 + i, 7);
            const wxColour want(expected[i], expected[i], expected[i]);
            for (const wxPoint& p : {second, last}) {
                EXPECT_EQ(guitest::PixelAt(bitmap, p.x, p.y).GetAsString(wxC2S_CSS_SYNTAX),
                          want.GetAsString(wxC2S_CSS_SYNTAX))
                    << "line " << i << (vertical ? " vertical" : " horizontal");
            }
        }
        // Nothing outside the rectangle.
        EXPECT_EQ(guitest::PixelAt(bitmap, 1, 3), wxColour(0, 0, 255));
        // Just past the seventh line: row 10 after rows 3 to 9, or column 9 after columns 2 to 8.
        EXPECT_EQ(guitest::PixelAt(bitmap, vertical ? 2 : 9, vertical ? 10 : 3), wxColour(0, 0, 255));
    }
    // One line is no gradient: nothing is drawn.
    const wxBitmap one = guitest::PaintToBitmap(wxSize(8, 8), [](wxDC& dc) {
        // The step divides by the number of lines less one, which would be zero here. Black on a
        // white bitmap would show if the line were drawn all the same.
        DrawLinearGradient(dc, wxRect(0, 2, 8, 1), *wxBLACK, *wxBLACK, true);
    });
    EXPECT_EQ(guitest::PixelAt(one, 3, 2), *wxWHITE);
}

TEST(TabDrawing, TruncateTabTextKeepsLeadingCharactersWithTwoDots) {
    wxBitmap bitmap(10, 10);
    // Text can be measured here once a bitmap is selected, and the font has to be set before the
    // widths below are taken.
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxString text = "Ethernet statistics";
    const int full = dc.GetTextExtent(text).x;
    const int dots = dc.GetTextExtent("..").x;
    // The longest prefix narrower than room - width(".."), measured here.
    auto prefixFor = [&](int room) {
        // Tries prefixes from the longest down. The 4 is the slack the helper grants: at room =
        // full - 5 the prefix has to be narrower than full - 1 - dots.
        for (size_t n = text.length(); n > 0; --n) {
            if (dc.GetTextExtent(text.Left(n)).x < room + 4 - dots) {
                return text.Left(n) + "..";
            }
        }
        return wxString("..");
    };
    // The limits lie one pixel apart on purpose. The whole text may be as wide as room + 4, while
    // the dots must be narrower than that: with dots 8 wide, a room of 5 shows them (8 < 9) and a
    // room of 4 shows nothing (8 < 8 fails).
    struct Case {
        const char* what;
        int room;
        wxString expected;
    } const cases[] = {
        {"room to spare", full + 10, text},
        {"exactly the width", full, text},
        {"4 pixels too wide is drawn whole", full - 4, text},
        {"5 pixels too wide is cut", full - 5, prefixFor(full - 5)},
        {"half the width", full / 2, prefixFor(full / 2)},
        {"room for the dots alone", dots - 3, ".."},
        {"not even the dots", dots - 4, ""},
        {"negative room", -20, ""},
    };
    for (const Case& c : cases) {
        const wxString got = TruncateTabText(dc, text, c.room);
        EXPECT_EQ(got, c.expected) << c.what;
        // For a shortened text these two checks hold without prefixFor, so a slip in that helper
        // cannot hide a wrong cut.
        if (got != text && !got.empty()) {
            EXPECT_TRUE(got.EndsWith("..")) << c.what;
            EXPECT_TRUE(text.StartsWith(got.Left(got.length() - 2))) << c.what;
        }
    }
    // An empty text stays empty and gets no dots, even without room.
    EXPECT_EQ(TruncateTabText(dc, "", 0), "");
}

}  // namespace
