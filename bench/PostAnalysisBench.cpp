// Full post analysis of a large capture: a trace-file object loads (opens and
// indexes) the file and replays every packet through an engine configured with
// the shipped defaults (every statistics module on). Reports packets/s of the
// analysis, its time (load included) over a plain libpcap read of the same file in
// the same run (in a fresh process: "ratio to libpcap", best of interleaved
// rounds), the CPU time of the analysis's threads over the CPU time of that read
// ("cpu ratio to libpcap", best of the same rounds), and the process's
// peak resident memory; when tshark is installed, the same file goes through
// tshark's endpoint, conversation and io statistics in the same run, and the ratio
// is reported. A second case indexes the capture and reads every packet beside the
// same reference; a third cancels running analyses from another thread and
// reports how long each took to stop.
//
// TARVINE_BENCH_FILE: a real capture to use instead of the one made from
// mixed.pcap (TARVINE_BENCH_PACKETS packets, see LargeCapture.h).
// TARVINE_BENCH_ROUNDS: rounds of the reference and the analysis (default 3).

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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

// CPU seconds of the whole process so far (every thread, user and system).
double ProcessCpuSeconds() {
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::string BenchFile() {
    const char* given = std::getenv("TARVINE_BENCH_FILE");
    return given != nullptr ? given : benchcapture::LargeFile(TRACE_FILE_LIBPCAP);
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

// Interleaved rounds of the libpcap reference and the post analysis: the best of
// each is compared, so that a burst of other work on a shared machine moves
// neither figure alone. TARVINE_BENCH_ROUNDS: how many (default 3).
int Rounds() {
    const char* rounds = std::getenv("TARVINE_BENCH_ROUNDS");
    return rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : 3;
}

void BM_PostAnalysis(benchmark::State& state) {
    const std::string file = BenchFile();
    if (file.empty()) {
        state.SkipWithError("no capture");
        return;
    }
    ConfigManagerLocal config;
    config.SetBaseDir(benchcapture::ShippedConfigDir());
    config.LoadAll();
    double libpcap = 1e9;
    double libpcapCpu = 1e9;
    double analysis = 1e9;
    double load = 1e9;
    double total = 1e9;
    double analysisCpu = 1e9;
    uint64_t packets = 0;
    for (auto _ : state) {
        for (int round = 0, rounds = Rounds(); round < rounds; ++round) {
            const benchcapture::LibpcapRead read = benchcapture::ReadWithLibpcap(file);
            if (read.seconds <= 0 || read.cpuSeconds <= 0) {
                state.SkipWithError("no libpcap reference");
                return;
            }
            libpcap = std::min(libpcap, read.seconds);
            libpcapCpu = std::min(libpcapCpu, read.cpuSeconds);
            TraceFileObjLocal object(config);
            const Clock::time_point loading = Clock::now();
            if (object.Load(file, nullptr, nullptr) != RESULT_OK) {
                state.SkipWithError("the capture does not load");
                return;
            }
            const double loaded = Seconds(loading);
            const Clock::time_point start = Clock::now();
            const double cpuStart = ProcessCpuSeconds();
            if (object.DoPostAnalysis(nullptr, nullptr) != RESULT_OK) {
                state.SkipWithError("post analysis failed");
                return;
            }
            const double analysed = Seconds(start);
            analysisCpu = std::min(analysisCpu, ProcessCpuSeconds() - cpuStart);
            load = std::min(load, loaded);
            analysis = std::min(analysis, analysed);
            total = std::min(total, loaded + analysed);
            packets = static_cast<uint64_t>(object.GetVaEngine()->GetStatistic(
                MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets)));
        }
        state.SetIterationTime(total);
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["packets"] = static_cast<double>(packets);
    state.counters["analysis packets/s"] = packets / analysis;
    state.counters["load+analysis packets/s"] = packets / total;
    state.counters["libpcap ms"] = libpcap * 1000;
    state.counters["load ms"] = load * 1000;
    state.counters["analysis ms"] = analysis * 1000;
    // Of every thread the analysis runs on: above "analysis ms" when they overlap.
    state.counters["analysis cpu ms"] = analysisCpu * 1000;
    state.counters["libpcap cpu ms"] = libpcapCpu * 1000;
    // The aims: load and analysis together within 3 reads by libpcap in wall time,
    // and the analysis's CPU time on all its threads within 2.5 of libpcap's.
    state.counters["ratio to libpcap"] = total / libpcap;
    state.counters["cpu ratio to libpcap"] = analysisCpu / libpcapCpu;
    state.counters["peak RSS MiB"] = usage.ru_maxrss / 1024.0;
    double tsharkPeak = 0;
    const double tshark = TimeTshark(file, tsharkPeak);
    if (tshark > 0) {
        state.counters["tshark packets/s"] = packets / tshark;
        state.counters["tshark peak RSS MiB"] = tsharkPeak;
        state.counters["ratio to tshark"] = tshark / total;
    }
}

// Index the capture and read every packet with its bytes, beside the libpcap
// reference, in interleaved rounds (best of each): what post analysis reads.
void BM_IndexAndRead(benchmark::State& state) {
    const std::string file = BenchFile();
    if (file.empty()) {
        state.SkipWithError("no capture");
        return;
    }
    double libpcap = 1e9;
    double ours = 1e9;
    uint64_t sum = 0;
    for (auto _ : state) {
        for (int round = 0, rounds = Rounds(); round < rounds; ++round) {
            const double read = benchcapture::LibpcapReadSeconds(file);
            if (read <= 0) {
                state.SkipWithError("no libpcap reference");
                return;
            }
            libpcap = std::min(libpcap, read);
            const Clock::time_point start = Clock::now();
            auto trace = benchcapture::Open(file);
            if (trace == nullptr || trace->BuildIndex(nullptr, nullptr) != RESULT_OK) {
                state.SkipWithError("the capture does not load");
                return;
            }
            DataBuffer buffer;
            FrameData frame;
            for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
                if (trace->GetPacket(i, &buffer, &frame) == RESULT_OK && frame.capturedLength != 0) {
                    sum += frame.data[frame.capturedLength - 1];
                }
            }
            ours = std::min(ours, Seconds(start));
        }
        state.SetIterationTime(ours);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["libpcap ms"] = libpcap * 1000;
    state.counters["index+read ms"] = ours * 1000;
    state.counters["ratio to libpcap"] = ours / libpcap;
}

// What the progress callback of a cancelled run sees: the cancel comes from another
// thread, as the user's does.
struct CancelProbe {
    std::atomic<unsigned> percent{0};
    std::atomic<bool> cancelled{false};
};

bool CancelProgress(void* context, unsigned percent) {
    auto* probe = static_cast<CancelProbe*>(context);
    probe->percent.store(percent, std::memory_order_relaxed);
    return !probe->cancelled.load(std::memory_order_acquire);
}

// A post analysis cancelled from a second thread at 10, 50 and 90 % of the capture:
// the time from the cancel to DoPostAnalysis's return (engine finish included); the
// largest of the three is "cancel ms".
void BM_PostAnalysisCancel(benchmark::State& state) {
    const std::string file = BenchFile();
    if (file.empty()) {
        state.SkipWithError("no capture");
        return;
    }
    ConfigManagerLocal config;
    config.SetBaseDir(benchcapture::ShippedConfigDir());
    config.LoadAll();
    double worst = 0;
    for (auto _ : state) {
        for (const unsigned at : {10u, 50u, 90u}) {
            TraceFileObjLocal object(config);
            if (object.Load(file, nullptr, nullptr) != RESULT_OK) {
                state.SkipWithError("the capture does not load");
                return;
            }
            CancelProbe probe;
            Clock::time_point cancelledAt;
            std::thread canceller([&] {
                while (probe.percent.load(std::memory_order_relaxed) < at) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                cancelledAt = Clock::now();
                probe.cancelled.store(true, std::memory_order_release);
            });
            const uint32_t result = object.DoPostAnalysis(CancelProgress, &probe);
            const Clock::time_point returned = Clock::now();
            canceller.join();
            if (result != RESULT_CANCELLED) {
                state.SkipWithError("the run ended before the cancel");
                return;
            }
            const double taken = std::chrono::duration<double>(returned - cancelledAt).count();
            state.counters["cancel ms at " + std::to_string(at) + "%"] = taken * 1000;
            worst = std::max(worst, taken);
        }
        state.SetIterationTime(worst);
    }
    state.counters["cancel ms"] = worst * 1000;
}

}  // namespace

BENCHMARK(BM_PostAnalysis)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAndRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostAnalysisCancel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
