// The physical and net/transport layers together over a large TCP-heavy capture
// (http.pcap repeated, LargeCapture.h): packets are read and parsed into frame
// records in chunks outside the timing, then VaEngine::Process (both layers; the
// application layer does nothing yet) is timed over each chunk. The physical layer
// alone, timed the same way over the same chunks, is the reference for the
// packets/s counters; the cases with and without checksum checks show their cost.
//
// BM_TransportChecksum: the TCP/UDP checksum of every segment of the capture
// (pseudo header and payload), in bytes/s beside a copy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "LargeCapture.h"
#include "basekit/DataBuffer.h"
#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/NetProcessor.h"
#include "probecore/stats/PhysicalProcessor.h"

using namespace benchcapture;

namespace {

enum class Work {
    Physical,     // the reference: the physical layer alone
    Net,          // both layers as the object comes: checksums and ICMP counters
    NetNoChecks,  // both layers, checksum checks off
    NetAll,       // both layers, every counter, IP hosts and IP matrix on
};

std::unique_ptr<VaEngine> MakeEngine(Work work, uint32_t linkSpeed) {
    auto engine = std::make_unique<VaEngine>(0, linkSpeed, 1, VaEngine::kCrcLength);
    NetOptions& options = engine->GetNet().options;
    if (work == Work::NetNoChecks) {
        options.ipChecksum = false;
        options.transChecksum = false;
    }
    if (work == Work::NetAll) {
        options = NetOptions{true, true, true, true, true, 5000, true, 5000};
    }
    engine->Initialize();
    return engine;
}

std::unique_ptr<DiskTraceFile> TcpCapture() {
    static const std::string path = MakePcap("http.pcap", BenchPackets(), 0);
    auto file = Open(path);
    if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        return nullptr;
    }
    return file;
}

void BM_PhysicalAndNet(benchmark::State& state, Work work) {
    auto file = TcpCapture();
    if (file == nullptr) {
        state.SkipWithError("no capture");
        return;
    }
    auto engine = MakeEngine(work, file->GetLinkSpeed());
    std::vector<ConstructFrame> frames;
    uint64_t packets = 0;
    for (auto _ : state) {
        packets += EnginePass(state, *file, *engine, frames, work == Work::Physical);
    }
    benchmark::DoNotOptimize(
        engine->GetStatistic(MakeStatisticId(kModuleNetAdvanced, NetProcessor::kBadTcpChecksums)));
    SetPacketRate(state, packets);
}

BENCHMARK_CAPTURE(BM_PhysicalAndNet, physical_reference, Work::Physical)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhysicalAndNet, net_default, Work::Net)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhysicalAndNet, net_no_checksums, Work::NetNoChecks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhysicalAndNet, net_all_on, Work::NetAll)->Unit(benchmark::kMillisecond);

// The TCP and UDP segments of one chunk of the capture, checksummed (or, for the
// reference, copied) again and again.
void BM_TransportChecksum(benchmark::State& state, bool copyOnly) {
    auto file = TcpCapture();
    if (file == nullptr) {
        state.SkipWithError("no capture");
        return;
    }
    DataBuffer buffer;
    Chunk chunk;
    uint32_t next = 0;
    ReadChunk(*file, next, buffer, chunk);
    std::vector<ConstructFrame> frames;
    frames.reserve(chunk.records.size());
    for (const FrameData& record : chunk.records) {
        ConstructFrame frame;
        ConstructFailures failures;
        frame.SetPacket(record, 0);
        frame.ConstructLogged(VaEngine::kCrcLength, failures);
        if (frame.IsIpv4() && (frame.ipProtocol == 6 || frame.ipProtocol == 17) && !frame.l4HeaderBad) {
            frames.push_back(frame);
        }
    }
    std::vector<uint8_t> copy(65536);
    uint64_t bytes = 0;
    uint32_t bad = 0;
    for (auto _ : state) {
        for (const ConstructFrame& frame : frames) {
            const uint32_t length = uint32_t(frame.ipPayloadLength);
            const uint8_t* segment = frame.data + frame.l4Offset;
            if (copyOnly) {
                std::memcpy(copy.data(), segment, length);
                benchmark::ClobberMemory();
            } else {
                const uint8_t pseudo[4] = {0, uint8_t(frame.ipProtocol), uint8_t(length >> 8),
                                           uint8_t(length)};
                const vec_t pieces[] = {
                    {frame.srcIp.Data(), 4}, {frame.dstIp.Data(), 4}, {pseudo, 4}, {segment, length}};
                bad += VaeUtil::CalcCheckSum(pieces, 4) != 0;
            }
            bytes += length;
        }
    }
    benchmark::DoNotOptimize(bad);
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["segments"] = double(frames.size());
}

BENCHMARK_CAPTURE(BM_TransportChecksum, copy_reference, true);
BENCHMARK_CAPTURE(BM_TransportChecksum, checksum, false);

}  // namespace
