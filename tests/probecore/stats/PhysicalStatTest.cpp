/*
 * Feeds hand-made frames and timer ticks to a PhysicalStat and reads the results back as single
 * counters or as a PhysicalSummary. Process adds a frame to the totals, size bands and error
 * counters, OnTimer turns the bytes gathered since the last tick into utilisation, and Clear
 * starts everything again. Most tests drive the object directly; the adapter test goes through a
 * whole engine, and the logging test runs in a child process.
 */
#include "probecore/stats/PhysicalStat.h"

#include <gtest/gtest.h>

#include <string>

#include "../config/ConfigTestSupport.h"
#include "StatsTestSupport.h"
#include "probecore/engine/EngineRegistry.h"

using namespace statstest;

namespace {

// m_stat registers its counters with m_engine while being constructed, so the engine has to be
// declared before it.
class PhysicalStatTest : public ::testing::Test {
protected:
    // Passes a bare counter number without a module, which works because PhysicalStat ignores the
    // module part of an id.
    double Get(uint32_t counter) const { return m_stat.GetStatistic(counter); }

    VaEngine m_engine{0, 0, 0, VaEngine::kCrcLength};
    PhysicalStat m_stat{m_engine, VaEngine::kDefaultLinkSpeed};
};

TEST_F(PhysicalStatTest, RegistersItsThreeModulesAndTwentyThreeCounters) {
    const EngineRegistry& registry = m_engine.GetRegistry();
    ASSERT_EQ(registry.GetModules().size(), 3u);
    EXPECT_EQ(registry.GetModules()[0].key, L"phy.general");
    EXPECT_EQ(registry.GetModules()[1].key, L"phy.size.distr");
    EXPECT_EQ(registry.GetModules()[2].key, L"phy.errors");
    EXPECT_EQ(registry.GetStatistics().size(), 23u);
    EXPECT_EQ(registry.GetStatisticName(MakeStatisticId(kModulePhySize, 13)), L">= 1518");
    EXPECT_EQ(registry.GetStatisticName(MakeStatisticId(kModulePhyErrors, 22)), L"CV Errors");
    EXPECT_EQ(registry.GetStatisticType(MakeStatisticId(kModulePhyGeneral, 5)), uint32_t(COUNTER_VALUE));
    EXPECT_EQ(registry.GetStatisticType(MakeStatisticId(kModulePhyGeneral, 3)), uint32_t(COUNTER_COUNT));
    // Times are answered, not registered.
    EXPECT_TRUE(registry.GetStatisticName(MakeStatisticId(kModulePhyGeneral, 23)).empty());
    // The utilisations, and they alone, are registered as percentages.
    for (const StatisticInfo& statistic : registry.GetStatistics()) {
        const bool utilisation = statistic.name.ends_with(L"Utilization");
        EXPECT_EQ(registry.GetStatisticUnit(statistic.id), utilisation ? L"%" : L"") << statistic.id;
    }
    // Pins one percentage by id. Without it the loop above would also pass if no name ended in
    // "Utilization" and no unit were registered.
    EXPECT_EQ(registry.GetStatisticUnit(MakeStatisticId(kModulePhyGeneral, 4)), L"%");
}

// Bands include their upper limit: 127 bytes falls in counter 8 and 128 in counter 9. Error bit n
// maps to counter 15 + n, and the lowest set bit wins: 0x06 has bits 1 and 2, so counter 16 rises
// and 17 does not. Bit 8 has no counter of its own, so 0x100 shows up in the error total alone,
// while 0x140 counts under bit 6 as 21.
TEST_F(PhysicalStatTest, EachFrameCountsInItsBandAndByItsLowestErrorBit) {
    struct Case {
        uint32_t length;
        uint32_t errors;
        uint32_t band;        // counter id of the size band
        uint32_t errorCounter; // counter id of the specific error, 0 for none
    } cases[] = {
        {64, 0, 7, 0},     {65, 0, 8, 0},      {127, 0, 8, 0},     {128, 0, 9, 0},     {511, 0, 10, 0},
        {512, 0, 11, 0},   {1023, 0, 11, 0},   {1024, 0, 12, 0},   {1517, 0, 12, 0},   {1518, 0, 13, 0},
        {9000, 0, 13, 0},  {14, 0x01, 7, 15},  {64, 0x06, 7, 16},  {64, 0x04, 7, 17},  {64, 0x80, 7, 22},
        {64, 0x0c, 7, 17}, {64, 0x100, 7, 0}, {64, 0x140, 7, 21},
    };
    for (const Case& c : cases) {
        // Starting from zero for each row lets the checks below expect exactly 1 in the right
        // counter and 0 in its neighbours.
        m_stat.Clear();
        ConstructFrame frame = TableFrame(1, 2, 5 * kSecond, c.length, c.errors);
        EXPECT_TRUE(m_stat.Process(frame));
        const std::string where = std::to_string(c.length) + " bytes, errors " + std::to_string(c.errors);
        for (uint32_t band = 7; band <= 13; ++band) {
            EXPECT_EQ(Get(band), band == c.band ? 1.0 : 0.0) << where << ", band " << band;
        }
        // Counter 14 counts frames with errors, not error bits: 0x06 adds one, not two.
        EXPECT_EQ(Get(14), c.errors != 0 ? 1.0 : 0.0) << where;
        for (uint32_t error = 15; error <= 22; ++error) {
            EXPECT_EQ(Get(error), error == c.errorCounter ? 1.0 : 0.0) << where << ", counter " << error;
        }
        EXPECT_EQ(Get(0), c.length) << where;
    }
}

TEST_F(PhysicalStatTest, BroadcastAndMulticastOnlyOnGoodFrames) {
    struct Case {
        const char* destination;
        uint32_t status;
        double broadcast, multicast;
    } cases[] = {
        {"ff:ff:ff:ff:ff:ff", 0, 1, 0},
        {"01:00:5e:00:00:01", 0, 0, 1},
        {"33:33:00:00:00:01", 0, 0, 0},  // an IPv6 group address is not multicast here
        {"02:00:00:00:00:02", 0, 0, 0},
        {"ff:ff:ff:ff:ff:ff", 0x90, 0, 0},  // marked by the source
        {"01:00:5e:00:00:01", 3, 0, 0},
    };
    for (const Case& c : cases) {
        m_stat.Clear();
        ConstructFrame frame = TableFrame(1, 2, kSecond);
        frame.dstMac = MacOf(c.destination);
        // Set by hand after the frame is built, so PhysicalStat itself has to look at the status.
        // A marked frame loses its broadcast or multicast count but stays in the packet total.
        frame.status = c.status;
        m_stat.Process(frame);
        EXPECT_EQ(Get(PhysicalStat::kBroadcastPackets), c.broadcast) << c.destination << " status " << c.status;
        EXPECT_EQ(Get(PhysicalStat::kMulticastPackets), c.multicast) << c.destination << " status " << c.status;
        EXPECT_EQ(Get(PhysicalStat::kTotalPackets), 1.0);
    }
}

TEST_F(PhysicalStatTest, FirstAndLastFrameTimesStartAgainAfterClear) {
    ConstructFrame frame = TableFrame(1, 2, 7 * kSecond);
    m_stat.Process(frame);
    frame.timestamp = 9 * kSecond;
    m_stat.Process(frame);
    PhysicalSummary summary;
    m_stat.GetSummary(summary);
    EXPECT_EQ(summary.firstFrameTime, 7 * kSecond);
    EXPECT_EQ(summary.lastFrameTime, 9 * kSecond);
    EXPECT_EQ(Get(PhysicalStat::kFirstFrameTime), double(7 * kSecond));

    m_stat.OnTimer(10 * kSecond, kSecond);
    m_stat.Clear();
    m_stat.GetSummary(summary);
    EXPECT_EQ(summary.totalPackets, 0u);
    EXPECT_EQ(summary.maxUtilization, 0u);
    EXPECT_EQ(summary.lastFrameTime, 0u);
    // The first frame after Clear must set the first time again. Without the reset it would stay
    // at 7 s, and the total would be 192 bytes for three frames instead of 64.
    frame.timestamp = 20 * kSecond;
    m_stat.Process(frame);
    m_stat.GetSummary(summary);
    EXPECT_EQ(summary.firstFrameTime, 20 * kSecond);
    EXPECT_EQ(summary.totalBytes, 64u);
}

// Ticks over bursts of frames at the default 100 Mbit/s, each frame costing the
// wire 20 bytes beside its length (preamble and gap): current, maximum and
// average utilisation after each tick.
TEST_F(PhysicalStatTest, UtilizationAtEachTick) {
    // Utilisation is in hundredths of a percent, rounded down: wire bytes * 800 / (link speed *
    // seconds), with the divisor one larger. That extra one turns an exact 1000 into 999. In the
    // last row 20000 * 1520 = 30,400,000 bytes would give 24319, so the current value is capped at
    // 10000, but the average takes the uncapped bytes: 37,900,000 over 3.5 s is 8662.
    struct Tick {
        const char* what;
        uint64_t frames;       // frames since the last tick, all of one length
        uint32_t length;
        uint64_t now, elapsed; // the tick
        uint32_t current, max, average;
    } ticks[] = {
        // 1,250,000 wire bytes in a second: 10% (divisor 1,000,001).
        {"a tenth of the link", 1000, 1230, 1 * kSecond, kSecond, 999, 999, 999},
        // 6,250,000 wire bytes in 500 ms: 9999 (divisor 500,001); the average
        // counts from the first frame (at 0): 7,500,000 bytes over 1.5 s.
        {"half a second, full", 5000, 1230, 1500 * kSecond / 1000, kSecond / 2, 9999, 9999, 3999},
        {"an idle second", 0, 0, 2500 * kSecond / 1000, kSecond, 0, 9999, 2399},
        {"more than the link carries", 20000, 1500, 3500 * kSecond / 1000, kSecond, 10000, 10000, 8662},
    };
    uint64_t frameTime = 0;
    for (const Tick& tick : ticks) {
        for (uint64_t i = 0; i < tick.frames; ++i) {
            ConstructFrame frame = TableFrame(1, 2, frameTime, tick.length);
            m_stat.Process(frame);
        }
        m_stat.OnTimer(tick.now, tick.elapsed);
        // The next burst is stamped with this tick's time, so it belongs to the interval the next
        // tick measures.
        frameTime = tick.now;
        PhysicalSummary summary;
        m_stat.GetSummary(summary);
        EXPECT_EQ(summary.currentUtilization, tick.current) << tick.what;
        EXPECT_EQ(summary.maxUtilization, tick.max) << tick.what;
        EXPECT_EQ(summary.averageUtilization, tick.average) << tick.what;
        EXPECT_EQ(Get(PhysicalStat::kCurrentUtilization), tick.current / 100.0) << tick.what;
    }
    // The module part of an id is not looked at: module 1, counter 4 is the current one.
    EXPECT_EQ(m_stat.GetStatistic(MakeStatisticId(kModulePhySize, 4)), 100.0);
}

TEST_F(PhysicalStatTest, AnAdapterSwitchChangesTheLinkOfTheUtilization) {
    VaEngine engine(0, 0, 0, VaEngine::kCrcLength);
    engine.GetPhysical().options = PhysicalOptions{true, false, false, 0, false, 0, false, 0};
    engine.Initialize();
    // Comes after Initialize on purpose: the new speed has to reach a PhysicalStat that already
    // exists. The 1,250,000 wire bytes sent below would be 9.99% at the default speed, but are
    // 0.99% here.
    engine.SetLinkSpeed(10000000);  // 1 Gbit/s
    for (int i = 0; i < 1000; ++i) {
        ConstructFrame frame = TableFrame(1, 2, 0, 1230);
        engine.Process(frame);
    }
    engine.OnTimer(kSecond, kSecond);
    EXPECT_EQ(engine.GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kCurrentUtilization)), 0.99);
}

// The message appears once per process, across all objects and counter numbers. Running in a child
// keeps this test's use of it away from the other tests. Exit code 1 means a nonzero answer, 2 a
// wrong log.
TEST_F(PhysicalStatTest, AnUnsupportedCounterLogsOnceInTheProcess) {
    const int code = configtest::RunInChild([] {
        configtest::LogCapture log;
        VaEngine first(0, 0, 0, VaEngine::kCrcLength);
        VaEngine second(0, 0, 0, VaEngine::kCrcLength);
        const PhysicalStat a(first, 1000000);
        const PhysicalStat b(second, 1000000);
        if (a.GetStatistic(25) != 0.0 || b.GetStatistic(26) != 0.0 || a.GetStatistic(0xFFFF) != 0.0) {
            return 1;
        }
        const std::string text = log.Text();
        const std::string line = "Unsupported counter ID in PhysicalStat::GetStatistic (id = 25)";
        // The expected line names PhysicalStat once, so equal first and last positions mean that
        // the two later queries logged nothing.
        return text.find(line) != std::string::npos && text.find("PhysicalStat") == text.rfind("PhysicalStat") ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
