// Decoding rates of the packet list and the decode view over real captures:
// summary columns (no tree) and the full tree, beside the trace-file read rate
// of the same file, all in packets per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "basekit/ProtocolTree.h"
#include "dissect/DissectEngine.h"
#include "dissect/TraceFileFactory.h"

namespace {

// mixed.pcap: the largest capture, every protocol; http.pcap: TCP-heavy.
const char* const kCaptures[] = {"mixed.pcap", "http.pcap"};

const std::vector<int> kAllColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::unique_ptr<DiskTraceFile> Open(benchmark::State& state) {
    const char* name = kCaptures[state.range(0)];
    state.SetLabel(name);
    DiskTraceFile* file = nullptr;
    const std::string path = std::string(TARVINE_CAPTURES) + "/" + name;
    if (TraceFileFactory::CreateTraceFile(path.c_str(), file) != RESULT_OK ||
        file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        delete file;
        state.SkipWithError(("cannot open " + path).c_str());
        return nullptr;
    }
    return std::unique_ptr<DiskTraceFile>(file);
}

void Finish(benchmark::State& state, uint32_t packets) {
    state.SetItemsProcessed(int64_t(state.iterations()) * packets);
}

// The floor under both decode rates: reading each packet's bytes.
void BM_ReadPackets(benchmark::State& state) {
    const std::unique_ptr<DiskTraceFile> trace = Open(state);
    if (!trace) {
        return;
    }
    DataBuffer buffer;
    FrameData frame;
    for (auto _ : state) {
        for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
            benchmark::DoNotOptimize(trace->GetPacket(i, &buffer, &frame));
        }
    }
    Finish(state, trace->GetPacketCount());
}
BENCHMARK(BM_ReadPackets)->DenseRange(0, 1);

// A packet-list row per packet: all sixteen columns, no tree.
void BM_SummaryColumns(benchmark::State& state) {
    const std::unique_ptr<DiskTraceFile> trace = Open(state);
    if (!trace) {
        return;
    }
    DissectEngine engine(trace.get());
    std::vector<std::string> row;
    for (auto _ : state) {
        for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
            row.clear();
            benchmark::DoNotOptimize(engine.GetSummary(i, kAllColumns, row));
        }
    }
    Finish(state, trace->GetPacketCount());
}
BENCHMARK(BM_SummaryColumns)->DenseRange(0, 1);

// The decode view: the whole tree of each packet, checksums included.
void BM_DetailTree(benchmark::State& state) {
    const std::unique_ptr<DiskTraceFile> trace = Open(state);
    if (!trace) {
        return;
    }
    DissectEngine engine(trace.get());
    ProtocolTree root;
    for (auto _ : state) {
        for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
            root.DeleteChildren();
            benchmark::DoNotOptimize(engine.GetDetail(i, &root));
        }
    }
    Finish(state, trace->GetPacketCount());
}
BENCHMARK(BM_DetailTree)->DenseRange(0, 1);

}  // namespace
