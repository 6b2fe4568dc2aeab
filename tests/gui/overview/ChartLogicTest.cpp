// The charts' arithmetic without windows: the sample ring, range searches, the
// palette, the value axis, legend columns, bars, the pie's labels, the time axis
// and the curve's column merge.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "gui/overview/ChartLayout.h"
#include "gui/overview/Plot.h"
#include "gui/overview/PlotModel.h"
#include "gui/overview/TimeAxis.h"
#include "gui/overview/TrendPlot.h"

namespace {

std::vector<double> Times(TinyDataset& dataset) {
    std::vector<double> times;
    for (unsigned i = 0; i < dataset.GetPointCount(); ++i) {
        double x = 0;
        double y = 0;
        dataset.GetPoint(i, x, y);
        times.push_back(x);
    }
    return times;
}

}  // namespace

TEST(TinyDatasetTest, RingKeepsTheLast300AndItsPeak) {
    TinyDataset dataset;
    int first = -1;
    int end = -1;
    EXPECT_FALSE(dataset.FindRange(0, 1000, first, end)) << "a new dataset has no points";
    EXPECT_EQ(dataset.GetName(true), "f");
    EXPECT_EQ(dataset.GetName(false), "s");
    EXPECT_EQ(dataset.GetColour(), wxColour(0, 0, 255));

    for (unsigned t = 1; t <= 301; ++t) {
        dataset.AddSample(t == 5 ? 1000.0 : (t == 7 ? NAN : 1.0), t);
    }
    ASSERT_EQ(dataset.GetPointCount(), 300u);
    const std::vector<double> times = Times(dataset);
    EXPECT_EQ(times.front(), 2.0);
    EXPECT_EQ(times.back(), 301.0);
    EXPECT_EQ(dataset.GetMinX(), 2.0);
    EXPECT_EQ(dataset.GetMaxX(), 301.0);
    EXPECT_EQ(dataset.GetMaxY(), 1000.0) << "the peak at 5 is still in the ring";
    for (unsigned t = 302; t <= 305; ++t) {
        dataset.AddSample(2.0, t);
    }
    EXPECT_EQ(dataset.GetMaxY(), 2.0) << "the peak left with its sample; NaN never counts";
    // The live edge: a window ending at the newest sample reaches it.
    ASSERT_TRUE(dataset.FindRange(295, 305, first, end));
    EXPECT_EQ(end, int(dataset.GetPointCount()));
    dataset.Clear();
    EXPECT_EQ(dataset.GetPointCount(), 0u);
    EXPECT_EQ(dataset.GetMaxY(), 0.0);
    EXPECT_EQ(dataset.GetMaxX(), 0.0);
}

TEST(FindTimeRangeTest, WindowsOverSortedTimes) {
    const std::vector<uint32_t> times{10, 20, 30, 40};
    auto at = [&](uint32_t i) { return times[i]; };
    struct Case {
        double x0, x1;
        bool found;
        int first, end;
    } cases[] = {
        {20, 30, true, 0, 4},   // the sample before 20, one past the one after 30
        {45, 50, false, 0, 0},  // nothing at or after 45
        {0, 5, true, 0, 1},
        {35, 40, true, 2, 4},   // the newest sample is drawn (the live edge)
        {40, 40, true, 2, 4},
        {10.9, 29.9, true, 0, 3},  // whole seconds: [10, 29], the sample at 30 closes it
        {-1e300, 1e300, true, 0, 4},             // clamped before any conversion
        {NAN, std::numeric_limits<double>::infinity(), true, 0, 4},
    };
    for (const Case& c : cases) {
        int first = -1;
        int end = -1;
        EXPECT_EQ(FindTimeRange(4, c.x0, c.x1, at, first, end), c.found) << c.x0 << ".." << c.x1;
        if (c.found) {
            EXPECT_EQ(first, c.first) << c.x0 << ".." << c.x1;
            EXPECT_EQ(end, c.end) << c.x0 << ".." << c.x1;
        }
    }
    int first = 0;
    int end = 0;
    EXPECT_FALSE(FindTimeRange(0, 0, 100, at, first, end));
}

