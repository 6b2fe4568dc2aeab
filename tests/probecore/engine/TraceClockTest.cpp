#include "probecore/engine/TraceClock.h"

#include <gtest/gtest.h>

#include <vector>

#include "../TestClock.h"
#include "../stats/StatsTestSupport.h"
#include "probecore/engine/HistoryDataMgrLocal.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/PhysicalStat.h"

namespace {

using testclock::kSecond;
constexpr uint64_t kEnd = UINT64_MAX;
constexpr uint64_t kBase = 1700000000ull * kSecond;
constexpr uint64_t kDay = 86400 * kSecond;
// More ticks than any case here needs: a clock that keeps ticking before one packet
// (its arithmetic wrapped) is stopped there and fails its case instead of hanging.
constexpr size_t kRunaway = 100000;

using Tick = TraceClock::Tick;

struct ClockRun {
    std::vector<std::pair<uint64_t, uint64_t>> ticks;  // end, elapsed
    bool runaway = false;
};

// The ticks post analysis runs over packets at times: those before each packet,
// then the close. Each tick samples history when one is given (the last as the
// final tick does).
ClockRun RunClock(const std::vector<uint64_t>& times, HistoryDataMgrLocal* history = nullptr) {
    ClockRun run;
    TraceClock clock(times.front(), history);
    Tick tick;
    for (uint64_t t : times) {
        while (clock.Next(t, tick)) {
            run.ticks.emplace_back(tick.end, tick.elapsed);
            if (history != nullptr) {
                history->Sample(tick.end);
            }
            if (run.ticks.size() >= kRunaway) {
                run.runaway = true;
                return run;
            }
        }
    }
    tick = clock.Close();
    run.ticks.emplace_back(tick.end, tick.elapsed);
    if (history != nullptr) {
        history->Sample(tick.end, true);
    }
    return run;
}

}  // namespace

// The edges of the range and of the order of times: no tick wraps, none is lost,
// and the clock never ticks without end before a packet.
TEST(TraceClockTest, EdgesOfTheRangeAndOfTheOrder) {
    struct Case {
        const char* name;
        std::vector<uint64_t> times;
        std::vector<std::pair<uint64_t, uint64_t>> ticks;
    };
    const Case cases[] = {
        // The first second cannot end after the range does: it runs to its end.
        {"first packet 100 ns below the maximum", {kEnd - 100, kEnd - 50, kEnd}, {{kEnd, 100}}},
        {"a time one below the maximum", {kEnd - 1, kEnd}, {{kEnd, 1}}},
        {"the maximum alone", {kEnd}, {{kEnd, 0}}},
        {"a second and a half before the maximum",
         {kEnd - 3 * kSecond / 2, kEnd - kSecond / 5, kEnd},
         {{kEnd - kSecond / 2, kSecond}, {kEnd, kSecond / 2}}},
        // A packet from the far end of the range after an ordinary one: a gap.
        {"from an ordinary time to the maximum",
         {kBase, kEnd},
         {{kBase + kSecond, kSecond},
          {kBase + 2 * kSecond, kSecond},
          {kBase + 3 * kSecond, kSecond},
          {kBase + (kEnd - kBase) / kSecond * kSecond, (kEnd - kBase) / kSecond * kSecond - 3 * kSecond},
          {kEnd, kEnd - kBase - (kEnd - kBase) / kSecond * kSecond}}},
        // The earlier time makes no tick and opens a second there.
        {"a backwards step",
         {kBase, kBase + 5 * kSecond / 2, kBase + 6 * kSecond / 5, kBase + 3 * kSecond},
         {{kBase + kSecond, kSecond},
          {kBase + 2 * kSecond, kSecond},
          {kBase + 11 * kSecond / 5, kSecond},
          {kBase + 16 * kSecond / 5, kSecond}}},
        {"a step back to 0", {kBase, 0, kSecond / 2}, {{kSecond, kSecond}}},
        // Two idle seconds one by one, the rest of the gap in one tick.
        {"a gap of days",
         {kBase, kBase + 3 * kDay + kSecond / 2},
         {{kBase + kSecond, kSecond},
          {kBase + 2 * kSecond, kSecond},
          {kBase + 3 * kSecond, kSecond},
          {kBase + 3 * kDay, 3 * kDay - 3 * kSecond},
          {kBase + 3 * kDay + kSecond, kSecond}}},
        {"packets on the seconds' edges",
         {kBase, kBase + kSecond, kBase + 2 * kSecond},
         {{kBase + kSecond, kSecond}, {kBase + 2 * kSecond, kSecond}, {kBase + 3 * kSecond, kSecond}}},
    };
    for (const Case& c : cases) {
        const ClockRun run = RunClock(c.times);
        EXPECT_FALSE(run.runaway) << c.name;
        EXPECT_EQ(run.ticks, c.ticks) << c.name;
    }
}

