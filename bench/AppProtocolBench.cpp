// The DNS, HTTP and QQ decoders of the application layer over the large capture
// (mixed.pcap repeated, LargeCapture.h: HTTP, DNS, SMTP, POP3, SSDP ...): packets
// are read and parsed into frame records in chunks outside the timing, then
// VaEngine::Process is timed over each chunk. The reference is the same engine
// whose application layer enables only POP3 and SMTP, so that the DNS and HTTP
// traffic is counted in flows of "Others" without being decoded; the ratio of the
// two packet rates is the decoders' cost.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "LargeCapture.h"
#include "probecore/config/DefaultApplications.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/AppManager.h"
#include "probecore/stats/AppObjHttp.h"

using namespace benchcapture;

namespace {

std::unique_ptr<VaEngine> MakeEngine(bool decoders, uint32_t linkSpeed) {
    auto engine = std::make_unique<VaEngine>(0, linkSpeed, 1, VaEngine::kCrcLength);
    AppManager& apps = engine->GetApp();
    if (decoders) {
        apps.AddApplication(APP_HTTP, 10000, TRANSPORT_TCP, "80,8080");
        apps.AddApplication(APP_DNS, 10000, TRANSPORT_UDP, "53");
        apps.AddApplication(APP_QQ, 10000, TRANSPORT_UDP, "8000");
    }
    apps.AddApplication(APP_POP3, 10000, TRANSPORT_TCP, "109-110");
    apps.AddApplication(APP_SMTP, 10000, TRANSPORT_TCP, "25");
    engine->Initialize();
    return engine;
}

void BM_Applications(benchmark::State& state, bool decoders) {
    static const std::string path = MakePcap("mixed.pcap", BenchPackets(), 0);
    auto file = Open(path);
    if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        state.SkipWithError("no capture");
        return;
    }
    auto engine = MakeEngine(decoders, file->GetLinkSpeed());
    std::vector<ConstructFrame> frames;
    uint64_t packets = 0;
    for (auto _ : state) {
        packets += EnginePass(state, *file, *engine, frames, false);
    }
    benchmark::DoNotOptimize(engine->GetStatistic(MakeStatisticId(kAppHttp, AppObjHttp::kTotalRequests)));
    SetPacketRate(state, packets);
}

BENCHMARK_CAPTURE(BM_Applications, flows_only_reference, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Applications, dns_http_qq_decoded, true)->Unit(benchmark::kMillisecond);

}  // namespace