TEST(PaletteTest, EntriesInTurnWrappingAt34) {
    unsigned position = 0;
    EXPECT_EQ(NextPaletteColour(position), wxColour(85, 85, 255));
    EXPECT_EQ(NextPaletteColour(position), wxColour(255, 85, 85));
    EXPECT_EQ(position, 2u);
    position = 33;
    EXPECT_EQ(NextPaletteColour(position), wxColour(128, 255, 255));
    EXPECT_EQ(NextPaletteColour(position), wxColour(85, 85, 255)) << "the 35th starts again at entry 0";
    position = 21;
    EXPECT_EQ(NextPaletteColour(position), wxColour(192, 192, 192));
    EXPECT_EQ(NextPaletteColour(position).Alpha(), 255);
}

TEST(ValueScaleTest, ScaleForTheMaximum) {
    struct Case {
        double maximum;
        double step;
        int ticks;
        double top;
        const char* format;
    } cases[] = {
        {0, 0.1, 10, 1.0, "%.1f"},
        {100, 20, 6, 120, "%.3f"},  // target 110: b = 100, c = 1.1
        {1, 0.2, 6, 1.2, "%.1f"},
        {4, 0.5, 9, 4.5, "%.1f"},  // target 4.4: k = 5
        {7, 1, 8, 8, "%.1f"},      // target 7.7: k = 8 -> 10
        {0.05, 0.01, 6, 0.06, "%.3f"},
        {123456, 20000, 7, 140000, "%.6f"},
        {NAN, 0.1, 10, 1.0, "%.1f"},  // skipped as 0
        {-5, 0.1, 10, 1.0, "%.1f"},
        // A second's utilisation of one frame on a 100 Gbit/s link (%): scaled to
        // it, so it stands above 0.
        {7.04e-8, 1e-8, 8, 8e-8, "%.9f"},
        {1e-13, 0.1, 10, 1.0, "%.1f"},  // below the least maximum: as 0
        {5e-324, 0.1, 10, 1.0, "%.1f"},
    };
    for (const Case& c : cases) {
        ValueScale scale;
        EXPECT_TRUE(scale.SetRange(c.maximum)) << c.maximum;
        EXPECT_NEAR(scale.step, c.step, 1e-9) << c.maximum;
        EXPECT_EQ(scale.ticks, c.ticks) << c.maximum;
        EXPECT_NEAR(scale.top, c.top, 1e-9) << c.maximum;
        EXPECT_EQ(scale.LabelFormat(), c.format) << c.maximum;
    }
    ValueScale scale;
    scale.SetRange(100);
    EXPECT_FALSE(scale.SetRange(100)) << "the same maximum does not rescale";
    EXPECT_FALSE(scale.SetRange(100 + 1e-7));
    EXPECT_TRUE(scale.SetRange(101));
    // Small maxima move the scale as large ones do: a step of a millionth of a
    // percent is five times the one before it.
    ValueScale small;
    small.SetRange(7e-8);
    EXPECT_FALSE(small.SetRange(7e-8 + 1e-20));
    EXPECT_TRUE(small.SetRange(3.5e-7));
    EXPECT_NEAR(small.top, 4e-7, 1e-20);
    EXPECT_LT(small.RowOf(7e-8, 0, 101), small.RowOf(0, 0, 101));
    ValueScale huge;
    huge.SetRange(std::numeric_limits<double>::max());
    EXPECT_TRUE(std::isfinite(huge.top));
    // Rows: 0 on the bottom row, top on the top row, NaN as 0, far values clamped.
    scale.SetRange(100);
    EXPECT_EQ(scale.RowOf(0, 10, 101), 110);
    EXPECT_EQ(scale.RowOf(120, 10, 101), 10);
    EXPECT_EQ(scale.RowOf(60, 10, 101), 60);
    EXPECT_EQ(scale.RowOf(NAN, 10, 101), 110);
    EXPECT_EQ(scale.RowOf(1e300, 10, 101), -1000000);
}

