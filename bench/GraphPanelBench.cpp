// The "Graphs" view's refresh tick with 500 graphs defined and 20 of them enabled
// (three statistics each, an hour of one-second history already kept): the view
// builds 20 plot models, and a tick brings only the shown graph's model up to date
// and redraws its chart.
//
// - GraphTick/EveryModel:0: one page tick to the real GraphPanel after one engine
//   sample; the counter "models updated" counts the models that took new samples.
// - GraphTick/EveryModel:1: the same tick if every enabled graph were updated, for
//   comparison.
//
// Needs a display: run under xvfb-run -a build-bench/bin/GraphPanelBench.
//
// Measured (Release, 8-core development machine, load about 20): a tick of the
// view 6.6 us with one model updated of 20; updating every enabled graph instead
// 16.4 us. The repaint the tick asks for comes later and is not counted.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/base/PageContext.h"
#include "gui/base/ResourceArchive.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/overview/GraphPanel.h"
#include "gui/overview/MyPlotModel.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/engine/EngineConfig.h"
#include "probecore/engine/HistoryDataMgrLocal.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IRegisterMgr.h"

namespace {

constexpr size_t kDefined = 500;
constexpr size_t kEnabled = 20;
constexpr uint32_t kStart = 1765500000;

bool StartGui() {
    static int ok = -1;
    if (ok < 0) {
        static int argc = 1;
        static char name[] = "GraphPanelBench";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ok = wxEntryStart(argc, argv) ? 1 : 0;  // false without a display
        if (ok == 1) {
            InitResourceHandlers();  // the tools' pictures come from "resource.bin"
        }
    }
    return ok == 1;
}

// The configuration with its graphs, the engine keeping their series, a page and
// the view on a frame.
struct Setup {
    Setup() {
        const std::string folder = wxFileName::CreateTempFileName("graphbench").ToStdString() + ".d";
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        config.SetBaseDir(folder);
        config.LoadAll();
        SetConfigManager(&config);
        // The statistics an engine registers, to build the graphs from.
        VaEngineLocal probe(0, 0, 0);
        ApplyConfig(probe, config);
        std::vector<std::pair<uint32_t, std::wstring>> statistics;
        probe.GetRegisterMgr()->GetStatistics(statistics);
        IGraphConfig* graphs = config.GetGraphConfig();
        graphs->GetGraphs().clear();
        for (size_t i = 0; i < kDefined; ++i) {
            GraphSetting graph;
            graph.graphName = L"graph " + std::to_wstring(i);
            graph.enable = i % (kDefined / kEnabled) == 0;
            for (size_t s = 0; s < 3; ++s) {
                PersistentID pid;
                probe.GetRegisterMgr()->ConvertToPersistentID(statistics.at((i + s) % statistics.size()).first, pid);
                graph.statistics.push_back(pid);
            }
            graphs->AddGraph(graph);
        }
        // The engine keeps the enabled graphs' series, as a page's engine does.
        engine = std::make_unique<VaEngineLocal>(0, 0, 0);
        ApplyConfig(*engine, config);
        for (uint32_t i = 0; i < 3600; ++i) {
            Tick();
        }
        page = std::make_unique<PageContext>("bench", PAGE_TRACE_FILE, engine.get(), nullptr);
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 500));
        view = new GraphPanel(frame, page.get());
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->GetSizer()->Add(view, 1, wxEXPAND);
        frame->Show();
        frame->Layout();
    }
    void Tick() { engine->GetHistory().Sample(uint64_t(next++) * PacketClock::kSecond); }
    // Models whose first series holds more points than counted before; recounts.
    size_t Moved(std::vector<uint32_t>& counts) {
        size_t moved = 0;
        const std::vector<MyPlotModel*> models = view->GetModels();
        counts.resize(models.size());
        for (size_t m = 0; m < models.size(); ++m) {
            const uint32_t points =
                models[m]->GetTrendDatasets().empty() ? 0 : models[m]->GetTrendDatasets()[0]->GetPointCount();
            moved += points != counts[m] ? 1 : 0;
            counts[m] = points;
        }
        return moved;
    }

    ConfigManagerLocal config;
    std::unique_ptr<VaEngineLocal> engine;
    std::unique_ptr<PageContext> page;
    wxFrame* frame = nullptr;
    GraphPanel* view = nullptr;
    uint32_t next = kStart;
};

void GraphTick(benchmark::State& state) {
    if (!StartGui()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Setup setup;
    const bool every = state.range(0) != 0;
    std::vector<uint32_t> counts;
    setup.Moved(counts);
    size_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.Tick();
        state.ResumeTiming();
        if (every) {
            for (MyPlotModel* model : setup.view->GetModels()) {
                model->Update();
            }
        }
        UpdateEvent tick(0);
        setup.view->GetEventHandler()->ProcessEvent(tick);
        state.PauseTiming();
        moved = setup.Moved(counts);
        state.ResumeTiming();
    }
    state.counters["graphs shown in the tree"] = double(setup.view->GetModels().size());
    state.counters["models updated"] = double(moved);
    setup.frame->Destroy();
    SetConfigManager(nullptr);
}

}  // namespace

BENCHMARK(GraphTick)->ArgName("EveryModel")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(500);
