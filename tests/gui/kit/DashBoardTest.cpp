/*
 * Checks the gauge's angle arithmetic through static calls that need no window, then three live
 * gauges on a frame. The second test paints each gauge into a bitmap and probes pixels at places
 * computed with NeedleAngle, so it relies on the angles the first test pins down. It ends by
 * following the middle gauge's redraw flag through value, label and size changes, which build on
 * each other and must stay in order.
 */
#include <gtest/gtest.h>
#include <wx/sizer.h>

#include <cmath>
#include <vector>

#include "gui/kit/DashBoard.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

TEST(DashBoardTest, NeedleAnglesClampAndLabelsSpread) {
    // Angles run counter-clockwise from the right, and the needle sweeps 250 degrees clockwise
    // from 215: 0.25 gives 215 - 62.5 = 152.5, and 0.9 gives -10, wrapped to 350.
    const struct {
        double fraction;
        double angle;
    } needles[] = {
        {0, 215}, {0.5, 90}, {1, 325}, {1.5, 325}, {-0.2, 215}, {NAN, 215}, {0.25, 152.5}, {0.9, 350},
        {INFINITY, 325}, {-INFINITY, 215},
    };
    for (const auto& c : needles) {
        EXPECT_DOUBLE_EQ(DashBoard::NeedleAngle(c.fraction), c.angle) << c.fraction;
    }
    // Seven labels 250 / 6 degrees apart, from the lower left over the top to the lower right.
    const std::vector<double> seven = DashBoard::LabelAngles(7);
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_DOUBLE_EQ(seven.front(), 215);
    EXPECT_DOUBLE_EQ(seven.back(), 325);
    for (size_t i = 1; i < seven.size(); ++i) {
        // Adding 360 keeps the difference positive where the angles wrap past 0: from about 6.67
        // to 325 the step is still 41.67.
        const double step = std::fmod(seven[i - 1] - seven[i] + 360.0, 360.0);
        EXPECT_NEAR(step, 250.0 / 6, 1e-9) << i;
    }
    EXPECT_EQ(DashBoard::LabelAngles(1), std::vector<double>{325});
    EXPECT_TRUE(DashBoard::LabelAngles(0).empty());
}

// Three gauges at 0, mid and full scale: the needle points where its value says,
// the value is clamped, a NaN reads 0, and the cached dial is redrawn only after a
// resize.
TEST(DashBoardTest, GaugesAtZeroMidAndFullScale) {
    guitest::TestFrame frame(wxSize(460, 200), "gauges");
    frame->SetBackgroundColour(wxColour(102, 102, 102));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const double values[] = {0.0, 0.5, 1.0};
    std::vector<DashBoard*> gauges;
    for (double value : values) {
        auto* gauge = new DashBoard(frame.get(), "packets/s", 66);
        gauge->SetBackgroundColour(wxColour(102, 102, 102));
        if (value == 0.5) {
            // Given before the first paint, since labels set on a painted dial do not show until a
            // resize.
            gauge->SetLabels({"0", "10", "100", "1K", "10K", "100K", "1M"});
        }
        gauge->SetValue(value, wxString::Format("%.0f%%", value * 100));
        sizer->Add(gauge, 0, wxALL, 5);
        gauges.push_back(gauge);
    }
    frame->SetSizer(sizer);
    frame->Layout();
    EXPECT_EQ(gauges[0]->GetBestSize(), wxSize(132, 132));
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "kit_dashboard_zero_mid_full");

    // The needle's dark red (150, 10, 10), its thin edges blended with what is under it.
    const auto isNeedle = [](const wxColour& c) { return c.Red() > 120 && c.Red() < 180 && c.Green() < 60 && c.Blue() < 60; };
    for (size_t i = 0; i < gauges.size(); ++i) {
        DashBoard* gauge = gauges[i];
        const wxSize size = gauge->GetClientSize();
        const wxBitmap picture = guitest::PaintToBitmap(size, [&](wxDC& dc) {
            // The dial goes first so that the needle lies on top of it.
            gauge->DrawDial(dc, wxRect(size));
            gauge->DrawNeedle(dc, wxRect(size));
        });
        const double a = DashBoard::NeedleAngle(values[i]) * M_PI / 180.0;
        const int r = int(0.4 * gauge->GetRadius());
        // Screen y grows downward, so the sine is subtracted: at 90 degrees the probe sits
        // straight above the centre.
        const wxPoint along(size.x / 2 + int(std::lround(std::cos(a) * r)), size.y / 2 - int(std::lround(std::sin(a) * r)));
        EXPECT_TRUE(isNeedle(guitest::PixelAt(picture, along.x, along.y))) << "value " << values[i];
        // The mirrored point through the centre must be free of needle colour, which catches a
        // needle pointing the opposite way.
        const wxPoint away(size.x / 2 - int(std::lround(std::cos(a) * r)), size.y / 2 + int(std::lround(std::sin(a) * r)));
        EXPECT_FALSE(isNeedle(guitest::PixelAt(picture, away.x, away.y))) << "value " << values[i];
    }
    EXPECT_FALSE(gauges[1]->NeedsDialRedraw()) << "painted";
    gauges[1]->SetValue(2.0, "full");
    EXPECT_EQ(gauges[1]->GetValue(), 1.0);
    gauges[1]->SetValue(NAN, "0");
    EXPECT_EQ(gauges[1]->GetValue(), 0.0);
    gauges[1]->SetLabels({"low", "high"});
    EXPECT_FALSE(gauges[1]->NeedsDialRedraw()) << "new labels wait for the next resize";
    // Differs from the 132 pixel best size, so this is a real resize.
    gauges[1]->SetSize(wxSize(150, 150));
    EXPECT_TRUE(gauges[1]->NeedsDialRedraw());
    guitest::Settle();
    EXPECT_FALSE(gauges[1]->NeedsDialRedraw());
}

}  // namespace
