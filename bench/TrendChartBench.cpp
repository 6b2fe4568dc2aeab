// The trend chart over the largest history a graph keeps: 20 series of 172 800
// samples (48 hours at one a second).
//
// - HistoryRead/*: what one GUI refresh holds the history's lock for after one
//   new sample per series: the whole-series copy against the incremental read.
//   The lock is held for the call's copy, so the call's time is the bound on the
//   packet thread's wait.
// - TrendCurves: the data side of one paint (binary search for the window, one
//   vertex per pixel column) for a 1000-pixel-wide chart.
// - TrendPaint: a whole paint of the chart into a 1000 × 400 picture, through the
//   anti-aliased context; needs a display (run under xvfb-run), skipped without one.
//
// Run: xvfb-run -a build-bench/bin/TrendChartBench
//
// Bounds (8-core development machine, loaded): a paint under 5 ms (measured about
// 1.5 ms for 20 curves of 302 vertices); a zoomed-out window of 1200 s gives 1000
// vertices per curve, one per column, from 1202 points. A refresh's read of the
// history: about 10 ms for 20 whole series before (0.5 ms of lock per series,
// growing with its length), a few microseconds for 20 incremental reads after
// (one sample each; never more than TrendDataset::kFetchChunk per lock).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <memory>
#include <vector>

#include "GuiStart.h"
#include "gui/overview/MyPlotModel.h"
#include "gui/overview/TrendPlot.h"
#include "probecore/engine/HistoryDataMgrLocal.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/include/StatisticId.h"

namespace {

constexpr uint32_t kSeries = 20;
constexpr uint32_t kSamples = HistoryDataMgrLocal::kMaxCapacity;  // 172 800
constexpr uint32_t kStart = 1765500000;

// An engine whose history holds kSeries full series, and the time of the next tick.
struct FullHistory {
    FullHistory() : engine(0, 0, 0) {
        for (uint32_t s = 0; s < kSeries; ++s) {
            keys.push_back(HistoryKey{MakeStatisticId(kModulePhyGeneral, 100 + s), 1, 2880});
            engine.GetHistory().AddHistory(keys.back());
        }
        for (uint32_t i = 0; i < kSamples; ++i) {
            Tick();
        }
    }
    void Tick() { engine.GetHistory().Sample(uint64_t(next++) * PacketClock::kSecond); }

    VaEngineLocal engine;
    std::vector<HistoryKey> keys;
    uint32_t next = kStart;
};

FullHistory& History() {
    static FullHistory history;
    return history;
}

// The series as the graph of a chart: one TrendDataset each, all refreshed.
class HistoryModel : public PlotModel {
public:
    explicit HistoryModel(FullHistory& history) {
        unsigned palette = 0;
        for (const HistoryKey& key : history.keys) {
            m_datasets.push_back(std::make_unique<TrendDataset>(&history.engine, key, NextPaletteColour(palette)));
        }
        Update();
    }
    void Update() override {
        for (auto& dataset : m_datasets) {
            dataset->Refresh();
        }
    }
    wxString GetTitle() override { return "History"; }
    int GetCount() override { return int(m_datasets.size()); }
    void GetDatasets(std::vector<YDataset*>& out) override {
        for (auto& dataset : m_datasets) {
            out.push_back(dataset.get());
        }
    }
    int GetInterval() override { return 1; }
    double GetMinX() override { return m_datasets.front()->GetMinX(); }
    double GetMaxX() override { return m_datasets.front()->GetMaxX(); }
    double GetMinY() override { return 0.0; }
    double GetMaxY() override { return 1.0; }
    void GetVisibleDatasets(std::vector<XyDataset*>& out) override {
        for (auto& dataset : m_datasets) {
            out.push_back(dataset.get());
        }
    }

private:
    std::vector<std::unique_ptr<TrendDataset>> m_datasets;
};

// Before: every refresh copies every series whole (the version moved by one sample).
void HistoryReadWhole(benchmark::State& state) {
    FullHistory& history = History();
    IHistoryDataMgr& manager = history.engine.GetHistory();
    std::vector<std::vector<HistorySample>> copies(kSeries);
    std::vector<uint32_t> versions(kSeries, 0);
    for (auto _ : state) {
        state.PauseTiming();
        history.Tick();
        state.ResumeTiming();
        for (uint32_t s = 0; s < kSeries; ++s) {
            manager.GetHistoryData(s, copies[s], versions[s]);
        }
    }
    state.counters["samples/series"] = double(copies[0].size());
}

// After: every refresh takes the one new sample per series.
void HistoryReadIncremental(benchmark::State& state) {
    FullHistory& history = History();
    IHistoryDataMgr& manager = history.engine.GetHistory();
    std::vector<HistoryCursor> cursors(kSeries);
    std::vector<HistorySample> chunk;
    HistoryChunk what;
    for (uint32_t s = 0; s < kSeries; ++s) {  // a reader that is up to date
        while (manager.GetHistorySince(s, cursors[s], chunk, what, TrendDataset::kFetchChunk) && what.more) {
        }
    }
    size_t largest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        history.Tick();
        state.ResumeTiming();
        for (uint32_t s = 0; s < kSeries; ++s) {
            manager.GetHistorySince(s, cursors[s], chunk, what, TrendDataset::kFetchChunk);
            largest = std::max(largest, chunk.size());
        }
    }
    state.counters["samples/call"] = double(largest);
}

