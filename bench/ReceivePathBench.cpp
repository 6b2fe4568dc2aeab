// Frames per second the receive path takes into the engine: a veth pair in a
// network namespace of this process, frames injected from the peer through an
// AF_PACKET socket as fast as one thread can send them, read on the other end by
// the live monitor (libpcap, frame parsing, the engine with the stored default
// configuration: every statistics module on). Beside it, in the same run, the
// injection alone with nobody reading: the rate the line itself takes; and the
// reference, a bare libpcap reader (pcap_next_ex, counting only) with the
// monitor's ring settings on the same injection: ReceivePath prints its frames/s
// as a ratio of the reference's ("vs bare libpcap"). Both readers are timed over
// a steady stream of bursts ("sent frames/s": what the injection reached beside
// them); "kernel drops" counts what libpcap's ring lost (pcap_stats), "lost" what
// was neither counted nor dropped.
//
// Needs root (a network namespace); otherwise the benchmarks are skipped.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <linux/if_packet.h>
#include <pcap/pcap.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include "probecore/engine/PacketFeed.h"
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

// libpcap's live calls, bound at run time as the program binds them; open is null
// when the library is absent.
struct LivePcap {
    decltype(&pcap_create) create = nullptr;
    decltype(&pcap_set_snaplen) snaplen = nullptr;
    decltype(&pcap_set_promisc) promisc = nullptr;
    decltype(&pcap_set_timeout) timeout = nullptr;
    decltype(&pcap_set_buffer_size) bufferSize = nullptr;
    decltype(&pcap_activate) activate = nullptr;
    decltype(&pcap_next_ex) next = nullptr;
    decltype(&pcap_stats) stats = nullptr;
    decltype(&pcap_close) close = nullptr;
    decltype(&pcap_get_selectable_fd) selectableFd = nullptr;
    decltype(&pcap_setnonblock) setNonblock = nullptr;

    LivePcap() {
        for (const char* name : {"libpcap.so.0.8", "libpcap.so.1", "libpcap.so"}) {
            if (void* library = dlopen(name, RTLD_NOW)) {
                Bind(library, create, "pcap_create");
                Bind(library, snaplen, "pcap_set_snaplen");
                Bind(library, promisc, "pcap_set_promisc");
                Bind(library, timeout, "pcap_set_timeout");
                Bind(library, bufferSize, "pcap_set_buffer_size");
                Bind(library, activate, "pcap_activate");
                Bind(library, next, "pcap_next_ex");
                Bind(library, stats, "pcap_stats");
                Bind(library, close, "pcap_close");
                Bind(library, selectableFd, "pcap_get_selectable_fd");
                Bind(library, setNonblock, "pcap_setnonblock");
                return;
            }
        }
    }
    template <class Fn>
    static void Bind(void* library, Fn& fn, const char* symbol) {
        fn = reinterpret_cast<Fn>(dlsym(library, symbol));
    }
    bool Complete() const {
        return create && snaplen && promisc && timeout && bufferSize && activate && next && stats && close &&
               selectableFd && setNonblock;
    }
};

// The reference's frames/s of this run, for ReceivePath's ratio (0: not run), and
// the rate Stream measured last.
double g_bareRate = 0.0;
double g_lastRate = 0.0;

// Injects burst after burst, each an iteration timed by its injection alone, so
// that the line carries a steady stream; then waits (untimed, at most 30 s) until
// every frame sent is counted or dropped. The reader's rate is what it counted
// by the end of the injection over the injection's seconds: the ring hands its
// last block over only at the read timeout, so a burst's tail waits for the
// timer, not for the reader, and timing the wait would measure that timer.
// taken: the frames the reader counted; dropped: the ring's drops.
template <class Taken, class Dropped>
void Stream(benchmark::State& state, const Line& line, Taken taken, Dropped dropped) {
    const uint64_t before = taken();
    uint64_t sent = 0;
    double injecting = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        line.Burst();
        sent += kBurst;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        injecting += seconds;
    }
    const uint64_t takenWhileInjecting = taken() - before;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (taken() - before + dropped() < sent && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double rate = injecting > 0.0 ? double(takenWhileInjecting) / injecting : 0.0;
    state.counters["frames/s"] = rate;
    state.counters["sent frames/s"] = injecting > 0.0 ? double(sent) / injecting : 0.0;
    state.counters["kernel drops"] = double(dropped());
    state.counters["lost"] = double(sent - std::min<uint64_t>(sent, taken() - before + dropped()));
    g_lastRate = rate;
}

void BareLibpcap(benchmark::State& state) {
    Line& line = TheLine();
    if (!line.why.empty()) {
        state.SkipWithError(line.why.c_str());
        return;
    }
    static const LivePcap pcap;
    if (!pcap.Complete()) {
        state.SkipWithError("no libpcap");
        return;
    }
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* handle = pcap.create(kCapture, error);
    if (handle == nullptr) {
        state.SkipWithError(error);
        return;
    }
    // The monitor's settings (PacketFeed::Open), promiscuous as the bench's monitor.
    pcap.snaplen(handle, PacketFeed::kSnapLength);
    pcap.promisc(handle, 1);
    pcap.timeout(handle, PacketFeed::kTimeoutMs);
    pcap.bufferSize(handle, PacketFeed::kKernelBuffer);
    // Non-blocking reads with a bounded poll, as the monitor reads (an idle ring
    // would block a plain read for good).
    const int fd = pcap.activate(handle) < 0 ? -1 : pcap.selectableFd(handle);
    if (fd < 0 || pcap.setNonblock(handle, 1, error) < 0) {
        pcap.close(handle);
        state.SkipWithError("libpcap does not open the capture end");
        return;
    }
    std::atomic<uint64_t> counted{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        uint64_t sum = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            int r = pcap.next(handle, &header, &data);
            if (r == 0) {
                pollfd wait = {fd, POLLIN, 0};
                if (poll(&wait, 1, PacketFeed::kTimeoutMs) <= 0) {
                    continue;
                }
                r = pcap.next(handle, &header, &data);
            }
            if (r == 1) {
                sum += data[header->caplen - 1];
                counted.fetch_add(1, std::memory_order_relaxed);
            }
        }
        benchmark::DoNotOptimize(sum);
    });
    const auto drops = [&] {
        pcap_stat stats{};
        return pcap.stats(handle, &stats) == 0 ? uint64_t(stats.ps_drop) : 0;
    };
    Stream(state, line, [&] { return counted.load(); }, drops);
    stop = true;
    reader.join();
    pcap.close(handle);
    g_bareRate = g_lastRate;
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
        std::filesystem::remove_all(folder);
        return;
    }
    Stream(
        state, line, [&] { return uint64_t(monitor.GetTotalPackets()); },
        [&] { return uint64_t(monitor.GetThread()->GetKernelDrops()); });
    monitor.Stop();
    if (g_bareRate > 0.0) {
        state.counters["vs bare libpcap"] = g_lastRate / g_bareRate;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(InjectOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// The reference runs first: ReceivePath divides by its rate.
BENCHMARK(BareLibpcap)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(ReceivePath)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
