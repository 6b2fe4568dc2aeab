// The application layer.
//
// BM_Engine: the whole engine (physical, net/transport and application layers,
// the built-in applications as they ship) over the large capture (LargeCapture.h,
// mixed.pcap repeated: every round opens its connections again), packets parsed
// outside the timing; the physical layer alone over the same chunks is the
// reference (NetProcessorBench gives the physical and net/transport layers).
//
// BM_NewFlows: frames that each open a new UDP flow in an application whose table
// is full, so every one takes over the oldest flow: one flow-table erase and
// insert per frame. Timed after `prior` flows have come and gone, against a table
// that has seen none: a table clogged by erased entries would show here.
//
// BM_PendingMemory: resident memory of an engine holding 500 000 pending flows
// (TCP SYNs to ports nobody claims), against the same engine before them.
//
// BM_OneFlowSegments: one crafted TCP connection to HTTP: a segment 400 000 bytes
// ahead opens one hole, then 200 000 one-byte segments fall inside it, each
// splitting it again (the sequence hole list must stay capped: per-packet cost as
// for in-order data). Reference: the same number of in-order one-byte segments.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "LargeCapture.h"
#include "basekit/DataBuffer.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/AppManager.h"
#include "probecore/stats/AppObjPending.h"
#include "probecore/stats/NetProcessor.h"
#include "probecore/stats/PhysicalProcessor.h"

using namespace benchcapture;

namespace {

constexpr uint64_t kSecond = 1000000000ULL;

enum class Work {
    Physical,  // the reference
    Engine,    // all three layers
};

void Configure(AppManager& app) {
    for (const DefaultApplication& row : AppManager::GetDefaultApplications()) {
        if (row.appType != kAppOthers) {
            app.AddApplication(row.appType, 10000, row.transType, row.ports);
        }
    }
    app.AddApplication(kAppOthers, 10000, TRANSPORT_BOTH, "");
}

void BM_Engine(benchmark::State& state, Work work) {
    auto file = Open(LargeFile(TRACE_FILE_LIBPCAP, 96));
    if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        state.SkipWithError("no capture");
        return;
    }
    auto engine = std::make_unique<VaEngine>(0, file->GetLinkSpeed(), 1, VaEngine::kCrcLength);
    Configure(engine->GetApp());
    engine->Initialize();
    std::vector<ConstructFrame> frames;
    uint64_t packets = 0;
    for (auto _ : state) {
        packets += EnginePass(state, *file, *engine, frames, work == Work::Physical);
    }
    benchmark::DoNotOptimize(engine->GetStatistic(MakeStatisticId(kAppHttp, AppObject::APP_PACKETS)));
    SetPacketRate(state, packets);
    state.counters["http flows"] =
        engine->GetStatistic(MakeStatisticId(kAppHttp, AppObject::APP_TOTAL_FLOWS));
}

BENCHMARK_CAPTURE(BM_Engine, physical_reference, Work::Physical)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Engine, whole_engine, Work::Engine)->Unit(benchmark::kMillisecond);

// Ethernet, IPv4 10.a.b.c > 10.0.0.2, UDP port > server with 20 bytes of data (or
// a TCP SYN from port to 9), parsed into frame; bytes must outlive it.
void MakeFrame(std::vector<uint8_t>& bytes, ConstructFrame& frame, uint32_t n, uint64_t time, bool syn,
               uint16_t server = 53) {
    const uint8_t transport = syn ? 20 : 28;
    bytes.assign(14 + 20 + transport, 0);
    uint8_t* p = bytes.data();
    p[0] = 2;
    p[5] = 2;
    p[6] = 2;
    p[11] = 1;
    p[12] = 0x08;
    uint8_t* ip = p + 14;
    ip[0] = 0x45;
    ip[3] = uint8_t(20 + transport);
    ip[8] = 64;
    ip[9] = syn ? 6 : 17;
    ip[12] = 10;
    ip[13] = uint8_t(n >> 16);
    ip[14] = uint8_t(n >> 8);
    ip[15] = uint8_t(n);
    ip[16] = 10;
    ip[19] = 2;
    uint8_t* l4 = ip + 20;
    l4[0] = 0x80 | uint8_t(n >> 24 & 0x3F);
    l4[1] = uint8_t(n);
    l4[2] = syn ? 0 : uint8_t(server >> 8);
    l4[3] = syn ? 9 : uint8_t(server);
    if (syn) {
        l4[12] = 0x50;
        l4[13] = 0x02;
    } else {
        l4[5] = 28;
    }
    frame = ConstructFrame();
    frame.data = p;
    frame.capturedLength = frame.wireLength = uint32_t(bytes.size());
    frame.timestamp = time;
    frame.Construct(VaEngine::kCrcLength);
}