// An empty graph 100 pixels high used to write its eleven labels 9 pixels apart,
// a smear of digits.
TEST(ValueAxisTest, LabelsStayTheirHeightApart) {
    struct Case {
        int pitch;
        int labelHeight;
        int every;
    } cases[] = {
        {30, 17, 1}, {17, 17, 1}, {16, 17, 2}, {9, 17, 2}, {8, 17, 5}, {4, 17, 5}, {3, 17, 10}, {0, 17, 10},
        {-5, 17, 10},
    };
    for (const Case& c : cases) {
        const int every = LabelEvery(c.pitch, c.labelHeight);
        EXPECT_EQ(every, c.every) << c.pitch;
        if (c.pitch > 1) {
            EXPECT_TRUE(every == 10 || every * c.pitch >= c.labelHeight) << c.pitch;
        }
    }
}

TEST(ChartLayoutTest, LegendColumnsBarsAndPieLabels) {
    // (300 - 15) / (50 + 29) = 3 columns; at least one however narrow.
    EXPECT_EQ(LegendColumns(300, 50), 3);
    EXPECT_EQ(LegendColumns(40, 50), 1);
    EXPECT_EQ(LegendColumns(1000, 0), 33);

    struct BarCase {
        int width, n;
        int unit, barWidth, left;
    } bars[] = {
        {130, 3, 10, 30, 10},     // u = 130 / 13
        {800, 3, 62, 100, 191},  // 3u = 186 > 100: capped and centred: 62 + 86 * 3 / 2
        {26, 5, 1, 3, 1},
        {5, 3, 0, 0, 0},          // too narrow for bars
        {300, 0, 0, 0, 0},
    };
    for (const BarCase& c : bars) {
        const BarLayout layout = ComputeBarLayout(c.width, c.n);
        EXPECT_EQ(layout.unit, c.unit) << c.width << "/" << c.n;
        EXPECT_EQ(layout.barWidth, c.barWidth) << c.width << "/" << c.n;
        EXPECT_EQ(layout.left, c.left) << c.width << "/" << c.n;
    }
    // The group of capped bars is centred: as much room left of it as right.
    const BarLayout capped = ComputeBarLayout(800, 3);
    const int right = 800 - (capped.left + 3 * capped.barWidth + 2 * capped.unit);
    EXPECT_NEAR(capped.left, right, capped.unit / 4);

    EXPECT_FALSE(PieSliceLabelled(7, 100)) << "700 is not enough";
    EXPECT_TRUE(PieSliceLabelled(7.01, 100));
    EXPECT_TRUE(PieSliceLabelled(360, 10));
    EXPECT_EQ(ShownValue(NAN), 0.0);
    EXPECT_EQ(ShownValue(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(ShownValue(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(ShownValue(2.5), 2.5);
}

TEST(TimeAxisTest, StepPhaseAndLabels) {
    TimeAxis axis;
    struct StepCase {
        uint32_t span, step;
    } steps[] = {{300, 20}, {150, 10}, {1500, 100}, {75, 10}, {14, 1}, {0, 1}, {1, 1}};
    for (const StepCase& c : steps) {
        axis.Update(0, 1000, c.span, wxRect(0, 0, 401, 100));
        EXPECT_EQ(axis.GetStep(), c.step) << c.span;
        axis.Layout(50);  // never divides by zero
    }

    // 300 s on a 401-pixel axis with 50-pixel labels: ticks every 20 s, labels every 60 s.
    axis.Reset();
    axis.Update(1000, 1307, 300, wxRect(0, 0, 401, 100));
    EXPECT_EQ(axis.GetStart(), 1007u);
    std::vector<TimeAxis::Tick> ticks = axis.Layout(50);
    EXPECT_EQ(axis.GetLabelStep(), 60u);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().time, 1007u) << "the first tick is placed at the window's start";
    EXPECT_EQ(ticks.front().x, 400 - (1307 - 1007) * 400 / 300);
    EXPECT_TRUE(ticks.front().labelled);
    EXPECT_FALSE(ticks[1].labelled);
    EXPECT_TRUE(ticks[3].labelled);
    EXPECT_EQ(ticks[3].time, 1067u);

    // Moving by one second a refresh keeps the ticks and labels on the same times.
    for (uint32_t to = 1308; to <= 1340; ++to) {
        axis.Update(1000, to, 300, wxRect(0, 0, 401, 100));
        for (const TimeAxis::Tick& tick : axis.Layout(50)) {
            EXPECT_EQ((tick.time - 1007) % 20, 0u) << to;
            if (tick.labelled) {
                EXPECT_EQ((tick.time - 1007) % 60, 0u) << to;
            }
            EXPECT_GE(tick.x, 0);
            EXPECT_LE(tick.x, 400);
        }
    }
    // A reset places the first tick at the next window's start.
    axis.Reset();
    axis.Update(1000, 1313, 300, wxRect(0, 0, 401, 100));
    EXPECT_EQ(axis.Layout(50).front().time, 1013u);
    // Data younger than the span starts at the lowest time.
    axis.Reset();
    axis.Update(1200, 1300, 300, wxRect(0, 0, 401, 100));
    EXPECT_EQ(axis.GetStart(), 1200u);
    // A one-pixel axis draws no ticks.
    axis.Update(1200, 1300, 300, wxRect(0, 0, 1, 100));
    EXPECT_TRUE(axis.Layout(50).empty());

    // A closed window (a finished trace) ticks from its first second, whatever
    // phase the axis had, and names its last second at the right edge.
    axis.Update(1000, 1313, 300, wxRect(0, 0, 401, 100));
    axis.Layout(50);
    axis.Update(1000, 1018, 18, wxRect(0, 0, 401, 100), true);
    ticks = axis.Layout(50);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].time, 1000u);
    EXPECT_EQ(ticks[1].time, 1010u);
    EXPECT_EQ(ticks[2].time, 1018u);
    EXPECT_EQ(ticks[2].x, 400);
    EXPECT_TRUE(ticks[0].labelled);
    EXPECT_TRUE(ticks[2].labelled);
    // One second: both of its ends.
    axis.Update(1000, 1001, 1, wxRect(0, 0, 401, 100), true);
    ticks = axis.Layout(50);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0].x, 0);
    EXPECT_EQ(ticks[1].x, 400);
}

