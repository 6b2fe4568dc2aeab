// Live charts draw each sample over the stretch of time whose packets it counts.
// A ramp of 20, 60, 100, ... frames a second goes out of a veth pair the test
// makes, watched by the real monitor; every sample of the Packets graph (the
// model the Graphs view and the overview's graph draw) and of the overview's
// packet trend counts exactly the frames captured within the stretch SpanOfSample
// gives it, before a Reset All and after it.
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gui/base/MonitorPageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/overview/ComponentTrend.h"
#include "gui/overview/MyPlotModel.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/shell/LiveVeth.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/shell/VethPair.h"
#include "tests/probecore/engine/FrameRecorder.h"

namespace {

double WallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Sends the ramp: for each step one second of bursts every 50 ms, step k at
// 20 + 40k frames a second; each second the trend gets the page's refresh.
void SendRamp(VethPair& veth, int steps, wxWindow* trend) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto refresh = start + std::chrono::seconds(1);
    for (int step = 0; step < steps; ++step) {
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(1000 * step + 50 * i));
            veth.Send(1 + 2 * step, 80);
            if (Clock::now() >= refresh) {
                UpdateEvent event(0);
                trend->GetEventHandler()->ProcessEvent(event);
                refresh += std::chrono::seconds(1);
            }
        }
    }
}

// Checks the samples of dataset from index first on: each value counts the frames
// captured within the stretch SpanOfSample gives it (a frame within a microsecond
// of an edge, where the sample times' doubles blur, may count on either side).
// Returns how many of them lie within [from, to] (s).
int ExpectSamplesHoldTheirFrames(XyDataset& dataset, int points, int first, const std::vector<uint64_t>& times,
                                 double from, double to, const char* chart) {
    int within = 0;
    double previous = dataset.GetFromX();
    for (int i = 0; i < points; ++i) {
        double x = 0.0;
        double y = 0.0;
        dataset.GetPoint(unsigned(i), x, y);
        const SampleSpan span = SpanOfSample(x, previous, 1, SampleCoverage{});
        previous = x;
        if (i < first) {
            continue;
        }
        within += span.from >= from && span.to <= to ? 1 : 0;
        int sure = 0;
        int either = 0;
        for (uint64_t ns : times) {
            const double at = double(ns) / 1e9;
            if (at >= span.from + 1e-6 && at < span.to - 1e-6) {
                ++sure;
            } else if (at >= span.from - 1e-6 && at < span.to + 1e-6) {
                ++either;
            }
        }
        std::ostringstream where;
        where.precision(16);
        where << chart << " sample " << i << " over [" << span.from << ", " << span.to << "): " << y
              << " frames; captured " << sure << " inside, " << either << " at an edge";
        EXPECT_GE(y, double(sure)) << where.str();
        EXPECT_LE(y, double(sure + either)) << where.str();
    }
    return within;
}

}  // namespace

TEST(LiveRamp, EachSampleIsDrawnOverTheStretchItsFramesCameIn) {
    // The program's default graphs, where a program finds them beside itself: the
    // monitor's engine samples the Packets graph's series.
    const std::string config = ShellTestEngine::Folder() + "config";
    wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(wxCopyFile(TARVINE_SOURCE_DIR "/probecore/config/data/graph.dft", config + "/graph.dft"));
    ShellTestEngine engine;
    LIVE_VETH_OR_SKIP(veth, adapter);
    // Watching before the monitor starts: every frame the monitor counts is seen.
    livetest::FrameRecorder watch(veth.Name());
    ASSERT_TRUE(watch.Ok());
    IMonitorObj& monitor = ShellTestEngine::Monitor();
    ASSERT_TRUE(monitor.Start(adapter, true));
    GraphSetting packets;
    ASSERT_TRUE(IModuleRoot::GetConfigManager()->GetGraphConfig()->GetGraph(L"Packets", packets));
    {
        MonitorPageContext page("::monitor", PAGE_MONITOR, monitor.GetVaEngine(), nullptr);
        page.SetMonitorObj(&monitor);
        guitest::TestFrame frame(wxSize(700, 300), "live ramp");
        auto* trend = new ComponentPktTrend(frame.get(), &page, nullptr);
        MyPlotModel graph(monitor.GetVaEngine(), packets);
        ASSERT_GE(graph.GetCount(), 1);
        TrendDataset& total = *graph.GetTrendDatasets()[0];
        ASSERT_GE(total.GetHistoryIndex(), 0) << "the monitor's engine keeps the Packets graph's series";
        // The receive thread's first tick: the charts have a start.
        ASSERT_TRUE(guitest::PumpUntil([&] { return monitor.GetLastTick().serial != 0; }));

        struct Round {
            const char* what;
            int steps;
        };
        double resetAt = 0.0;
        for (const Round round : {Round{"a live engine", 5}, Round{"after Reset All", 3}}) {
            SCOPED_TRACE(round.what);
            if (round.steps == 3) {
                // The page's Reset All: the monitor first, then the reset event.
                resetAt = WallSeconds();
                monitor.ResetStatistics();
                graph.Reset();
                UpdateEvent reset(1);
                trend->GetEventHandler()->ProcessEvent(reset);
            }
            // No frame within the ticks' read timeout of the (re)start.
            guitest::Pump(400);
            const double first = WallSeconds();
            SendRamp(veth, round.steps, trend);
            const double last = WallSeconds();
            // The seconds the ramp ends in close; the trend samples each of them.
            const uint64_t closing = monitor.GetLastTick().serial;
            ASSERT_TRUE(guitest::PumpUntil(
                [&] {
                    UpdateEvent event(0);
                    trend->GetEventHandler()->ProcessEvent(event);
                    return monitor.GetLastTick().serial >= closing + 2;
                }));
            graph.Update();
            const std::vector<uint64_t> times = watch.Times();
            TinyDataset& samples = trend->GetSamples();
            // The trend's first point is the 0 it starts with, not a stretch's count.
            EXPECT_GE(ExpectSamplesHoldTheirFrames(total, int(total.GetPointCount()), 0, times, first - 0.5,
                                                   last + 1.5, "graph"),
                      round.steps - 1);
            // The trend's first sample may cover a stretch begun before the trend's
            // own first point, which it cannot see (seen under load): the samples
            // after it are checked.
            EXPECT_GE(ExpectSamplesHoldTheirFrames(samples, int(samples.GetPointCount()), 2, times, first - 0.5,
                                                   last + 1.5, "trend"),
                      round.steps - 2);
            if (round.steps == 3) {
                // The first sample after the reset starts at the generation's first frame.
                EXPECT_FALSE(std::isnan(total.GetFromX()));
                const auto after = std::find_if(times.begin(), times.end(),
                                                [&](uint64_t ns) { return double(ns) / 1e9 >= resetAt; });
                ASSERT_NE(after, times.end());
                EXPECT_NEAR(total.GetFromX(), double(*after) / 1e9, 2e-6);
                EXPECT_LT(total.GetFromX(), last);
                double x = 0.0;
                double y = 0.0;
                total.GetPoint(0, x, y);
                EXPECT_GT(total.GetFromX(), x - 1.5);
            }
        }
        trend->Destroy();
        guitest::Settle();
    }
    monitor.Stop();
}
