/*
 * Checks first the static arithmetic that turns width, pitch, value and range into segment counts
 * and colours, then the pixels that Render draws for a real control. The pixel positions in the
 * second test rest on the numbers proved in the first.
 */
#include <gtest/gtest.h>

#include "gui/kit/LedGaugeBar.h"
#include "tests/gui/kit/ColourPrinter.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

TEST(LedGaugeBar, SegmentArithmetic) {
    const struct {
        int width, pitch, value, range;
        // Both counts round up: 140 / 3 = 46.67 gives 47 segments, and half of 47 is 23.5, so 24
        // are lit. A value above the range is not clamped (twice the range gives 94); a zero range
        // lights none.
        int segments, lit;
    } cases[] = {
        {140, 3, 5000, 10000, 47, 24}, {140, 3, 10000, 10000, 47, 47}, {140, 3, 0, 10000, 47, 0},
        {140, 3, 1, 100, 47, 1},       {140, 3, 20000, 10000, 47, 94}, {1, 3, 50, 100, 1, 1},
        {3, 3, 100, 100, 1, 1},        {4, 3, 100, 100, 2, 2},         {140, 0, 50, 100, 0, 0},
        {140, 3, 50, 0, 47, 0},        {0, 3, 50, 100, 0, 0},
    };
    for (const auto& c : cases) {
        const int n = LedGaugeBar::SegmentCount(c.width, c.pitch);
        EXPECT_EQ(n, c.segments) << "width " << c.width << " pitch " << c.pitch;
        EXPECT_EQ(LedGaugeBar::LitCount(c.value, c.range, n), c.lit)
            << "value " << c.value << " of " << c.range << " on " << n;
    }
    // 140 pixels: 27 green, 14 yellow, 6 red.
    int green = 0;
    int yellow = 0;
    int red = 0;
    for (int i = 0; i < 47; ++i) {
        const wxColour c = LedGaugeBar::SegmentColour(i, 47, true);
        // Each comparison adds 0 or 1, so totals that sum to 47 leave no segment in another
        // colour.
        green += c == wxColour(0, 204, 0);
        yellow += c == wxColour(204, 204, 0);
        red += c == wxColour(204, 0, 0);
    }
    EXPECT_EQ(green, 27);
    EXPECT_EQ(yellow, 14);
    EXPECT_EQ(red, 6);
    // Dim colours are a quarter of the lit ones: 204 / 4 = 51.
    EXPECT_EQ(LedGaugeBar::SegmentColour(0, 47, false), wxColour(0, 51, 0));
    EXPECT_EQ(LedGaugeBar::SegmentColour(30, 47, false), wxColour(51, 51, 0));
    EXPECT_EQ(LedGaugeBar::SegmentColour(46, 47, false), wxColour(51, 0, 0));
    EXPECT_EQ(LedGaugeBar::SegmentColour(0, 1, true), wxColour(0, 204, 0)) << "a 1-pixel bar is green";
}

TEST(LedGaugeBar, PaintsLitAndDimSegmentsOnBlack) {
    guitest::TestFrame frame(wxSize(300, 80), "Status");
    auto* bar = new LedGaugeBar(frame.get(), wxID_ANY, wxPoint(10, 10));
    bar->SetSize(bar->GetBestSize());
    EXPECT_EQ(bar->GetSize(), wxSize(140, 12));
    bar->SetRange(10000);
    bar->SetValue(5000);
    const wxBitmap picture = guitest::PaintToBitmap(wxSize(140, 12), [&](wxDC& dc) { bar->Render(dc); });
    guitest::SaveBitmap(picture, "led-gauge-bar-half");
    // Segment i has its black gap at x = 3i and its colour at 3i + 1: index 23, the 24th and last
    // lit, is read at 70, index 46 at 139, the last column.
    EXPECT_EQ(guitest::PixelAt(picture, 0, 5), *wxBLACK) << "gap before the first segment";
    EXPECT_EQ(guitest::PixelAt(picture, 23 * 3 + 1, 5), wxColour(0, 204, 0)) << "last lit";
    EXPECT_EQ(guitest::PixelAt(picture, 24 * 3 + 1, 5), wxColour(0, 51, 0)) << "first dim";
    EXPECT_EQ(guitest::PixelAt(picture, 46 * 3 + 1, 5), wxColour(51, 0, 0)) << "last, red and dim";
    EXPECT_EQ(guitest::PixelAt(picture, 24 * 3, 5), *wxBLACK) << "gap";

    // A range of 0 is a caller's error: the bar stays black.
    bar->SetRange(0);
    const wxBitmap empty = guitest::PaintToBitmap(wxSize(140, 12), [&](wxDC& dc) { bar->Render(dc); }, *wxWHITE);
    // Column 1 belongs to the first segment, not to a gap, so black here means that not even a dim
    // segment was drawn.
    EXPECT_EQ(guitest::PixelAt(empty, 1, 5), *wxBLACK);
    // 9000 of 10000 lights 43 of 47 segments (42.3 rounded up), so the screenshot shows lit red
    // too.
    bar->SetRange(10000);
    bar->SetValue(9000);
    bar->Refresh(false);
    guitest::SaveScreenshot(frame.get(), "led-gauge-bar");
}

}  // namespace