// Where a pie asked for a legend at its right puts it: beside the pie while a
// pie of 80 pixels fits with the names whole, below when the names fit whole in
// its columns and the pie keeps 80 pixels above, else beside with names cut.
TEST(ChartLayoutTest, PieLegendMovesBelowOrShortensWhenThePieWouldNotFit) {
    struct LegendCase {
        int width, height, nameWidth, bottomHeight;
        bool below;
        int textWidth;
    } cases[] = {
        {600, 180, 120, 60, false, 120},  // the default component: beside
        {400, 180, 260, 60, false, 200},  // names beyond 200 pixels are cut there
        {204, 180, 100, 60, false, 100},  // exactly 80 left beside
        {203, 180, 100, 60, true, 0},     // one less: below, the pie 180 - 70 tall
        {175, 180, 100, 90, true, 0},     // below keeps exactly 80
        {175, 180, 100, 91, false, 71},   // neither: beside, names cut to leave 80
        {175, 180, 140, 40, false, 71},   // names too wide for a column below
        {60, 180, 100, 40, false, 0},     // no room for names at all
        {600, 70, 100, 20, false, 100},   // too low for a pie of 80 anywhere: names whole beside it
    };
    for (const LegendCase& c : cases) {
        const PieLegend legend = ChoosePieLegend(c.width, c.height, c.nameWidth, c.bottomHeight);
        EXPECT_EQ(legend.below, c.below) << c.width << "x" << c.height;
        EXPECT_EQ(legend.textWidth, c.textWidth) << c.width << "x" << c.height;
    }
}