std::unique_ptr<VaEngine> NewFlowEngine() {
    auto engine = std::make_unique<VaEngine>(0, 0, 0, VaEngine::kCrcLength);
    engine->GetNet().options.ipChecksum = false;
    engine->GetNet().options.transChecksum = false;
    engine->GetApp().AddApplication(kAppDns, 10000, TRANSPORT_UDP, "53");
    engine->Initialize();
    return engine;
}

// Flow n at a time 30 s after flow n - 10000, so the full table always has an old
// enough flow to take over.
uint64_t FlowTime(uint64_t n) {
    return 1000 * kSecond + n * (30 * kSecond / 10000);
}

void BM_NewFlows(benchmark::State& state) {
    const uint64_t prior = uint64_t(state.range(0));
    constexpr uint64_t kTimed = 1000000;
    auto engine = NewFlowEngine();
    std::vector<uint8_t> bytes;
    ConstructFrame frame;
    for (uint64_t n = 0; n < prior; ++n) {
        MakeFrame(bytes, frame, uint32_t(n), FlowTime(n), false);
        engine->Process(frame);
    }
    // The timed frames, made first: each a new key.
    std::vector<std::vector<uint8_t>> stored(kTimed);
    std::vector<ConstructFrame> frames(kTimed);
    uint64_t n = prior;
    for (uint64_t i = 0; i < kTimed; ++i, ++n) {
        MakeFrame(stored[i], frames[i], uint32_t(n), FlowTime(n), false);
    }
    for (auto _ : state) {
        for (ConstructFrame& f : frames) {
            engine->Process(f);
        }
        state.PauseTiming();
        // Again with keys the table has not seen: shift every frame by the batch.
        for (uint64_t i = 0; i < kTimed; ++i, ++n) {
            MakeFrame(stored[i], frames[i], uint32_t(n), FlowTime(n), false);
        }
        state.ResumeTiming();
    }
    state.counters["recycled"] =
        engine->GetStatistic(MakeStatisticId(kAppDns, AppObject::APP_RECYCLED_FLOWS));
    state.counters["buckets"] = double(engine->GetApp().GetFlowTable().BucketCount());
    SetPacketRate(state, kTimed * state.iterations());
}

BENCHMARK(BM_NewFlows)->Arg(0)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr uint16_t kTickApps = 200;
constexpr uint16_t kTickFirstPort = 20000;

// An engine with kTickApps user applications on UDP ports kTickFirstPort on, each
// holding one flow; their ids in ids.
std::unique_ptr<VaEngine> TickEngine(std::vector<uint16_t>& ids) {
    auto engine = std::make_unique<VaEngine>(0, 100000000, 0, VaEngine::kCrcLength);
    engine->GetNet().options.ipChecksum = false;
    engine->GetNet().options.transChecksum = false;
    for (uint16_t i = 0; i < kTickApps; ++i) {
        ids.push_back(engine->GetApp().AddCustomByPort(L"app" + std::to_wstring(i), L"", 16, TRANSPORT_UDP,
                                                       std::to_string(kTickFirstPort + i)));
    }
    engine->Initialize();
    return engine;
}

// The tick of the application layer: every application had a datagram in the
// second (sent untimed), then the engine's OnTimer is timed, in which each
// application takes its current figures and maximums and publishes its averages.
void BM_AppTick(benchmark::State& state) {
    std::vector<uint16_t> ids;
    auto engine = TickEngine(ids);
    std::vector<std::vector<uint8_t>> stored(kTickApps);
    std::vector<ConstructFrame> frames(kTickApps);
    uint64_t second = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        for (uint16_t i = 0; i < kTickApps; ++i) {
            MakeFrame(stored[i], frames[i], i, second * kSecond + i, false, uint16_t(kTickFirstPort + i));
            engine->Process(frames[i]);
        }
        ++second;
        state.ResumeTiming();
        engine->OnTimer(second * kSecond, kSecond);
    }
    state.counters["apps"] = kTickApps;
    state.counters["average Kbit/s"] =
        engine->GetStatistic(MakeStatisticId(ids.front(), AppObject::APP_AVERAGE_BANDWIDTH));
}

BENCHMARK(BM_AppTick)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// What an application summary reads of every application after the ticks: its
// average utilisation and bandwidth, through the engine's statistic lookup.
void BM_AppAverageReads(benchmark::State& state) {
    std::vector<uint16_t> ids;
    auto engine = TickEngine(ids);
    std::vector<uint8_t> bytes;
    ConstructFrame frame;
    for (uint64_t second = 1000; second < 1010; ++second) {
        for (uint16_t i = 0; i < kTickApps; ++i) {
            MakeFrame(bytes, frame, i, second * kSecond + i, false, uint16_t(kTickFirstPort + i));
            engine->Process(frame);
        }
        engine->OnTimer((second + 1) * kSecond, kSecond);
    }
    double sum = 0;
    for (auto _ : state) {
        for (const uint16_t id : ids) {
            sum += engine->GetStatistic(MakeStatisticId(id, AppObject::APP_AVERAGE_UTILIZATION));
            sum += engine->GetStatistic(MakeStatisticId(id, AppObject::APP_AVERAGE_BANDWIDTH));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["reads"] = 2.0 * kTickApps;  // per iteration
}

BENCHMARK(BM_AppAverageReads)->Iterations(20000)->Unit(benchmark::kMicrosecond);

uint64_t ResidentBytes() {
    FILE* in = fopen("/proc/self/statm", "r");
    unsigned long size = 0, resident = 0;
    if (in != nullptr) {
        if (fscanf(in, "%lu %lu", &size, &resident) != 2) {
            resident = 0;
        }
        fclose(in);
    }
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE));
}

