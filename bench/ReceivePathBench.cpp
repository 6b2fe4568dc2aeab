// Frames per second the receive path takes into the engine: a veth pair in a
// network namespace of this process, frames injected from the peer through an
// AF_PACKET socket as fast as one thread can send them, read on the other end by
// the live monitor (libpcap, frame parsing, the engine with the stored default
// configuration: every statistics module on). Beside it, in the same run, the
// injection alone with nobody reading: the rate the line itself takes. Compare
// the frames/s counters; "kernel drops" counts what libpcap's ring lost (pcap_stats).
//
// Needs root (a network namespace); otherwise the benchmarks are skipped.

#include <benchmark/benchmark.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "basekit/DataBuffer.h"
#include "dissect/DiskTraceFile.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/engine/MonitorObjLocal.h"
#include "probecore/engine/ThreadRealtimeRx.h"
#include "../tests/probecore/engine/IpCommand.h"

namespace {

using livetest::Ip;
using livetest::WriteProc;

constexpr const char* kCapture = "rxb0";
constexpr const char* kPeer = "rxb1";
constexpr uint32_t kBurst = 50000;

// The namespace, the pair and the frames, made once for the process; "" or why not.
struct Line {
    Line() {
        if (geteuid() != 0) {
            why = "needs root for a network namespace";
            return;
        }
        if (unshare(CLONE_NEWNET) != 0) {
            why = "unshare(CLONE_NEWNET) failed";
            return;
        }
        WriteProc("/proc/sys/net/ipv6/conf/default/disable_ipv6", "1");
        if (!Ip({"link", "add", kCapture, "mtu", "9000", "type", "veth", "peer", "name", kPeer, "mtu", "9000"}) ||
            !Ip({"link", "set", kCapture, "up"}) || !Ip({"link", "set", kPeer, "up"})) {
            why = "no veth pair";
            return;
        }
        socketFd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_ifindex = static_cast<int>(if_nametoindex(kPeer));
        if (socketFd < 0 || bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            why = "no AF_PACKET socket";
            return;
        }
        // The frames of a mixed capture, sent round and round.
        DiskTraceFile* raw = nullptr;
        const std::string path = std::string(TARVINE_CAPTURES) + "/mixed.pcap";
        if (TraceFileFactory::CreateTraceFile(path.c_str(), raw) != RESULT_OK) {
            why = "cannot open " + path;
            return;
        }
        std::unique_ptr<DiskTraceFile> file(raw);
        file->BuildIndex(nullptr, nullptr);
        DataBuffer buffer;
        for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
            FrameData record;
            if (file->GetPacket(i, &buffer, &record) == RESULT_OK) {
                frames.emplace_back(record.data, record.data + record.capturedLength);
            }
        }
    }
    // kBurst frames as fast as the socket takes them.
    void Burst() const {
        for (uint32_t i = 0; i < kBurst; ++i) {
            const std::vector<uint8_t>& frame = frames[i % frames.size()];
            while (send(socketFd, frame.data(), frame.size(), 0) < 0) {
                std::this_thread::yield();  // the socket's buffer is full
            }
        }
    }

    std::string why;
    int socketFd = -1;
    std::vector<std::vector<uint8_t>> frames;
};

Line& TheLine() {
    static Line line;
    return line;
}

void InjectOnly(benchmark::State& state) {
    Line& line = TheLine();
    if (!line.why.empty()) {
        state.SkipWithError(line.why.c_str());
        return;
    }
    for (auto _ : state) {
        line.Burst();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kBurst, benchmark::Counter::kIsRate);
}

void ReceivePath(benchmark::State& state) {
    Line& line = TheLine();
    if (!line.why.empty()) {
        state.SkipWithError(line.why.c_str());
        return;
    }
    const std::string folder = std::filesystem::temp_directory_path() / "tarvine-rx-bench";
    ConfigManagerLocal config;
    config.SetBaseDir(folder);
    config.LoadAll();
    MonitorObjLocal monitor;
    monitor.SetConfigManager(&config);
    AdapterInfo adapter;
    adapter.name = kCapture;
    if (!monitor.Start(adapter, true)) {
        state.SkipWithError("the monitor does not start");
        return;
    }
    uint64_t expected = 0;
    uint64_t lost = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        line.Burst();
        expected += kBurst;
        // Until every frame is counted or dropped by the kernel (bounded).
        const auto end = start + std::chrono::seconds(30);
        while (monitor.GetTotalPackets() + monitor.GetThread()->GetKernelDrops() < expected &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    lost = monitor.GetThread()->GetKernelDrops();
    const uint64_t counted = monitor.GetTotalPackets();
    monitor.Stop();
    state.counters["frames/s"] = benchmark::Counter(double(counted), benchmark::Counter::kIsRate);
    state.counters["kernel drops"] = double(lost);
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(InjectOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ReceivePath)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
