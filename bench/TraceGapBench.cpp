// Post analysis of a trace with long idle gaps: mixed.pcap 200 times, each round
// an hour after the one before (66 200 packets, 199 gaps of about an hour),
// through an engine configured with the shipped defaults, their graphs' history
// sampled every `interval` seconds (1: as shipped; 600: the longest the graph
// editor allows, so each gap holds many sampling times of every series). Load is
// untimed; the run is timed whole, its ticks included: a gap must cost a bounded
// number of ticks whatever its length and the history's intervals.
//
// Counters: packets, and "samples" = the samples the first series holds (its
// ring keeps the last ones).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LargeCapture.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/engine/TraceFileObjLocal.h"
#include "probecore/include/IHistoryDataMgr.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/PhysicalStat.h"

namespace {

constexpr uint32_t kGapRounds = 200;
constexpr uint32_t kRoundSeconds = 3600;
constexpr uint64_t kMixedPackets = 331;

// The shipped configuration with every graph sampled every interval seconds, in a
// folder of its own; any graph file an earlier run saved there is dropped.
std::string GapConfigDir(int64_t interval) {
    const std::string dir = benchcapture::ShippedConfigDir("tarvine-bench-gap-config-" + std::to_string(interval));
    std::filesystem::remove(dir + "config/graph.xml");
    std::ifstream in(dir + "config/graph.dft");
    std::stringstream text;
    text << in.rdbuf();
    std::string graphs = text.str();
    const std::string shipped = "<graph.interval>1<";
    const std::string wanted = "<graph.interval>" + std::to_string(interval) + "<";
    for (size_t at = graphs.find(shipped); at != std::string::npos; at = graphs.find(shipped, at + wanted.size())) {
        graphs.replace(at, shipped.size(), wanted);
    }
    in.close();
    std::ofstream(dir + "config/graph.dft", std::ios::trunc) << graphs;
    return dir;
}

void BM_GapPostAnalysis(benchmark::State& state) {
    const std::string file =
        benchcapture::MakePcap("mixed.pcap", kGapRounds * kMixedPackets, 0, kRoundSeconds);
    if (file.empty()) {
        state.SkipWithError("no capture");
        return;
    }
    ConfigManagerLocal config;
    config.SetBaseDir(GapConfigDir(state.range(0)));
    config.LoadAll();
    double packets = 0;
    size_t samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TraceFileObjLocal object(config);
            if (object.Load(file, nullptr, nullptr) != RESULT_OK) {
                state.SkipWithError("the capture does not load");
                return;
            }
            state.ResumeTiming();
            if (object.DoPostAnalysis(nullptr, nullptr) != RESULT_OK) {
                state.SkipWithError("post analysis failed");
                return;
            }
            state.PauseTiming();
            IVaEngine* engine = object.GetVaEngine();
            packets = engine->GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets));
            std::vector<HistorySample> series;
            uint32_t version = 0;
            samples = engine->GetHistoryDataMgr()->GetHistoryData(0, series, version) ? series.size() : 0;
        }
        state.ResumeTiming();
    }
    state.counters["packets"] = packets;
    state.counters["samples"] = double(samples);
}

BENCHMARK(BM_GapPostAnalysis)
    ->ArgName("interval")
    ->Arg(1)
    ->Arg(600)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
