// A monitor's history on a live line holds the frames the same way a trace's
// does: seconds counted from the generation's first frame, each frame in the
// second its own time lies in, idle seconds as samples of 0 over their second.
// A ramp and bursts after idle go out of a veth pair the test makes while a packet
// socket of the test records every frame with its kernel time; the Packets
// series, read as the graphs read it (GetHistorySince), is checked sample by
// sample against the record, before a Reset All and after one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FrameRecorder.h"
#include "LiveTestSupport.h"
#include "basekit/VaeUtil.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/engine/MonitorObjLocal.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/PhysicalStat.h"

namespace {

using configtest::TempDir;
using livetest::FrameRecorder;
using livetest::FramesWithin;
using livetest::VethPair;
using livetest::WaitUntil;
constexpr uint64_t kLiveSecond = 1000000000;

// Frames a second: a ramp, then bursts with idle seconds between them.
const std::vector<int> kRamp = {10, 30, 50, 70, 90, 40, 0, 40, 0, 60, 0, 0, 20};
const std::vector<int> kAfterReset = {25, 0, 45, 15};

// Sends counts[k] frames in second k, in ten slots 100 ms apart, half a slot
// after the whole second, the very first frame at once.
void SendSeconds(const VethPair& veth, const std::vector<int>& counts, uint32_t& number) {
    // From 10 ms after a whole second of the system clock: the seconds from the
    // first frame then hold what a reference capture's whole seconds hold.
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_until(std::chrono::floor<std::chrono::seconds>(now) + std::chrono::milliseconds(1010));
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (size_t k = 0; k < counts.size(); ++k) {
        for (int slot = 0; slot < 10; ++slot) {
            const int n = counts[k] / 10 + (slot < counts[k] % 10 ? 1 : 0);
            const int ms = k == 0 && slot == 0 ? 0 : int(k) * 1000 + slot * 100 + 50;
            std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(veth.Send(livetest::NumberedFrame(number++)));
            }
        }
    }
}

uint64_t EndOf(const HistorySample& sample) {
    return uint64_t(sample.time) * kLiveSecond + sample.nanos;
}

// The whole series of index, as a graph reads it, and where its first sample begins.
std::vector<HistorySample> ReadSeries(IHistoryDataMgr& history, int index, uint64_t& start) {
    HistoryCursor cursor;
    HistoryChunk chunk;
    std::vector<HistorySample> all;
    std::vector<HistorySample> some;
    while (history.GetHistorySince(uint32_t(index), cursor, some, chunk, 64)) {
        if (chunk.restart) {
            all.clear();
        }
        all.insert(all.end(), some.begin(), some.end());
        start = chunk.start;
    }
    return all;
}

}  // namespace

TEST(LiveHistoryTest, EachSampleHoldsTheFramesOfItsSecondFromTheFirstFrame) {
    SKIP_UNLESS_LIVE();
    VethPair veth;
    ASSERT_TRUE(veth.Made());
    TempDir dir;
    // The program's default graphs, where a program finds them.
    std::filesystem::create_directories(dir.Path() + "config");
    std::filesystem::copy_file(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/graph.dft", dir.Path() + "config/graph.dft");
    ConfigManagerLocal config;
    config.SetBaseDir(dir.Path());
    config.LoadAll();
    GraphSetting packets;
    ASSERT_TRUE(config.GetGraphConfig()->GetGraph(L"Packets", packets)) << "the shipped graphs";
    MonitorObjLocal monitor;
    monitor.SetConfigManager(&config);
    FrameRecorder recorder(veth.Capture());
    ASSERT_TRUE(recorder.Ok());
    ASSERT_TRUE(monitor.Start(veth.Adapter(), true));
    IVaEngine* engine = monitor.GetVaEngine();
    uint32_t id = 0;
    ASSERT_FALSE(packets.statistics.empty());
    ASSERT_TRUE(engine->GetRegisterMgr()->ConvertToTrueID(packets.statistics[0], id));
    ASSERT_EQ(id, uint32_t(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets)));
    IHistoryDataMgr& history = *engine->GetHistoryDataMgr();
    const int index = history.FindHistory(packets.GetHistoryKey(id));
    ASSERT_GE(index, 0) << "the monitor's engine keeps the Packets series";

    struct Round {
        const char* what;
        const std::vector<int>* counts;
    };
    uint32_t number = 0;
    size_t recordedBefore = 0;
    for (const Round& round : {Round{"from the monitor's start", &kRamp}, Round{"after Reset All", &kAfterReset}}) {
        SCOPED_TRACE(round.what);
        if (round.counts == &kAfterReset) {
            monitor.ResetStatistics();
            recordedBefore = recorder.Times().size();
        }
        // Some quiet first: the wall clock ticks before the first frame sample nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        SendSeconds(veth, *round.counts, number);
        ASSERT_TRUE(WaitUntil([&] { return recorder.Times().size() == number; })) << "the record is whole";
        std::vector<uint64_t> times = recorder.Times();
        times.erase(times.begin(), times.begin() + long(recordedBefore));
        ASSERT_FALSE(times.empty());
        const uint64_t first = times.front();
        // The seconds of the round close: the one the last frame lies in, and one idle after it.
        const uint64_t lastSecondEnd = first + ((times.back() - first) / kLiveSecond + 2) * kLiveSecond;
        uint64_t start = 0;
        std::vector<HistorySample> samples;
        ASSERT_TRUE(WaitUntil(
            [&] {
                samples = ReadSeries(history, index, start);
                return !samples.empty() && EndOf(samples.back()) >= lastSecondEnd;
            },
            std::chrono::seconds(8)));
        EXPECT_EQ(start, first) << "the generation's first sample begins at its first frame";
        double counted = 0.0;
        int exact = 0;
        for (size_t k = 0; k < samples.size(); ++k) {
            const uint64_t from = first + k * kLiveSecond;
            const int frames = FramesWithin(times, from, from + kLiveSecond);
            EXPECT_EQ(EndOf(samples[k]), from + kLiveSecond) << "sample " << k << " ends a whole second after its start";
            EXPECT_EQ(samples[k].value, double(frames)) << "sample " << k << " over [" << from << ", " << from + kLiveSecond
                                                        << ")";
            exact += samples[k].value == double(frames) ? 1 : 0;
            counted += samples[k].value;
        }
        EXPECT_EQ(counted, double(times.size())) << "every recorded frame is in a sample";
        std::printf("%s: first frame %llu.%06llu, %d of %zu samples exact:", round.what,
                    static_cast<unsigned long long>(first / kLiveSecond),
                    static_cast<unsigned long long>(first % kLiveSecond / 1000), exact, samples.size());
        for (const HistorySample& sample : samples) {
            std::printf(" %g", sample.value);
        }
        std::printf("\n  recorded, whole system seconds:");
        const uint64_t second = first / kLiveSecond * kLiveSecond;
        for (size_t k = 0; k < samples.size(); ++k) {
            std::printf(" %d", FramesWithin(times, second + k * kLiveSecond, second + (k + 1) * kLiveSecond));
        }
        std::printf("\n");
    }
    monitor.Stop();
}
