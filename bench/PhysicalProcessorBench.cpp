// The physical layer alone over the large capture (LargeCapture.h): packets are
// read and parsed into frame records in chunks outside the timing, then only
// PhysicalProcessor::Process is timed over each chunk. ConstructFrame::Construct,
// timed the same way over the same chunks, is the reference to compare the
// packets/s counters with.
//
// BM_TablesAtLimit: resident memory that an engine's physical tables, the two IP
// tables and the ARP request table take when every one is full.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include "LargeCapture.h"
#include "basekit/DataBuffer.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/NetHostList.h"
#include "probecore/stats/NetMatrixList.h"
#include "probecore/stats/PhyHostList.h"
#include "probecore/stats/PhysicalArp.h"
#include "probecore/stats/PhysicalProcessor.h"

using namespace benchcapture;

namespace {

constexpr uint64_t kSecond = 1000000000ULL;

enum class Work {
    Construct,   // the reference: parsing the records
    Default,     // the engine before configuration: statistics and ARP
    AllTables,   // every physical processor on, at the default limits
    ManyHosts,   // every processor on, 20 000 MAC addresses cycling through 5000 records
};

// Source and destination MACs of packet n made one of 20 000 hosts.
void SpreadHosts(FrameData& record, uint64_t n) {
    uint8_t* mac = const_cast<uint8_t*>(record.data);
    const uint32_t host = static_cast<uint32_t>(n % 20000);
    if (record.capturedLength >= 12 && (mac[0] & 1) == 0) {
        mac[4] = uint8_t(host >> 8);
        mac[5] = uint8_t(host);
        mac[10] = uint8_t((host * 7 + 1) % 20000 >> 8);
        mac[11] = uint8_t((host * 7 + 1) % 20000);
    }
}

std::unique_ptr<VaEngine> MakeEngine(Work work, uint32_t linkSpeed, uint32_t hostLimit = 5000,
                                     uint32_t vlanLimit = 500) {
    auto engine = std::make_unique<VaEngine>(0, linkSpeed, 1, VaEngine::kCrcLength);
    if (work == Work::AllTables || work == Work::ManyHosts) {
        engine->GetPhysical().options =
            PhysicalOptions{true, true, true, vlanLimit, true, hostLimit, true, hostLimit};
    }
    engine->Initialize();
    return engine;
}

void BM_PhysicalLayer(benchmark::State& state, Work work) {
    auto file = Open(LargeFile(TRACE_FILE_LIBPCAP));
    if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        state.SkipWithError("no capture");
        return;
    }
    auto engine = MakeEngine(work, file->GetLinkSpeed());
    PhysicalProcessor& physical = engine->GetPhysical();
    std::vector<ConstructFrame> frames;
    uint64_t packets = 0;
    uint64_t passed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine->Clear();
        uint64_t lastTick = 0;
        ConstructFailures failures;
        const auto prepare = [&](FrameData& record, ConstructFrame& frame, uint64_t n) {
            if (work == Work::ManyHosts) {
                SpreadHosts(record, packets + n);
            }
            frame.SetPacket(record, uint32_t(n));
            if (work != Work::Construct) {
                frame.ConstructLogged(engine->GetCrcLength(), failures);
            }
        };
        packets += TimedPass(state, *file, frames, prepare, [&](ConstructFrame& frame) {
            if (work == Work::Construct) {
                passed += frame.ConstructLogged(engine->GetCrcLength(), failures);
                return;
            }
            passed += physical.Process(frame);
            // The tick, as a packet source runs it.
            if (frame.timestamp > lastTick + kSecond) {
                engine->OnTimer(frame.timestamp, frame.timestamp - lastTick);
                lastTick = frame.timestamp;
            }
        });
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(passed);
    SetPacketRate(state, packets);
}

BENCHMARK_CAPTURE(BM_PhysicalLayer, construct_reference, Work::Construct)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhysicalLayer, stat_and_arp, Work::Default)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhysicalLayer, all_tables, Work::AllTables)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PhysicalLayer, many_hosts_recycling, Work::ManyHosts)->Unit(benchmark::kMillisecond);

uint64_t ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// A frame record from host 06:00:00:nn:nn:nn (10.nn.nn.nn) to 02:00:00:nn:nn:nn
// (11.nn.nn.nn) on VLAN vlan: an ARP request from the one for the other.
struct SyntheticFrame {
    uint8_t bytes[60] = {};
    ConstructFrame frame;
    ConstructFailures failures;

    void Set(uint32_t n, uint16_t vlan, uint64_t time) {
        const uint8_t mac[] = {2, 0, 0, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        std::memcpy(bytes, mac, 6);
        std::memcpy(bytes + 6, mac, 6);
        bytes[6] = 6;  // the source: 06:00:00:nn:nn:nn
        bytes[12] = 0x08;
        bytes[13] = 0x06;
        uint8_t* arp = bytes + 14;
        arp[7] = 1;
        const uint8_t sender[] = {10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        const uint8_t target[] = {11, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        std::memcpy(arp + 14, sender, 4);
        std::memcpy(arp + 24, target, 4);
        FrameData record;
        record.data = bytes;
        record.capturedLength = record.wireLength = sizeof bytes;
        record.timestamp = time;
        frame.SetPacket(record, n);
        frame.ConstructLogged(VaEngine::kCrcLength, failures);
        frame.vlanId = vlan;
        frame.srcIp = Address(Address::IPV4, sender);
        frame.dstIp = Address(Address::IPV4, target);
    }
};

// Resident memory of every table at its limit: state.range(0) hosts and pairs in
// each of the four host and conversation tables, state.range(1) VLANs, and the
// 50 000 pending ARP requests.
void BM_TablesAtLimit(benchmark::State& state) {
    const uint32_t limit = static_cast<uint32_t>(state.range(0));
    const uint32_t vlans = static_cast<uint32_t>(state.range(1));
    for (auto _ : state) {
        const uint64_t before = ResidentBytes();
        auto engine = MakeEngine(Work::AllTables, 0, limit, vlans);
        NetHostList netHosts(limit);
        NetMatrixList netMatrix(limit);
        SyntheticFrame synthetic;
        const uint32_t frames = std::max(limit, PhysicalArp::kMaxPending);
        for (uint32_t n = 0; n < frames; ++n) {
            synthetic.Set(n, uint16_t(n % vlans), n);
            engine->Process(synthetic.frame);
            netHosts.Process(synthetic.frame);
            netMatrix.Process(synthetic.frame);
        }
        const uint64_t after = ResidentBytes();
        state.counters["resident_MiB"] = double(after - before) / (1024.0 * 1024.0);
        state.counters["hosts"] = engine->GetPhysical().GetPhyHostList()->GetCount();
        state.counters["pending_arp"] = static_cast<const PhysicalArp*>(
            engine->GetPhysical().GetPart(PhysicalProcessor::PART_ARP))->GetPendingCount();
    }
}

// The module options' defaults, and their largest values.
BENCHMARK(BM_TablesAtLimit)->Args({5000, 500})->Args({100000, 4096})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
