// Index building and reading every packet of a large capture (LargeCapture.h),
// for each trace format, beside a plain libpcap pcap_next_ex loop over the same
// file. Compare the packets/s counters: ours does less work than libpcap (no
// per-packet callback state, no copy into a pcap_pkthdr), so it should be at or
// above it. Index-and-read also reads the same packets with libpcap in each
// iteration (untimed, in a fresh process, see LibpcapReadSeconds) and reports its
// time over libpcap's as "ratio to libpcap".

#include <benchmark/benchmark.h>
#include <pcap/pcap.h>

#include <chrono>
#include <string>

#include "LargeCapture.h"
#include "dissect/ClearSightTraceFile.h"
#include "dissect/LibPcapTraceFile.h"
#include "dissect/SnifferTraceFile.h"

using namespace benchcapture;

namespace {

void BM_BuildIndex(benchmark::State& state, TraceFileType type) {
    const std::string path = LargeFile(type);
    auto file = Open(path);
    if (file == nullptr) {
        state.SkipWithError("no capture");
        return;
    }
    uint64_t packets = 0;
    for (auto _ : state) {
        file->BuildIndex(nullptr, nullptr);
        packets += file->GetPacketCount();
    }
    SetPacketRate(state, packets);
}

// Index, then every packet with its bytes: what loading a file and one pass of
// post analysis cost.
void BM_IndexAndReadAll(benchmark::State& state, TraceFileType type, uint32_t snapLength) {
    const std::string path = LargeFile(type, snapLength);
    if (path.empty()) {
        state.SkipWithError("no capture");
        return;
    }
    // The same packets in a libpcap file, read by libpcap in every iteration, untimed.
    const std::string reference = LargeFile(TRACE_FILE_LIBPCAP, snapLength);
    double ours = 0;
    double libpcap = 0;
    uint64_t packets = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        libpcap += LibpcapReadSeconds(reference);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        auto file = Open(path);
        file->BuildIndex(nullptr, nullptr);
        DataBuffer buffer;
        for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
            FrameData frame;
            if (file->GetPacket(i, &buffer, &frame) == RESULT_OK) {
                bytes += frame.data[frame.capturedLength - 1];
                ++packets;
            }
        }
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(bytes);
    SetPacketRate(state, packets);
    if (libpcap > 0) {
        state.counters["ratio to libpcap"] = ours / libpcap;
    }
}

void BM_LibpcapNextEx(benchmark::State& state, uint32_t snapLength) {
    const std::string path = LargeFile(TRACE_FILE_LIBPCAP, snapLength);
    uint64_t packets = 0;
    for (auto _ : state) {
        const uint64_t read = path.empty() ? 0 : LibpcapReadAll(path);
        if (read == 0) {
            state.SkipWithError("no libpcap or no capture");
            return;
        }
        packets += read;
    }
    SetPacketRate(state, packets);
}

// Whole frames, and frames cut to 96 bytes as a capture with that snap length
// stores them (mostly headers: many more records per byte).
constexpr uint32_t kWhole = 0;
constexpr uint32_t kSnap96 = 96;

BENCHMARK_CAPTURE(BM_LibpcapNextEx, whole, kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexAndReadAll, libpcap, TRACE_FILE_LIBPCAP, kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibpcapNextEx, snap96, kSnap96)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexAndReadAll, libpcap_snap96, TRACE_FILE_LIBPCAP, kSnap96)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexAndReadAll, sniffer, TRACE_FILE_SNIFFER, kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexAndReadAll, clearsight, TRACE_FILE_CLEARSIGHT, kWhole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildIndex, libpcap, TRACE_FILE_LIBPCAP)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildIndex, sniffer, TRACE_FILE_SNIFFER)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildIndex, clearsight, TRACE_FILE_CLEARSIGHT)->Unit(benchmark::kMillisecond);

}  // namespace
