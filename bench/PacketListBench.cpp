// The packet list over a large trace: scrolling through the row cache (rows
// fetched per scroll, record allocations after warm-up, cost per row against the
// engine's summary alone), and the filter and find jobs' progress and cancel.
//
// Run: TARVINE_BENCH_PACKETS=1000000 build-bench/bin/PacketListBench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "LargeCapture.h"
#include "gui/packet/PacketRowCache.h"
#include "probecore/engine/DissectEngineLocal.h"
#include "probecore/engine/Filter.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/RuleData.h"

#include "CountingNew.h"

namespace {

// The default shown columns and the protocol code, as the packet list asks.
const std::vector<int> kCodes = {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 10};
constexpr int32_t kPage = 30;

struct OpenTrace {
    OpenTrace() {
        file = benchcapture::Open(benchcapture::LargeFile(TRACE_FILE_LIBPCAP));
        if (file != nullptr && file->BuildIndex(nullptr, nullptr) == RESULT_OK) {
            engine = std::make_unique<DissectEngineLocal>(file.get());
        }
    }
    std::unique_ptr<DiskTraceFile> file;
    std::unique_ptr<DissectEngineLocal> engine;
};

OpenTrace& Trace() {
    static OpenTrace trace;
    return trace;
}

class EngineRows : public PacketRowCache::Owner {
public:
    explicit EngineRows(DissectEngineLocal* engine) : m_engine(engine) {}
    void FillRow(int32_t row, PacketRow& record) override {
        ++fetches;
        if (m_engine->FillSummary(uint32_t(row), kCodes, record) != RESULT_OK) {
            record.clear();
        }
    }
    uint64_t fetches = 0;

private:
    DissectEngineLocal* m_engine;
};

// Reference: the engine's summary of one row into a reused vector.
void BM_SummaryAlone(benchmark::State& state) {
    DissectEngineLocal* engine = Trace().engine.get();
    if (engine == nullptr) {
        state.SkipWithError("no capture");
        return;
    }
    const uint32_t count = engine->GetPacketCount();
    std::vector<std::string> out;
    uint32_t row = 0;
    const uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        out.clear();
        engine->GetSummary(row, kCodes, out);
        row = (row + 1) % count;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_row"] = double(g_allocations.load() - allocationsBefore) / double(state.iterations());
}
BENCHMARK(BM_SummaryAlone);

// Scrolls a page at a time down the whole list (wrapping): per row fetched, the
// time and allocations; per scroll, the rows fetched; and the row records the
// cache allocated after the first pass (should be 0).
void BM_ScrollPages(benchmark::State& state) {
    DissectEngineLocal* engine = Trace().engine.get();
    if (engine == nullptr) {
        state.SkipWithError("no capture");
        return;
    }
    const int32_t count = int32_t(engine->GetPacketCount());
    EngineRows rows(engine);
    PacketRowCache cache(&rows);
    int32_t top = 0;
    uint64_t scrolls = 0;
    uint64_t maxFetch = 0;
    // Warm-up: the pool reaches its size.
    for (int i = 0; i < 10; ++i, top += kPage) {
        cache.OnCacheHint(top, top + kPage - 1);
    }
    const size_t records = size_t(cache.GetRowCount()) + cache.GetPoolSize();
    rows.fetches = 0;
    const uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        const uint64_t before = rows.fetches;
        cache.OnCacheHint(top, top + kPage - 1);
        maxFetch = std::max(maxFetch, rows.fetches - before);
        ++scrolls;
        top += kPage;
        if (top + kPage >= count) {
            top = 0;
            cache.Clear();
        }
    }
    const uint64_t allocations = g_allocations.load() - allocationsBefore;
    state.SetItemsProcessed(int64_t(rows.fetches));
    state.counters["rows_per_scroll_max"] = double(maxFetch);
    state.counters["allocs_per_row"] = rows.fetches ? double(allocations) / double(rows.fetches) : 0.0;
    state.counters["cache_records_grown"] = double(size_t(cache.GetRowCount()) + cache.GetPoolSize() - records);
}
BENCHMARK(BM_ScrollPages);

