#include "probecore/engine/HistoryDataMgrLocal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "../TestClock.h"
#include "../stats/StatsTestSupport.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/PhysicalProcessor.h"
#include "probecore/stats/PhysicalStat.h"
#include "tests/dissect/TraceFileTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace {

using testclock::kSecond;
const StatisticId kCount = MakeStatisticId(kModulePhyGeneral, 40);
const StatisticId kValue = MakeStatisticId(kModulePhyGeneral, 41);
const StatisticId kUnregistered = MakeStatisticId(kModulePhyGeneral, 42);

// Stands in for the physical statistics: answers whatever the test sets.
class Gauges : public PacketProcessor {
public:
    explicit Gauges(std::map<StatisticId, double>& values) : m_values(values) {}
    double GetStatistic(uint32_t id) const override {
        const auto it = m_values.find(id);
        return it == m_values.end() ? 0.0 : it->second;
    }

private:
    std::map<StatisticId, double>& m_values;
};

// An engine whose physical statistics are the test's gauges, with kCount
// registered as a count and kValue as a value.
class HistoryTest : public testing::Test {
protected:
    HistoryTest() : engine(0, 0, 1, VaEngine::kCrcLength), history(engine) {
        engine.GetPhysical().Install(PhysicalProcessor::PART_STAT, std::make_unique<Gauges>(values));
        engine.GetRegistry().RegisterStatistic(kModulePhyGeneral, 40, L"count", COUNTER_COUNT);
        engine.GetRegistry().RegisterStatistic(kModulePhyGeneral, 41, L"value", COUNTER_VALUE);
    }

    // The series of key, sampled at each of the seconds with the gauge at the value.
    std::vector<HistorySample> SampleAt(const HistoryKey& key, std::vector<std::pair<uint32_t, double>> ticks) {
        history.AddHistory(key);
        for (const auto& [second, value] : ticks) {
            values[key.id] = value;
            history.Sample(second * kSecond + 999999999);  // the fraction of a second is dropped
        }
        std::vector<HistorySample> out;
        uint32_t version = 0;
        EXPECT_TRUE(history.GetHistoryData(uint32_t(history.FindHistory(key)), out, version));
        return out;
    }

    std::map<StatisticId, double> values;
    VaEngine engine;
    HistoryDataMgrLocal history;
};

std::vector<std::pair<double, uint32_t>> Pairs(const std::vector<HistorySample>& samples) {
    std::vector<std::pair<double, uint32_t>> out;
    for (const HistorySample& sample : samples) {
        out.emplace_back(sample.value, sample.time);
    }
    return out;
}

TEST(HistoryCapacityTest, DurationOverIntervalRoundedUpAndClamped) {
    struct Case {
        uint32_t minutes;
        uint32_t interval;
        uint32_t capacity;
    } cases[] = {
        {480, 1, 28800},    // 8 hours at one a second
        {4320, 1, 172800},  // 3 days cut to 48 hours
        {10, 7, 86},        // 85.7 rounded up
        {0, 1, 28800},      // no duration
        {1, 20, 3},
        {60, 3600, 1},
        {0xFFFFFFFF, 1, 172800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryDataMgrLocal::CapacityOf(c.minutes, c.interval), c.capacity)
            << c.minutes << " min / " << c.interval << " s";
    }
}

TEST_F(HistoryTest, OneSeriesPerKey) {
    const HistoryKey a{kCount, 1, 10};
    history.AddHistory(a);
    history.AddHistory(HistoryKey{kCount, 1, 10});  // a second graph of the same statistic
    history.AddHistory(HistoryKey{kCount, 5, 10});
    history.AddHistory(HistoryKey{kValue, 1, 10});
    EXPECT_EQ(history.GetSeriesCount(), 3u);
    EXPECT_EQ(history.FindHistory(a), 0);
    EXPECT_EQ(history.FindHistory(HistoryKey{kCount, 5, 10}), 1);
    EXPECT_EQ(history.FindHistory(HistoryKey{kValue, 1, 10}), 2);
    EXPECT_EQ(history.FindHistory(HistoryKey{kValue, 1, 11}), -1);

    std::vector<HistorySample> out{{1.0, 1}};
    uint32_t version = 77;
    EXPECT_FALSE(history.GetHistoryData(3, out, version));
    EXPECT_EQ(out.size(), 1u) << "an unknown index leaves out alone";
    EXPECT_EQ(version, 77u);
}

