// Frame records built per second over the large capture (LargeCapture.h), beside
// the plain read of the same packets in the same run: read only; read and
// ConstructFrame::Construct; read, construct and VaEngine::Process. Compare the
// packets/s counters of the three.
//
// A counting operator new shows what the per-packet path allocates, counted only
// inside Construct and Process. One untimed pass over the capture warms the engine
// up first (its first flows, hosts and reassembly entries; warmup_allocs counts
// them); the timed passes go on making new flows from the same records, and their
// allocs/packet must be 0.

#include <benchmark/benchmark.h>

#include <string>

#include "CountingNew.h"
#include "LargeCapture.h"
#include "basekit/DataBuffer.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"

using namespace benchcapture;

namespace {

enum class Work { Read, Construct, Process };

void BM_FrameRecords(benchmark::State& state, Work work) {
    auto file = Open(LargeFile(TRACE_FILE_LIBPCAP));
    if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        state.SkipWithError("no capture");
        return;
    }
    VaEngine engine(0, file->GetLinkSpeed(), 1, VaEngine::kCrcLength);
    engine.Initialize();
    DataBuffer buffer;
    ConstructFrame frame;
    ConstructFailures failures;
    uint64_t packets = 0;
    uint64_t allocations = 0;
    uint64_t sum = 0;
    // One pass over the capture; allocations inside the per-packet calls go to allocated.
    auto pass = [&](uint64_t& allocated) {
        for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
            FrameData record;
            if (file->GetPacket(i, &buffer, &record) != RESULT_OK) {
                continue;
            }
            ++packets;
            frame.SetPacket(record, i);
            if (work == Work::Read) {
                sum += record.data[record.capturedLength - 1];
                continue;
            }
            const uint64_t before = g_allocations.load(std::memory_order_relaxed);
            frame.ConstructLogged(engine.GetCrcLength(), failures);
            if (work == Work::Process) {
                engine.Process(frame);
            }
            allocated += g_allocations.load(std::memory_order_relaxed) - before;
            sum += frame.srcPort + frame.etherType;
        }
    };
    uint64_t warmupAllocations = 0;
    pass(warmupAllocations);
    packets = 0;
    for (auto _ : state) {
        pass(allocations);
    }
    benchmark::DoNotOptimize(sum);
    SetPacketRate(state, packets);
    state.counters["allocs/packet"] = packets ? double(allocations) / double(packets) : 0.0;
    state.counters["warmup_allocs"] = double(warmupAllocations);
    if (allocations != 0) {
        state.SkipWithError("the per-packet path allocated");
    }
}

BENCHMARK_CAPTURE(BM_FrameRecords, read, Work::Read)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameRecords, construct, Work::Construct)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameRecords, construct_and_process, Work::Process)->Unit(benchmark::kMillisecond);

}  // namespace