struct ProgressLog {
    int reports = 0;
    // Set by the user's thread; the job sees it at its next progress call.
    std::atomic<bool> cancel{false};
};

bool Progress(void* context, unsigned) {
    auto* log = static_cast<ProgressLog*>(context);
    ++log->reports;
    return !log->cancel.load(std::memory_order_relaxed);
}

// Runs job on this thread while another thread cancels it after delay, as a user
// would; the milliseconds from the cancel to the job's return.
template <class Job>
double CancelLatencyMs(ProgressLog& log, std::chrono::milliseconds delay, Job job) {
    std::chrono::steady_clock::time_point cancelled;
    std::thread user([&] {
        std::this_thread::sleep_for(delay);
        cancelled = std::chrono::steady_clock::now();
        log.cancel.store(true, std::memory_order_relaxed);
    });
    job();
    const auto back = std::chrono::steady_clock::now();
    user.join();
    return std::chrono::duration<double, std::milli>(back - cancelled).count();
}

std::unique_ptr<Filter> PortFilter() {
    FilterData data;
    auto* ports = new RuleDataPort;
    ports->SetDirection(PAIR_EITHER);
    ports->SetPorts1(PORT_LIST, "80");
    ports->SetPorts2(PORT_ANY, "");
    data.AddRuleData(ports);
    return data.CreateFilter();
}

// A whole filter pass with its progress reports; then one cancelled by another
// thread 20 ms in, measured from the cancel to the return.
void BM_FilterAndCancel(benchmark::State& state) {
    DissectEngineLocal* engine = Trace().engine.get();
    if (engine == nullptr) {
        state.SkipWithError("no capture");
        return;
    }
    const std::unique_ptr<Filter> filter = PortFilter();
    int reports = 0;
    for (auto _ : state) {
        ProgressLog whole;
        engine->ApplyFilter(filter.get(), Progress, &whole);
        reports = whole.reports;
    }
    ProgressLog cancelled;
    const double cancelMs = CancelLatencyMs(cancelled, std::chrono::milliseconds(20),
                                            [&] { engine->ApplyFilter(filter.get(), Progress, &cancelled); });
    engine->ClearFilter();
    state.SetItemsProcessed(int64_t(state.iterations()) * engine->GetPacketCount());
    state.counters["progress_reports"] = reports;
    state.counters["cancel_ms"] = cancelMs;
}
BENCHMARK(BM_FilterAndCancel)->Unit(benchmark::kMillisecond)->Iterations(1);

// A find of bytes that are in no packet (the whole list), then one in the
// summaries and one in the decode trees, each cancelled 20 ms in.
void BM_FindAndCancel(benchmark::State& state) {
    DissectEngineLocal* engine = Trace().engine.get();
    if (engine == nullptr) {
        state.SkipWithError("no capture");
        return;
    }
    const std::string pattern("\xC7\xC5\xE3\x40\x61\x7A", 6);
    int reports = 0;
    int32_t found = 0;
    for (auto _ : state) {
        ProgressLog whole;
        found = engine->FindPacket(pattern, false, IDissectEngine::FIND_IN_HEX, 0, Progress, &whole);
        reports = whole.reports;
    }
    ProgressLog inSummary;
    const double summaryMs = CancelLatencyMs(inSummary, std::chrono::milliseconds(20), [&] {
        engine->FindPacket(pattern, false, IDissectEngine::FIND_IN_SUMMARY, 0, Progress, &inSummary);
    });
    ProgressLog inDetail;
    const double detailMs = CancelLatencyMs(inDetail, std::chrono::milliseconds(20), [&] {
        engine->FindPacket(pattern, false, IDissectEngine::FIND_IN_DETAIL, 0, Progress, &inDetail);
    });
    state.SetItemsProcessed(int64_t(state.iterations()) * engine->GetPacketCount());
    state.counters["found"] = found;
    state.counters["progress_reports"] = reports;
    state.counters["cancel_ms"] = summaryMs;
    state.counters["detail_cancel_ms"] = detailMs;
}
BENCHMARK(BM_FindAndCancel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