TEST_F(HistoryTest, CountsAreDifferencesAndValuesAreKept) {
    // The first sample of a count is its whole value so far.
    EXPECT_EQ(Pairs(SampleAt({kCount, 1, 10}, {{100, 100}, {101, 160}, {102, 160}})),
              (std::vector<std::pair<double, uint32_t>>{{100, 100}, {60, 101}, {0, 102}}));
    EXPECT_EQ(Pairs(SampleAt({kValue, 1, 10}, {{100, 7.5}, {101, 160}, {102, 3}})),
              (std::vector<std::pair<double, uint32_t>>{{7.5, 100}, {160, 101}, {3, 102}}));
    // A count below its previous reading started again from 0 (statistics reset):
    // the sample is what it counted since, never a negative difference.
    EXPECT_EQ(Pairs(SampleAt({kCount, 2, 10}, {{200, 5000}, {202, 5100}, {204, 40}, {206, 90}})),
              (std::vector<std::pair<double, uint32_t>>{{5000, 200}, {100, 202}, {40, 204}, {50, 206}}));
    // A statistic nobody registered is sampled as a count.
    EXPECT_EQ(Pairs(SampleAt({kUnregistered, 1, 10}, {{5, 10}, {6, 25}})),
              (std::vector<std::pair<double, uint32_t>>{{10, 5}, {15, 6}}));
}

TEST_F(HistoryTest, SamplesOnlyWhenTheIntervalIsDue) {
    EXPECT_EQ(Pairs(SampleAt({kValue, 5, 10}, {{100, 1}, {101, 2}, {102, 3}, {103, 4}, {104, 5}, {105, 6}})),
              (std::vector<std::pair<double, uint32_t>>{{1, 100}, {6, 105}}));
}

// One tick far ahead (a packet stamped years ahead, a clock set back after it)
// must not hold the next sample back until that time comes round again.
TEST_F(HistoryTest, ANextTimeFarAheadOfTheTickIsNotWaitedFor) {
    EXPECT_EQ(
        Pairs(SampleAt({kValue, 5, 10}, {{100, 1}, {105, 2}, {1000000, 3}, {106, 4}, {107, 5}, {111, 6}})),
        (std::vector<std::pair<double, uint32_t>>{{1, 100}, {2, 105}, {3, 1000000}, {4, 106}, {6, 111}}));
}

TEST_F(HistoryTest, FullRingIsReadOldestFirst) {
    // One minute at 20 seconds: a ring of 3.
    EXPECT_EQ(Pairs(SampleAt({kValue, 20, 1}, {{20, 1}, {40, 2}, {60, 3}, {80, 4}})),
              (std::vector<std::pair<double, uint32_t>>{{2, 40}, {3, 60}, {4, 80}}));
    EXPECT_EQ(Pairs(SampleAt({kCount, 20, 1}, {{20, 1}, {40, 2}, {60, 3}, {80, 4}, {100, 5}, {120, 6}, {140, 7}})),
              (std::vector<std::pair<double, uint32_t>>{{1, 100}, {1, 120}, {1, 140}}));
}

TEST_F(HistoryTest, VersionsSayWhenToCopyAgain) {
    const HistoryKey key{kCount, 1, 10};
    history.AddHistory(key);
    std::vector<HistorySample> out;
    uint32_t version = 0;
    EXPECT_FALSE(history.GetHistoryData(0, out, version)) << "nothing sampled yet";

    values[kCount] = 5;
    history.Sample(200 * kSecond);
    ASSERT_TRUE(history.GetHistoryData(0, out, version));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(version, 201u);
    out.clear();
    EXPECT_FALSE(history.GetHistoryData(0, out, version)) << "nothing new";
    EXPECT_TRUE(out.empty());

    history.Sample(200 * kSecond + kSecond / 2);  // not due yet
    EXPECT_FALSE(history.GetHistoryData(0, out, version));
    values[kCount] = 9;
    history.Sample(201 * kSecond);
    ASSERT_TRUE(history.GetHistoryData(0, out, version));
    EXPECT_EQ(Pairs(out), (std::vector<std::pair<double, uint32_t>>{{5, 200}, {4, 201}}));

    // A reset shows once as an empty series, then samples at the next tick from 0.
    history.ResetHistory();
    ASSERT_TRUE(history.GetHistoryData(0, out, version));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(history.GetHistoryData(0, out, version));
    history.Sample(150 * kSecond);
    ASSERT_TRUE(history.GetHistoryData(0, out, version));
    EXPECT_EQ(Pairs(out), (std::vector<std::pair<double, uint32_t>>{{9, 150}}));
    EXPECT_EQ(history.FindHistory(key), 0) << "keys survive a reset";
}

// A reader of GetHistorySince that mirrors the series as the graphs do: drop what
// the ring overwrote, append what is new, start over when told.
struct IncrementalReader {
    HistoryCursor cursor;
    std::deque<HistorySample> copy;
    uint64_t front = 0;  // number of copy.front()
    std::vector<HistorySample> chunkOut;
    int calls = 0;
    size_t largestChunk = 0;