void BM_PendingMemory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const uint64_t before = ResidentBytes();
        auto engine = NewFlowEngine();
        const uint64_t empty = ResidentBytes();
        std::vector<uint8_t> bytes;
        ConstructFrame frame;
        state.ResumeTiming();
        for (uint32_t n = 0; n < AppObjPending::kMaxPendingFlows; ++n) {
            MakeFrame(bytes, frame, n, kSecond + n, true);
            engine->Process(frame);
        }
        state.PauseTiming();
        const uint64_t full = ResidentBytes();
        const double pending = double(engine->GetApp().GetPending()->GetFlowCount());
        state.counters["pending flows"] = pending;
        state.counters["engine MiB"] = double(empty - before) / (1 << 20);
        state.counters["pending MiB"] = double(full - empty) / (1 << 20);
        state.counters["bytes/flow"] = double(full - empty) / pending;
        engine.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PendingMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ethernet, IPv4 10.0.0.1 > 10.0.0.2, TCP 40000 > 80 with flags, seq and one byte
// of data (none for a SYN), parsed into frame.
void MakeSegment(std::vector<uint8_t>& bytes, ConstructFrame& frame, uint8_t flags, uint32_t seq, uint64_t time) {
    const uint32_t payload = (flags & 0x02) != 0 ? 0 : 1;
    bytes.assign(14 + 20 + 20 + payload, 'x');
    uint8_t* p = bytes.data();
    const uint8_t link[14] = {2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1, 0x08, 0x00};
    std::copy(link, link + 14, p);
    const uint8_t ip[20] = {0x45, 0, 0, uint8_t(40 + payload), 0, 1, 0, 0, 64, 6, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2};
    std::copy(ip, ip + 20, p + 14);
    uint8_t* tcp = p + 34;
    const uint8_t header[20] = {0x9c, 0x40, 0, 80, uint8_t(seq >> 24), uint8_t(seq >> 16), uint8_t(seq >> 8),
                                uint8_t(seq), 0, 0, 0, 0, 0x50, flags, 0x20, 0, 0, 0, 0, 0};
    std::copy(header, header + 20, tcp);
    frame.data = p;
    frame.capturedLength = frame.wireLength = uint32_t(bytes.size());
    frame.timestamp = time;
    frame.Construct(VaEngine::kCrcLength);
}

void BM_OneFlowSegments(benchmark::State& state, bool splitting) {
    constexpr uint32_t kSegments = 200000;
    constexpr uint32_t kIsn = 1000;
    std::vector<uint8_t> bytes;
    ConstructFrame frame;
    uint64_t packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<VaEngine>(0, 0, 0, VaEngine::kCrcLength);
        engine->GetNet().options.ipChecksum = false;
        engine->GetNet().options.transChecksum = false;
        engine->GetApp().AddApplication(kAppHttp, 10000, TRANSPORT_TCP, "80");
        engine->Initialize();
        uint64_t time = kSecond;
        MakeSegment(bytes, frame, 0x02, kIsn, time);
        engine->Process(frame);
        MakeSegment(bytes, frame, 0x10, kIsn + 1, ++time);
        engine->Process(frame);
        if (splitting) {
            MakeSegment(bytes, frame, 0x18, kIsn + 2 + 2 * kSegments, ++time);  // the hole before it
            engine->Process(frame);
        }
        state.ResumeTiming();
        for (uint32_t i = 0; i < kSegments; ++i) {
            // Every other byte of the hole, or the next byte in order.
            MakeSegment(bytes, frame, 0x18, kIsn + 2 + (splitting ? 2 * i + 1 : i), ++time);
            engine->Process(frame);
        }
        packets += kSegments;
        state.PauseTiming();
        state.counters["retries"] = engine->GetStatistic(MakeStatisticId(kAppHttp, AppObject::APP_RETRIES));
        engine.reset();
        state.ResumeTiming();
    }
    SetPacketRate(state, packets);
}

BENCHMARK_CAPTURE(BM_OneFlowSegments, in_order_reference, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OneFlowSegments, splitting_one_hole, true)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
