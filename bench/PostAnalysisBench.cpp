// Full post analysis of a large capture: a trace-file object loads (opens and
// indexes) the file and replays every packet through an engine configured with
// the shipped defaults (every statistics module on). Reports packets/s of the
// analysis and the process's peak resident memory; when tshark is installed, the
// same file goes through tshark's endpoint, conversation and io statistics in the
// same run, and the ratio is reported.
//
// TARVINE_BENCH_FILE: a real capture to use instead of the one made from
// mixed.pcap (TARVINE_BENCH_PACKETS packets, see LargeCapture.h).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LargeCapture.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/engine/TraceFileObjLocal.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/PhysicalStat.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string BenchFile() {
    const char* given = std::getenv("TARVINE_BENCH_FILE");
    return given != nullptr ? given : benchcapture::LargeFile(TRACE_FILE_LIBPCAP);
}

// A configuration folder holding the shipped data files, as a first start has it.
std::string ShippedConfigDir() {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string dir = benchcapture::BenchDir() + "/tarvine-bench-config/";
    std::filesystem::create_directories(dir + "config");
    for (const auto& entry : std::filesystem::directory_iterator(program / "config")) {
        std::filesystem::copy_file(entry.path(), dir + "config/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return dir;
}

// Seconds tshark takes for the host, conversation and interval statistics; its peak resident
// memory in MiB into peak. Negative when tshark cannot be run.
double TimeTshark(const std::string& file, double& peak) {
    if (std::system("command -v tshark > /dev/null 2>&1") != 0) {
        return -1;
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execlp("tshark", "tshark", "-r", file.c_str(), "-q", "-z", "conv,ip", "-z", "endpoints,eth", "-z",
               "io,stat,0", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    peak = usage.ru_maxrss / 1024.0;
    return Seconds(start);
}

void BM_PostAnalysis(benchmark::State& state) {
    const std::string file = BenchFile();
    if (file.empty()) {
        state.SkipWithError("no capture");
        return;
    }
    ConfigManagerLocal config;
    config.SetBaseDir(ShippedConfigDir());
    config.LoadAll();
    double analysis = 0;
    double load = 0;
    uint64_t packets = 0;
    for (auto _ : state) {
        TraceFileObjLocal object(config);
        const Clock::time_point loading = Clock::now();
        if (object.Load(file, nullptr, nullptr) != RESULT_OK) {
            state.SkipWithError("the capture does not load");
            return;
        }
        load = Seconds(loading);
        const Clock::time_point start = Clock::now();
        if (object.DoPostAnalysis(nullptr, nullptr) != RESULT_OK) {
            state.SkipWithError("post analysis failed");
            return;
        }
        analysis = Seconds(start);
        packets = static_cast<uint64_t>(
            object.GetVaEngine()->GetStatistic(MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets)));
        state.SetIterationTime(load + analysis);
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["packets"] = static_cast<double>(packets);
    state.counters["analysis packets/s"] = packets / analysis;
    state.counters["load+analysis packets/s"] = packets / (load + analysis);
    state.counters["peak RSS MiB"] = usage.ru_maxrss / 1024.0;
    double tsharkPeak = 0;
    const double tshark = TimeTshark(file, tsharkPeak);
    if (tshark > 0) {
        state.counters["tshark packets/s"] = packets / tshark;
        state.counters["tshark peak RSS MiB"] = tsharkPeak;
        state.counters["ratio to tshark"] = tshark / (load + analysis);
    }
}

}  // namespace

BENCHMARK(BM_PostAnalysis)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
