// The application views over an application with 100 000 flows.
//
// - FlowListTick/new: one refresh of the flow list after `new` flows arrived: it
//   reads only the records added since the last refresh ("read" per refresh equals
//   the new flows; 0 when none came), never the rows it holds.
// - FlowListFirstLoad: the first refresh of an application with 100 000 flows.
// - SummaryTick/shown: a page tick reaching the application's "Summary" grid:
//   counter values are computed when the grid paints, so a hidden grid reads no
//   statistic ("reads" 0 per tick) and a shown one reads its twelve only for the
//   paints that actually reach the screen (under Xvfb far fewer than the ticks).
//
// Needs a display (the list and the grid are real windows): run under xvfb-run.
// Run: xvfb-run -a build-bench/bin/AppFlowListBench
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiStart.h"
#include "gui/base/UpdateEvent.h"
#include "gui/hosts/AppCounters.h"
#include "gui/hosts/AppFlowPanel.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GroupTable.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/AppObject.h"

namespace {

constexpr uint32_t kFlows = 100000;

class Flow : public AppFlow {
public:
    bool GetBoolAttr(uint32_t) const override { return true; }
    uint32_t GetIntAttr(uint32_t) const override { return 80; }
    uint64_t GetU64Attr(uint32_t) const override { return 1000; }
    std::string GetStringAttr(uint32_t index) const override {
        return index == 1 || index == 2 ? std::string("\x0a\x00\x00\x01", 4) : std::string("a flow");
    }
    uint16_t GetAppId() const override { return 1002; }
};

// Counts the reads the views make.
class Application : public AppObject {
public:
    explicit Application(uint32_t count) : flows(count) {}
    double GetStatistic(uint32_t counter) const override {
        ++reads;
        return counter == APP_CURRENT_FLOWS ? double(shown) : 1.0;
    }
    AppFlow* GetFlow(uint32_t index) const override {
        ++flowReads;
        return index < shown ? const_cast<Flow*>(&flows[index]) : nullptr;
    }
    uint32_t GetResetGeneration() const override { return 0; }
    uint16_t GetAppId() const override { return 1002; }
    std::wstring GetName() const override { return L"HTTP"; }
    std::wstring GetDescription() const override { return L""; }

    std::vector<Flow> flows;
    uint32_t shown = 0;
    mutable uint64_t reads = 0;
    mutable uint64_t flowReads = 0;
};

struct FlowList {
    FlowList() {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 400));
        list = new DataViewCtrlEx(frame, wxID_ANY);
        model = new AppFlowModel(list, nullptr);
        list->AssociateModel(model);
        model->DecRef();
        list->AppendTextColumn("Description", 0);
    }
    ~FlowList() { frame->Destroy(); }

    wxFrame* frame;
    DataViewCtrlEx* list;
    AppFlowModel* model;
};

void FlowListTick(benchmark::State& state) {
    if (!StartGui("AppFlowListBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const uint32_t added = uint32_t(state.range(0));
    Application app(kFlows + 100000);
    app.shown = kFlows;
    FlowList view;
    view.model->SetApplication(&app);
    uint64_t read = 0;
    uint64_t refreshes = 0;
    for (auto _ : state) {
        app.shown += added;
        const uint64_t before = app.flowReads;
        view.model->Refresh();
        read += app.flowReads - before;
        ++refreshes;
        if (app.shown + added > app.flows.size()) {
            state.SkipWithError("out of records");
            break;
        }
    }
    state.counters["read"] = refreshes != 0 ? double(read) / double(refreshes) : 0.0;
    state.counters["rows"] = double(view.model->FlowCount());
}

void FlowListFirstLoad(benchmark::State& state) {
    if (!StartGui("AppFlowListBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Application app(kFlows);
    app.shown = kFlows;
    for (auto _ : state) {
        FlowList view;
        view.model->SetApplication(&app);
        benchmark::DoNotOptimize(view.model->FlowCount());
    }
}

void SummaryTick(benchmark::State& state) {
    if (!StartGui("AppFlowListBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const bool shown = state.range(0) != 0;
    Application app(0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 400));
    auto* grid = new GroupTable(frame, wxID_ANY);
    grid->GetModel()->AddCounter(new AppObjCounter(&app));
    grid->Show(shown);
    if (shown) {
        frame->Show();
    }
    for (int i = 0; i < 20; ++i) {
        wxYield();  // lets the frame map before the ticks
    }
    uint64_t reads = 0;
    uint64_t ticks = 0;
    for (auto _ : state) {
        const uint64_t before = app.reads;
        UpdateEvent tick(0);
        grid->GetEventHandler()->ProcessEvent(tick);
        wxYield();  // the paint the tick asked for, when there is one
        reads += app.reads - before;
        ++ticks;
    }
    state.counters["reads"] = ticks != 0 ? double(reads) / double(ticks) : 0.0;
    frame->Destroy();
}

}  // namespace

BENCHMARK(FlowListTick)->Arg(0)->Arg(10)->ArgName("new")->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlowListFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SummaryTick)->Arg(0)->Arg(1)->ArgName("shown")->Unit(benchmark::kMicrosecond);