// Labels kept apart (4 pixels side by side, 1 above each other): one on a label
// before it moves clear of it, away from it, the shorter way or else the other;
// one that finds no place clear of the kept labels, the pie and the region's
// edge is dropped.
TEST(ChartLayoutTest, PieLabelsMoveApartOrAreDropped) {
    const wxRect region(0, 0, 400, 300);
    const wxPoint centre(200, 150);
    const int radius = 80;
    struct LabelCase {
        const char* what;
        std::vector<wxRect> labels;
        std::vector<wxRect> placed;
    } cases[] = {
        {"apart already: unchanged",
         {{290, 140, 40, 14}, {100, 40, 40, 14}},
         {{290, 140, 40, 14}, {100, 40, 40, 14}}},
        {"\"1.34%\" over \"1.34%\" at the right: the second moves up clear",
         {{290, 150, 40, 14}, {290, 146, 40, 14}},
         {{290, 150, 40, 14}, {290, 135, 40, 14}}},
        {"side by side at the top: the second moves sideways, the shorter way",
         {{180, 40, 40, 14}, {210, 41, 40, 14}},
         {{180, 40, 40, 14}, {224, 41, 40, 14}}},
        {"above the pie: the second moves down, clear of it and of the pie",
         {{180, 40, 40, 14}, {190, 42, 40, 14}},
         {{180, 40, 40, 14}, {190, 55, 40, 14}}},
        {"the shorter move leaves the region: the other one",
         {{180, 280, 40, 14}, {190, 282, 40, 14}},
         {{180, 280, 40, 14}, {224, 282, 40, 14}}},
        {"at the region's edge, moved onto a third kept label: dropped",
         {{350, 150, 40, 14}, {350, 124, 40, 14}, {350, 146, 40, 14}},
         {{350, 150, 40, 14}, {350, 124, 40, 14}, {}}},
        {"outside the region or on the pie: dropped",
         {{380, 150, 40, 14}, {190, 140, 40, 14}, {}},
         {{}, {}, {}}},
    };
    for (LabelCase& c : cases) {
        PlacePieLabels(c.labels, region, centre, radius);
        EXPECT_EQ(c.labels, c.placed) << c.what;
    }
}

TEST(TimeAxisTest, LabelsAreTheSamplesOwnLocalTime) {
    TimeAxis axis;
    const uint32_t t = 1765534322;  // a Friday in December 2025
    const time_t seconds = t;
    struct tm local {};
    ASSERT_NE(localtime_r(&seconds, &local), nullptr);
    EXPECT_EQ(axis.FormatTime(t), wxString::Format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                                                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                                   local.tm_sec));
    axis.SetShowDate(false);
    EXPECT_EQ(axis.FormatTime(t), wxString::Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec));
    EXPECT_EQ(axis.LabelTemplate(), "00:00:00");
}