// The data side of one paint: window search, sample stretches and step merge for
// 1000 columns.
void TrendCurves(benchmark::State& state) {
    HistoryModel model(History());
    std::vector<XyDataset*> datasets;
    model.GetVisibleDatasets(datasets);
    const int width = 1000;
    const int64_t span = 300 * state.range(0);  // zoomed out: more samples per column
    const int64_t to = int64_t(model.GetMaxX());
    std::vector<StepRun> columns;
    size_t vertices = 0;
    size_t points = 0;
    for (auto _ : state) {
        vertices = 0;
        points = 0;
        for (XyDataset* dataset : datasets) {
            columns.clear();
            int first = 0;
            int end = 0;
            if (dataset->FindRange(double(to - span), double(to), first, end)) {
                double previous = NAN;
                for (int i = first; i < end; ++i) {
                    double x = 0;
                    double y = 0;
                    dataset->GetPoint(unsigned(i), x, y);
                    const SampleSpan stretch = SpanOfSample(x, previous, 1, SampleCoverage{});
                    AddStepRun(columns, TimeColumnAt(0, width, double(to), stretch.from, double(span)),
                               TimeColumnAt(0, width, double(to), stretch.to, double(span)), y,
                               IsPartSample(stretch, 1), !std::isnan(previous));
                    previous = x;
                }
                points += size_t(end - first);
            }
            vertices += columns.size();
        }
        benchmark::DoNotOptimize(columns.data());
    }
    state.counters["points"] = double(points);
    state.counters["vertices"] = double(vertices);
}

// A whole paint of the newest 300 s of 20 series on a 1000 × 400 chart.
void TrendPaint(benchmark::State& state) {
    if (!StartGui("TrendChartBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    HistoryModel model(History());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1040, 440));
    auto* trend = new TrendPlot(frame, wxID_ANY, wxDefaultPosition, wxSize(1000, 400));
    trend->SetShowDate(false);
    trend->SetModel(&model);
    trend->UpdatePlot();
    wxBitmap picture(1000, 400, 24);
    size_t vertices = 0;
    for (auto _ : state) {
        wxMemoryDC memory(picture);
        wxGCDC dc(memory);
        trend->Render(dc, wxRect(0, 0, 1000, 400));
        vertices = 0;
        for (size_t count : trend->GetLastVertexCounts()) {
            vertices += count;
        }
    }
    state.counters["vertices"] = double(vertices);
    frame->Destroy();
}

}  // namespace

BENCHMARK(HistoryReadWhole)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(HistoryReadIncremental)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(TrendCurves)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(TrendPaint)->Unit(benchmark::kMillisecond);