// An engine whose history holds a count sampled every second and one every 600 s.
class TraceClockHistoryTest : public testing::Test {
protected:
    TraceClockHistoryTest() {
        for (uint32_t interval : {1u, 600u}) {
            history.AddHistory({kPackets, interval, 600});
        }
    }
    // The seconds since kBase of a series' samples.
    std::vector<uint64_t> SampleSeconds(uint32_t interval) {
        std::vector<HistorySample> samples;
        uint32_t version = UINT32_MAX;
        EXPECT_TRUE(history.GetHistoryData(uint32_t(history.FindHistory({kPackets, interval, 600})), samples,
                                           version));
        std::vector<uint64_t> seconds;
        for (const HistorySample& sample : samples) {
            seconds.push_back(sample.time - kBase / kSecond);
        }
        return seconds;
    }

    const StatisticId kPackets = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets);
    std::unique_ptr<VaEngine> engine = statstest::PhysicalEngine();
    HistoryDataMgrLocal history{*engine};
};

// A gap of days ticks where the series need a sample, whatever their interval: the
// 600 s series samples what came before the gap at its next due second and the gap
// alone an interval later; then the rest of the gap closes in one tick.
TEST_F(TraceClockHistoryTest, AGapTicksWhereTheSeriesNeedASample) {
    const ClockRun run = RunClock({kBase, kBase + kSecond / 2, kBase + 3 * kDay + kSecond / 4}, &history);
    ASSERT_FALSE(run.runaway);
    std::vector<uint64_t> ends;
    for (const auto& [end, elapsed] : run.ticks) {
        ends.push_back((end - kBase) / kSecond);
    }
    const uint64_t days = 3 * 86400;
    EXPECT_EQ(ends, (std::vector<uint64_t>{1, 2, 3, 601, 1201, days, days + 1}));
    EXPECT_EQ(SampleSeconds(600), (std::vector<uint64_t>{1, 601, 1201, days, days + 1}));
    EXPECT_EQ(SampleSeconds(1), ends);
}

// Whatever the schedule answers, a gap costs a bounded number of ticks: beyond the
// 32-bit seconds of its samples the history wants every second of a gap, and the
// clock stops asking after kMaxScheduledTicks.
TEST_F(TraceClockHistoryTest, AGapCostsBoundedTicksWhateverTheScheduleWants) {
    const uint64_t late = (uint64_t(UINT32_MAX) + 10) * kSecond;
    const ClockRun run = RunClock({late, late + 3 * kDay}, &history);
    ASSERT_FALSE(run.runaway);
    // The closing second, the idle ones, the scheduled ones, the rest, the last.
    EXPECT_EQ(run.ticks.size(), 1 + TraceClock::kIdleTicks + TraceClock::kMaxScheduledTicks + 1 + 1);
    EXPECT_EQ(run.ticks.back(), std::make_pair(late + 3 * kDay + kSecond, kSecond));
}