// Samples narrower than a column make one step of that column, from their lowest
// value to their highest: an idle second between two bursts stays a drop to 0.
TEST(TrendCurveTest, NarrowStepsKeepTheirLowestAndHighest) {
    std::vector<StepRun> runs;
    AddStepRun(runs, 10, 10, 1.0, false, false);
    AddStepRun(runs, 10, 10, 5.0, true, true);
    AddStepRun(runs, 10, 10, 2.0, false, true);
    AddStepRun(runs, 11, 11, NAN, false, true);  // skipped
    AddStepRun(runs, 12, 12, 3.0, false, false);
    AddStepRun(runs, 12, 12, 4.0, false, false);  // not joined: a step of its own
    AddStepRun(runs, 12, 30, std::numeric_limits<double>::infinity(), false, true);
    AddStepRun(runs, 30, 12, 6.0, false, true);  // ends swapped
    AddStepRun(runs, 30, 30, 9.0, false, true);  // never widens a wide step
    AddStepRun(runs, 30, 30, 0.0, false, true);
    AddStepRun(runs, 30, 31, 1.0, false, true);  // a column wide: a step of its own
    AddStepRun(runs, 31, 31, 2.0, false, true);
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0].x0, 10);
    EXPECT_EQ(runs[0].value, 5.0);
    EXPECT_EQ(runs[0].low, 1.0);
    EXPECT_TRUE(runs[0].part) << "a merged step is dashed when one of its samples is short";
    EXPECT_EQ(runs[1].value, 3.0);
    EXPECT_EQ(runs[2].value, 4.0);
    EXPECT_EQ(runs[3].x0, 12);
    EXPECT_EQ(runs[3].x1, 30);
    EXPECT_EQ(runs[3].value, 6.0);
    EXPECT_EQ(runs[3].low, 6.0);
    EXPECT_EQ(runs[4].x0, 30);
    EXPECT_EQ(runs[4].value, 9.0);
    EXPECT_EQ(runs[4].low, 0.0);
    EXPECT_EQ(runs[5].value, 1.0);
    EXPECT_EQ(runs[6].x0, 31);
    EXPECT_EQ(runs[6].value, 2.0);
}

// A column the curve passes through several times keeps the rows it is entered
// and left at and its lowest and highest, in an order that covers them all.
TEST(TrendCurveTest, FoldedColumnsCoverEveryRowTheirPathCovered) {
    struct Case {
        const char* what;
        std::vector<wxPoint> path;
        std::vector<wxPoint> folded;
    };
    const Case cases[] = {
        {"steps a column or more wide",
         {{0, 50}, {3, 50}, {3, 20}, {6, 20}},
         {{0, 50}, {3, 50}, {3, 20}, {6, 20}}},
        {"a burst, an idle second, a burst in one column",
         {{0, 50}, {3, 50}, {3, 90}, {3, 90}, {3, 10}, {6, 10}},
         {{0, 50}, {3, 50}, {3, 90}, {3, 10}, {6, 10}}},
        {"entered and left inside its span",
         {{0, 50}, {3, 50}, {3, 10}, {3, 90}, {3, 60}, {6, 60}},
         {{0, 50}, {3, 50}, {3, 10}, {3, 90}, {3, 60}, {6, 60}}},
        {"many samples of one column",
         {{3, 40}, {3, 30}, {3, 70}, {3, 20}, {3, 60}, {3, 45}},
         {{3, 40}, {3, 70}, {3, 20}, {3, 45}}},
        {"rising through a column",
         {{0, 90}, {2, 90}, {2, 70}, {2, 50}, {2, 30}, {4, 30}},
         {{0, 90}, {2, 90}, {2, 30}, {4, 30}}},
        {"one vertex", {{5, 5}}, {{5, 5}}},
    };
    for (const Case& c : cases) {
        std::vector<wxPoint> folded;
        FoldColumns(c.path, folded);
        EXPECT_EQ(folded, c.folded) << c.what;
    }
}

// A chart says what its columns show where a sample is narrower than one.
TEST(TrendCurveTest, ColumnNoteSaysHowManySecondsAColumnSpans) {
    EXPECT_EQ(ColumnNote(300, 1, 541), "") << "1.8 pixels a second";
    EXPECT_EQ(ColumnNote(300, 1, 301), "") << "a pixel a second";
    EXPECT_EQ(ColumnNote(600, 1, 301), "Each pixel column: lowest to highest of its 2 s");
    EXPECT_EQ(ColumnNote(19200, 1, 301), "Each pixel column: lowest to highest of its 64 s");
    EXPECT_EQ(ColumnNote(19200, 60, 401), "") << "a minute's samples, 48 s a column";
    EXPECT_EQ(ColumnNote(300, 1, 1), "") << "no plotting area";
}

