/*
 * Checks how TitleBar paints its gradient and title by reading pixels from screenshots. BarFixture
 * puts the bar at the top of a grey panel, at its own height or at a forced one, and the tests
 * then take a shot and sample it. FirstTextRow finds the text by colour, so the checks on vertical
 * placement need a text colour that stands apart from the gradient behind it.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "gui/kit/TitleBar.h"
#include "tests/gui/kit/ScreenshotPixels.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using kittest::Pixel;

bool NearTitleColour(const wxColour& a, const wxColour& b, int tolerance = 12) {
    return kittest::Near(a, b, tolerance);
}

// The rows that hold dark or white text pixels other than the gradient's.
int FirstTextRow(const wxImage& image, const wxColour& text) {
    // Returns the topmost matching row, or -1 if there is none. Only the left half is searched:
    // the default gradient ends on the right in the parent's 240 grey, just 15 per channel from
    // white, and could pass for white text there.
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 5; x < image.GetWidth() / 2; ++x) {
            if (NearTitleColour(Pixel(image, x, y), text, 40)) {
                return y;
            }
        }
    }
    return -1;
}

struct BarFixture {
    // The default of -1 leaves the bar its own height; only a positive value sets a minimum
    // height.
    explicit BarFixture(int height = -1) : frame(wxSize(300, 120)) {
        panel = new wxPanel(frame.get());
        panel->SetBackgroundColour(wxColour(240, 240, 240));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        bar = new TitleBar(panel, "Physical layer");
        if (height > 0) {
            bar->SetMinSize(wxSize(-1, height));
        }
        sizer->Add(bar, 0, wxEXPAND | wxBOTTOM, 5);
        panel->SetSizer(sizer);
        auto* frameSizer = new wxBoxSizer(wxVERTICAL);
        frameSizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(frameSizer);
        frame->Layout();
        guitest::Settle();
    }
    guitest::TestFrame frame;
    wxPanel* panel;
    TitleBar* bar;
};

TEST(TitleBar, GradientRunsFromBlueToTheParentWithWhiteText) {
    BarFixture f;
    EXPECT_EQ(f.bar->GetSize().y, 23);
    const wxImage image = kittest::Shot(f.bar, "titlebar");
    ASSERT_TRUE(image.IsOk());
    const int w = image.GetWidth();
    EXPECT_TRUE(NearTitleColour(Pixel(image, 0, 1), wxColour(28, 102, 255))) << Pixel(image, 0, 1).GetAsString();
    EXPECT_TRUE(NearTitleColour(Pixel(image, w - 1, 1), wxColour(240, 240, 240))) << Pixel(image, w - 1, 1).GetAsString();
    // White text, vertically centred, from x = 5.
    const int row = FirstTextRow(image, *wxWHITE);
    ASSERT_GT(row, 0);
    // 23 / 2 is 11 in integers, so the first text row must be between 1 and 10: centred text
    // begins in the upper half.
    EXPECT_LT(row, 23 / 2);
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < 5; ++x) {
            // 60 is looser than the 40 used to find the text, so faint edge pixels count too. The
            // blue start colour has red 28 against white's 255 and is not mistaken for text.
            EXPECT_FALSE(NearTitleColour(Pixel(image, x, y), *wxWHITE, 60)) << "text left of x = 5 at " << x << "," << y;
        }
    }
}

TEST(TitleBar, SettersTakeEffectAtTheNextPaint) {
    BarFixture f;
    f.bar->SetGradientColours(wxColour(193, 211, 226), wxColour(147, 179, 217));
    f.bar->SetGradientDirection(wxDOWN);
    f.bar->SetTextColour(wxColour(52, 67, 86));
    f.bar->SetTitle("Application");
    f.bar->Refresh();
    guitest::Settle();
    const wxImage image = kittest::Shot(f.bar, "titlebar-down");
    ASSERT_TRUE(image.IsOk());
    const int w = image.GetWidth();
    // The gradient now runs downwards, so the row decides the colour: row 0 has the start colour
    // and the last row the end colour. Column w - 2 is far from the text at the left.
    EXPECT_TRUE(NearTitleColour(Pixel(image, w - 2, 0), wxColour(193, 211, 226))) << "top: start colour";
    EXPECT_TRUE(NearTitleColour(Pixel(image, w - 2, image.GetHeight() - 1), wxColour(147, 179, 217))) << "bottom: end colour";
    // Also fails on -1, when no text is found. The text's red of 52 is 95 below the gradient's
    // lowest, 147, well beyond the tolerance of 40.
    EXPECT_GT(FirstTextRow(image, wxColour(52, 67, 86)), 0);
    EXPECT_EQ(f.bar->GetTitle(), "Application");
}

TEST(TitleBar, TextTallerThanTheBarStartsAtItsTop) {
    BarFixture f(8);
    f.bar->SetSize(f.bar->GetSize().x, 8);
    guitest::Settle();
    // The row check below means something only if the bar really is shorter than its text.
    ASSERT_EQ(f.bar->GetSize().y, 8);
    const wxImage image = kittest::Shot(f.bar, "titlebar-short");
    ASSERT_TRUE(image.IsOk());
    // Centred, the text would start above the bar and its capitals would be cut
    // at the top edge; drawn from the top edge, the space above them shows.
    const int row = FirstTextRow(image, *wxWHITE);
    EXPECT_GE(row, 2);
}

}  // namespace