    void Read(IHistoryDataMgr& history, uint32_t index, uint32_t maxCount) {
        HistoryChunk chunk;
        do {
            chunk = HistoryChunk{};
            if (!history.GetHistorySince(index, cursor, chunkOut, chunk, maxCount)) {
                return;
            }
            ++calls;
            largestChunk = std::max(largestChunk, chunkOut.size());
            if (chunk.restart) {
                copy.clear();
                front = cursor.next - chunkOut.size();
            }
            for (; front < chunk.oldest && !copy.empty(); ++front) {
                copy.pop_front();
            }
            copy.insert(copy.end(), chunkOut.begin(), chunkOut.end());
        } while (chunk.more);
    }
};

// The incremental read keeps a copy equal to the whole-series copy through ring
// wraps, chunk limits, a reader that fell a whole ring behind, and resets; each
// call hands out at most the chunk limit, however long the series.
TEST_F(HistoryTest, IncrementalReadMirrorsTheSeries) {
    const HistoryKey key{kValue, 20, 2};  // a ring of 6
    history.AddHistory(key);
    std::vector<HistorySample> out;
    HistoryCursor untouched{5, 5};
    HistoryChunk chunk;
    EXPECT_FALSE(history.GetHistorySince(1, untouched, out, chunk, 10)) << "no such series";
    EXPECT_EQ(untouched.next, 5u);

    IncrementalReader everyTick;
    IncrementalReader chunked;
    IncrementalReader sometimes;
    uint32_t second = 20;
    auto tick = [&] {
        values[kValue] = second * 0.5;
        history.Sample(uint64_t(second) * kSecond);
        second += 20;
    };
    auto expectMirror = [&](const IncrementalReader& reader, const char* what) {
        std::vector<HistorySample> whole;
        uint32_t version = 0;
        history.GetHistoryData(0, whole, version);
        EXPECT_EQ(Pairs(std::vector<HistorySample>(reader.copy.begin(), reader.copy.end())), Pairs(whole))
            << what << " at " << second;
    };
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 15; ++i) {
            tick();
            everyTick.Read(history, 0, 1000);
            expectMirror(everyTick, "every tick");
            if (i % 2 == 0) {
                chunked.Read(history, 0, 2);
                expectMirror(chunked, "chunks of 2");
            }
            if (i == 3 || i == 14) {  // 11 ticks apart: the ring of 6 wrapped past it
                sometimes.Read(history, 0, 1000);
                expectMirror(sometimes, "sometimes");
            }
        }
        const int callsBefore = everyTick.calls;
        everyTick.Read(history, 0, 1000);
        EXPECT_EQ(everyTick.calls, callsBefore) << "nothing new: no call hands anything out";
        history.ResetHistory();
        everyTick.Read(history, 0, 1000);
        EXPECT_TRUE(everyTick.copy.empty()) << "a reset empties the reader's copy";
        second = 20;  // times recur after the reset
    }
    EXPECT_LE(chunked.largestChunk, 2u);
}

// A real capture replayed with the engine's tick: the samples of the packet and byte
// counts add up to the capture's packets and bytes (wire length and FCS), whatever
// the interval.
TEST(HistoryCaptureTest, CountSamplesAddUpToTheCapture) {
    for (const char* name : {"http.pcap", "mixed.pcap", "pop3.pcap"}) {
        auto engine = statstest::PhysicalEngine();
        HistoryDataMgrLocal history(*engine);
        const StatisticId packets = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets);
        const StatisticId bytes = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalBytes);
        for (uint32_t interval : {1u, 2u, 7u}) {
            history.AddHistory(HistoryKey{packets, interval, 60});
        }
        history.AddHistory(HistoryKey{bytes, 1, 60});
        PacketClock clock;
        const tracetest::Reference reference = tracetest::LoadReference(name);
        double referenceBytes = 0;
        for (uint32_t length : reference.wireLengths) {
            referenceBytes += length + VaEngine::kCrcLength;
        }
        uint32_t count = 0;
        uint64_t last = 0;
        size_t allocations = 0;
        statstest::ForEachFrame(name, engine->GetCrcLength(), [&](ConstructFrame& frame, const FrameData& record) {
            if (count++ == 0) {
                clock.Start(record.timestamp);
            }
            engine->Process(frame);
            uint64_t elapsed = 0;
            if (clock.Advance(record.timestamp, elapsed)) {
                engine->OnTimer(record.timestamp, elapsed);
                const size_t before = alloccount::Allocations();
                history.Sample(record.timestamp);
                allocations += alloccount::Allocations() - before;
            }
            last = record.timestamp;
        });
        // The end of the file samples once more, a whole interval later, so every series is due.
        history.Sample(last + 7 * kSecond);
        EXPECT_EQ(allocations, 0u) << "sampling allocated in " << name;
        for (uint32_t index = 0; index < 4; ++index) {
            std::vector<HistorySample> out;
            uint32_t version = 0;
            ASSERT_TRUE(history.GetHistoryData(index, out, version)) << name;
            double sum = 0;
            for (const HistorySample& sample : out) {
                sum += sample.value;
            }
            EXPECT_EQ(sum, index < 3 ? double(reference.count) : referenceBytes) << name << " series " << index;
        }
    }
}

}  // namespace
