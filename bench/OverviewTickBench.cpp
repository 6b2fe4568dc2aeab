// The overview page's one-second tick over a live-sized engine: 5000 IP hosts and
// 5000 MAC hosts made by the real engine from synthetic UDP frames, every host
// with a different byte count.
//
// - TopHostsRefill: what one top-host component reads per tick: the ten largest
//   of 5000 records by a partial selection over a copy of their counters, then
//   their names and shares. "moved": one frame between ticks, so the list's
//   last-update time changed (only records past the cached ones are fetched).
// - OverviewTick: the whole tick of an overview with the limit of 16 components
//   (8 top IP hosts, 8 top MAC hosts; half as pies, half as lists) on a mapped
//   window: the update event handed to every component, each rereading its hosts
//   and refilling its list or pie (the repaint itself follows at the toolkit's
//   next frame and is not counted). Needs a display (run under xvfb-run), skipped
//   without one.
//
// Run: xvfb-run -a build-bench/bin/OverviewTickBench
//
// Budget: a tick of 16 components under 10 ms (1 % of the second it stands
// for). Measured on the 8-core development machine, loaded (load average 13):
// TopHostsRefill about 45 us per component over 5001 hosts; OverviewTick about
// 1 ms.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <memory>
#include <vector>

#include "gui/base/PageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/overview/ComponentTopHost.h"
#include "gui/overview/OverviewPanel.h"
#include "gui/overview/TopHostRows.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/NameResolver.h"
#include "probecore/stats/NetProcessor.h"
#include "probecore/stats/PhysicalProcessor.h"
#include "UdpFeed.h"

namespace {

constexpr uint32_t kHosts = 5000;
constexpr size_t kComponents = 16;

// A live engine with both host tables on; host h sends h + 1 frames of its own
// MAC and IP address to the station, so every host has its own byte count.
class Traffic {
public:
    Traffic() : m_engine(0, 0, 0) {
        m_engine.GetCore().GetNet().options = NetOptions{true, false, false, true, true, kHosts + 100, false, 0};
        PhysicalOptions& physical = m_engine.GetCore().GetPhysical().options;
        physical.macHosts = true;
        physical.macHostLimit = kHosts + 100;
        m_engine.GetCore().Initialize();
        for (uint32_t h = 0; h < kHosts; ++h) {
            for (uint32_t n = 0; n <= h % 50; ++n) {
                Send(h);
            }
        }
    }

    // One frame from host h to the station, 1 ms after the previous one.
    void Send(uint32_t h) {
        const uint8_t mac[6] = {0x02, 0, 0, 0, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h)};
        const uint8_t ip[4] = {10, static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 8),
                               static_cast<uint8_t>(h)};
        const uint8_t stationMac[6] = {0x02, 0, 0, 0, 0, 0x01};
        const uint8_t stationIp[4] = {192, 168, 0, 1};
        m_feed.Send(stationMac, mac, ip, stationIp);
    }

    VaEngineLocal& Engine() { return m_engine; }

private:
    VaEngineLocal m_engine;
    UdpFeed m_feed{m_engine};
};

Traffic& Shared() {
    static Traffic traffic;
    return traffic;
}

void BM_TopHostsRefill(benchmark::State& state) {
    Traffic& traffic = Shared();
    HostRanking<NET_HOST> ranking(traffic.Engine().GetNetHostList());
    NameResolver* resolver = traffic.Engine().GetNameResolver();
    const TopHostTable::Namer namer = [resolver](const Address& address) { return resolver->GetName(address); };
    TopHostTable table;
    const bool moved = state.range(0) != 0;
    uint32_t next = 0;
    for (auto _ : state) {
        if (moved) {
            state.PauseTiming();
            traffic.Send(next++ % kHosts);
            state.ResumeTiming();
        }
        table.Refill(&ranking, namer);
        benchmark::DoNotOptimize(table.Share(0));
    }
    state.counters["hosts"] = static_cast<double>(ranking.HeldCount());
    state.counters["shown"] = static_cast<double>(table.Count());
}
BENCHMARK(BM_TopHostsRefill)->Arg(0)->Arg(1)->ArgName("moved");

// The program's windows for the page bench; false without a display.
bool StartWindows() {
    static const bool started = [] {
        static int argc = 1;
        static char name[] = "OverviewTickBench";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        return wxEntryStart(argc, argv);
    }();
    return started;
}

void BM_OverviewTick(benchmark::State& state) {
    if (!StartWindows()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    Traffic& traffic = Shared();
    PageContext page("/tmp/bench.pcap", PAGE_TRACE_FILE, &traffic.Engine(), nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "overview", wxDefaultPosition, wxSize(1200, 900));
    auto* panel = new OverviewPanel(frame, &page);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    for (size_t i = 0; i < kComponents; ++i) {
        const ComponentType type = i % 2 == 0 ? COMPONENT_TOP_IP_HOSTS : COMPONENT_TOP_MAC_HOSTS;
        panel->AddComponent(type, i / 2, i % 2);
    }
    // Every other row shows lists.
    const auto frames = panel->GetFrames();
    for (size_t row = 1; row < frames.size(); row += 2) {
        for (CollapsePanel* component : frames[row]) {
            wxCommandEvent toggle(wxEVT_MENU, ID_TOPHOST_TOGGLE);
            component->GetEventHandler()->ProcessEvent(toggle);
        }
    }
    frame->Layout();
    // Mapped and painted once before the ticks, so a tick's repaint is all there is.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int i = 0; i < 200 && !frame->IsShownOnScreen(); ++i) {
        while (loop.Pending()) {
            loop.Dispatch();
        }
        wxMilliSleep(5);
    }
    frame->Update();
    uint32_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        traffic.Send(next++ % kHosts);
        state.ResumeTiming();
        UpdateEvent tick(0);
        panel->GetEventHandler()->ProcessEvent(tick);
    }
    state.counters["components"] = static_cast<double>(panel->GetComponentCount());
    state.counters["mapped"] = frame->IsShownOnScreen() ? 1 : 0;
    // The frame and the page go together: the frame's windows are registered views.
    delete frame;
}
BENCHMARK(BM_OverviewTick)->Unit(benchmark::kMillisecond);

}  // namespace