// Where a sample is drawn: the stretch it covers, live and on a trace. A trace
// that starts at 100.69 s and ends at 107.2 s ticks at 101.69, 102.69, ...; its
// samples end there.
TEST(TrendCurveTest, SamplesCoverTheirStretch) {
    const SampleCoverage live;
    SampleCoverage trace;
    trace.bounded = true;
    trace.first = 100.69;
    trace.last = 107.2;
    struct Case {
        const char* what;
        double time;
        double previous;
        int interval;
        const SampleCoverage& coverage;
        double from;
        double to;
        bool part;
    };
    const Case cases[] = {
        {"live, the oldest held", 1000, NAN, 1, live, 999, 1000, false},
        {"live, after another", 1001, 1000, 1, live, 1000, 1001, false},
        {"live, after a missed sample", 1010, 1005, 5, live, 1005, 1010, false},
        {"live, 5 s, the oldest", 1010, NAN, 5, live, 1005, 1010, false},
        {"live, ticks a second and a bit apart", 1002.43, 1001.38, 1, live, 1001.38, 1002.43, false},
        {"live, the first after a reset", 1001.38, 1000.9, 1, live, 1000.9, 1001.38, true},
        {"trace, the first second", 101.69, NAN, 1, trace, 100.69, 101.69, false},
        {"trace, 5 s, the first sample holds one second", 101.69, NAN, 5, trace, 100.69, 101.69, true},
        {"trace, 5 s, a whole interval", 106.69, 101.69, 5, trace, 101.69, 106.69, false},
        {"trace, 5 s, the last ends with the trace", 107.69, 106.69, 5, trace, 106.69, 107.2, true},
        {"trace, 1 s, the last", 107.69, 106.69, 1, trace, 106.69, 107.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SampleSpan span = SpanOfSample(c.time, c.previous, c.interval, c.coverage);
        EXPECT_NEAR(span.from, c.from, 1e-9);
        EXPECT_NEAR(span.to, c.to, 1e-9);
        EXPECT_EQ(IsPartSample(span, c.interval), c.part);
    }
    EXPECT_EQ(TimeColumnAt(0, 401, 1300.0, 1150.0, 300.0), 200);
    EXPECT_EQ(TimeColumnAt(0, 401, 1300.0, 1000.75, 300.0), 1);
    EXPECT_EQ(TimeColumnAt(0, 401, 1300.0, NAN, 300.0), 0);

    // Columns of times over a 300 s window 401 pixels wide; 64-bit, clamped.
    EXPECT_EQ(TimeColumn(0, 401, 1300, 1300, 300), 400);
    EXPECT_EQ(TimeColumn(0, 401, 1300, 1000, 300), 0);
    EXPECT_EQ(TimeColumn(0, 401, 1300, 1150, 300), 200);
    EXPECT_EQ(TimeColumn(0, 401, 4000000000LL, 0, 1), -1000000);
    EXPECT_EQ(TimeColumn(0, 1, 1300, 1000, 300), 0) << "a one-pixel area";
    EXPECT_EQ(TimeColumn(0, 401, 1300, 1000, 0), 0) << "no span";
}

// An overview of a summary row (about 180 pixels with its title) and two rows of
// charts (each a 26-pixel title over a chart) fits the page a maximised main
// window leaves on the screen (about 150 pixels of frame, menu, tool and status
// bars, tabs and the overview's own bar less): charts keep their full 220 pixels
// where the screen has room.
TEST(ChartLayoutTest, ChartsAreAsTallAsTheScreenLetsAnOverviewFit) {
    struct Case {
        int screen;
        int least;
        int most;
    };
    const Case cases[] = {{600, 140, 140}, {768, 150, 170}, {800, 160, 176}, {1000, 220, 220}, {1440, 220, 220}};
    for (const Case& c : cases) {
        const int height = ChartMinimumHeight(c.screen);
        EXPECT_GE(height, c.least) << c.screen;
        EXPECT_LE(height, c.most) << c.screen;
        if (c.screen >= 768) {
            EXPECT_LE(180 + 2 * (26 + height), c.screen - 200) << c.screen;
        }
    }
}
