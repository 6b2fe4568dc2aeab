// The matrix map at 1000 IP hosts and 5000 conversations made by the real engine
// from synthetic UDP frames:
//
// - MatrixPoll/<limit>: one refresh tick after new traffic: the new records
//   appended (none here: known hosts talk), the largest bytes-sent value, the
//   ranking (a copy of the counters and a partial selection when the limit is
//   below the host count).
// - MatrixLiveTick/<limit>: what a live refresh tick with new traffic costs the
//   window's thread: the poll, then the paint of a 1000 x 700 window, which draws
//   the back buffer anew where it shows (placement pass with one hash lookup per
//   shown host, the lines that cross the window, every label measured and the
//   visible ones drawn). Anti-aliasing is on up to 100 nodes only.
// - MatrixRedraw/<limit>: the same without the poll.
// - MatrixWholePicture/<limit>: the whole virtual area drawn anew, as a saved
//   picture is (and as every tick was drawn before only the painted part was): at
//   1000 nodes the area is 1000 x 7580.
// - MatrixHoverPaint: a paint with nothing changed (a hover): the visible part of
//   the back buffer copied and overdrawn, never the whole buffer.
//
// Run: xvfb-run -a build-bench/bin/MatrixMapBench (the drawing needs a display).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "GuiStart.h"
#include "UdpHostTraffic.h"
#include "gui/hosts/MatrixMap.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/INetMatrixList.h"

namespace {

constexpr uint32_t kHostCount = 1000;
constexpr uint32_t kPairCount = 5000;
const wxSize kWindow(1000, 700);

// Host a talks to a + 1 .. a + 5: 5000 distinct pairs.
class MapTraffic : public UdpHostTraffic {
public:
    MapTraffic() : UdpHostTraffic(kHostCount + 100, kPairCount + 100) {
        for (uint32_t k = 0; k < kPairCount; ++k) {
            Send(k % kHostCount, (k % kHostCount + 1 + k / kHostCount) % kHostCount);
        }
    }
};

MapTraffic& Traffic() {
    static MapTraffic traffic;
    return traffic;
}

// A map of the engine's IP lists on a frame of the benchmark's window size.
struct MapOnFrame {
    explicit MapOnFrame(uint32_t limit) {
        settings.maxHostCount = limit;
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, kWindow);
        IVaEngine& engine = Traffic().Engine();
        map = new MatrixMap<NET_MATRIX_TRAIT>(frame, nullptr, engine.GetNetHostList(),
                                              engine.GetNetMatrixList(), &settings);
        map->SetSize(kWindow);
        map->Poll();
        map->UpdateVirtualSize(false);
    }
    ~MapOnFrame() { frame->Destroy(); }

    MatrixConfig settings;
    wxFrame* frame;
    MatrixMap<NET_MATRIX_TRAIT>* map;
};

void MatrixPoll(benchmark::State& state) {
    if (!StartGui("MatrixMapBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    MapOnFrame shown(uint32_t(state.range(0)));
    uint32_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Traffic().Send(next % kHostCount, (next + 1) % kHostCount);  // the update time moves
        ++next;
        state.ResumeTiming();
        benchmark::DoNotOptimize(shown.map->Poll());
    }
    state.counters["hosts"] = double(shown.map->GetHostCount());
    state.counters["lines"] = double(shown.map->GetPairCount());
    state.counters["nodes"] = double(shown.map->GetNodeCount());
}

void MatrixRedraw(benchmark::State& state) {
    if (!StartGui("MatrixMapBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    MapOnFrame shown(uint32_t(state.range(0)));
    wxBitmap window(kWindow.x, kWindow.y);
    for (auto _ : state) {
        shown.map->Redraw();
        wxMemoryDC dc(window);
        shown.map->DrawMap(dc, wxRect(wxPoint(0, 0), kWindow));
    }
    state.counters["nodes"] = double(shown.map->GetShownAddresses().size());
    state.counters["height"] = double(shown.map->GetVirtualArea().y);
}

void MatrixLiveTick(benchmark::State& state) {
    if (!StartGui("MatrixMapBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    MapOnFrame shown(uint32_t(state.range(0)));
    wxBitmap window(kWindow.x, kWindow.y);
    uint32_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Traffic().Send(next % kHostCount, (next + 1) % kHostCount);  // the update time moves
        ++next;
        state.ResumeTiming();
        if (shown.map->Poll()) {
            shown.map->Redraw();
        }
        wxMemoryDC dc(window);
        shown.map->DrawMap(dc, wxRect(wxPoint(0, 0), kWindow));
    }
    state.counters["nodes"] = double(shown.map->GetShownAddresses().size());
}

void MatrixWholePicture(benchmark::State& state) {
    if (!StartGui("MatrixMapBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    MapOnFrame shown(uint32_t(state.range(0)));
    const wxSize area = shown.map->GetVirtualArea();
    wxBitmap picture(area.x, area.y);
    for (auto _ : state) {
        shown.map->Redraw();
        wxMemoryDC dc(picture);
        shown.map->DrawMap(dc, wxRect(wxPoint(0, 0), area));
    }
    state.counters["height"] = double(area.y);
}

void MatrixHoverPaint(benchmark::State& state) {
    if (!StartGui("MatrixMapBench")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    MapOnFrame shown(kHostCount);
    wxBitmap window(kWindow.x, kWindow.y);
    {
        wxMemoryDC dc(window);
        shown.map->DrawMap(dc, wxRect(wxPoint(0, 0), kWindow));
    }
    for (auto _ : state) {
        wxMemoryDC dc(window);
        shown.map->DrawMap(dc, wxRect(wxPoint(0, 0), kWindow));
    }
    state.counters["buffer_height"] = double(shown.map->GetVirtualArea().y);
}

}  // namespace

BENCHMARK(MatrixPoll)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(MatrixLiveTick)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(MatrixRedraw)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(MatrixWholePicture)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(MatrixHoverPaint)->Unit(benchmark::kMillisecond);
