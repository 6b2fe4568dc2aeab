// Decoding rates of the packet list and the decode view over real captures:
// summary columns (no tree) and the full tree, beside the trace-file read rate
// of the same file, all in packets per second. Each capture also runs cut to a
// 96-byte snap length (most frames then end inside a header or payload), and
// every case reports the heap allocations it made per packet.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "LargeCapture.h"
#include "basekit/ProtocolTree.h"
#include "dissect/DissectEngine.h"
#include "dissect/TraceFileFactory.h"

#include "CountingNew.h"

namespace {

struct BenchCapture {
    const char* name;
    uint32_t snapLength;  // 0: whole frames
};
// mixed.pcap: the largest capture, every protocol; http.pcap: TCP-heavy.
const BenchCapture kCaptures[] = {
    {"mixed.pcap", 0},
    {"http.pcap", 0},
    {"mixed.pcap", 96},
    {"http.pcap", 96},
};

const std::vector<int> kAllColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The capture of argument 0, indexed; the label names it, then labelSuffix.
std::unique_ptr<DiskTraceFile> Open(benchmark::State& state, const char* labelSuffix = "") {
    const BenchCapture& capture = kCaptures[state.range(0)];
    const std::string path = benchcapture::MakePcap(capture.name, 0, capture.snapLength);
    state.SetLabel(std::string(capture.name) + (capture.snapLength != 0 ? " snap 96" : " whole") +
                   labelSuffix);
    DiskTraceFile* file = nullptr;
    if (path.empty() || TraceFileFactory::CreateTraceFile(path.c_str(), file) != RESULT_OK ||
        file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        delete file;
        state.SkipWithError(("cannot open " + path).c_str());
        return nullptr;
    }
    return std::unique_ptr<DiskTraceFile>(file);
}

// Rates per packet; allocations per packet over the timed loop (the first pass
// included, so a cache that fills once shows as a fraction).
class Counting {
public:
    explicit Counting(benchmark::State& state) : m_state(state), m_start(g_allocations.load()) {}
    void Finish(uint32_t packets) {
        const double total = double(m_state.iterations()) * packets;
        m_state.SetItemsProcessed(int64_t(total));
        m_state.counters["allocs/packet"] = double(g_allocations.load() - m_start) / total;
    }

private:
    benchmark::State& m_state;
    uint64_t m_start;
};

// The floor under both decode rates: reading each packet's bytes.
void BM_ReadPackets(benchmark::State& state) {
    const std::unique_ptr<DiskTraceFile> trace = Open(state);
    if (!trace) {
        return;
    }
    DataBuffer buffer;
    FrameData frame;
    Counting counting(state);
    for (auto _ : state) {
        for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
            benchmark::DoNotOptimize(trace->GetPacket(i, &buffer, &frame));
        }
    }
    counting.Finish(trace->GetPacketCount());
}
BENCHMARK(BM_ReadPackets)->DenseRange(0, 3);

// A packet-list row per packet: all sixteen columns, no tree. Second argument 0:
// appended to a vector cleared for each row; 1: written over one reused row, as
// the packet list asks for them.
void BM_SummaryColumns(benchmark::State& state) {
    const bool reused = state.range(1) != 0;
    const std::unique_ptr<DiskTraceFile> trace = Open(state, reused ? ", reused row" : ", appended");
    if (!trace) {
        return;
    }
    DissectEngine engine(trace.get());
    std::vector<std::string> row;
    Counting counting(state);
    for (auto _ : state) {
        for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
            if (reused) {
                benchmark::DoNotOptimize(engine.FillSummary(i, kAllColumns, row));
            } else {
                row.clear();
                benchmark::DoNotOptimize(engine.GetSummary(i, kAllColumns, row));
            }
        }
    }
    counting.Finish(trace->GetPacketCount());
}
BENCHMARK(BM_SummaryColumns)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

// The decode alone, into the caller's record: what filters and statistics pay
// per packet.
void BM_PacketInfo(benchmark::State& state) {
    const std::unique_ptr<DiskTraceFile> trace = Open(state);
    if (!trace) {
        return;
    }
    DissectEngine engine(trace.get());
    DataBuffer buffer;
    PacketInfo info;
    Counting counting(state);
    for (auto _ : state) {
        for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
            benchmark::DoNotOptimize(engine.GetPacketInfo(i, &buffer, &info));
        }
    }
    counting.Finish(trace->GetPacketCount());
}
BENCHMARK(BM_PacketInfo)->DenseRange(0, 3);

// The decode view: the whole tree of each packet, checksums included.
void BM_DetailTree(benchmark::State& state) {
    const std::unique_ptr<DiskTraceFile> trace = Open(state);
    if (!trace) {
        return;
    }
    DissectEngine engine(trace.get());
    ProtocolTree root;
    Counting counting(state);
    for (auto _ : state) {
        for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
            root.DeleteChildren();
            benchmark::DoNotOptimize(engine.GetDetail(i, &root));
        }
    }
    counting.Finish(trace->GetPacketCount());
}
BENCHMARK(BM_DetailTree)->DenseRange(0, 3);

}  // namespace
