// Index building and reading every packet of a large capture, for each trace
// format, beside a plain libpcap pcap_next_ex loop over the same file.
//
// The capture is made on first use from mixed.pcap: its records repeated with
// shifted times until TARVINE_BENCH_PACKETS packets (default 3000000, about
// 1.4 GB) are written to TARVINE_BENCH_DIR (default /tmp). The Sniffer and
// ClearSight copies are written from it by our own writers. Compare the
// packets/s counters: ours does less work than libpcap (no per-packet callback
// state, no copy into a pcap_pkthdr), so it should be at or above it.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <pcap/pcap.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dissect/ClearSightTraceFile.h"
#include "dissect/LibPcapTraceFile.h"
#include "dissect/SnifferTraceFile.h"
#include "dissect/TraceFileBytes.h"
#include "dissect/TraceFileFactory.h"

namespace {

std::string BenchDir() {
    const char* dir = std::getenv("TARVINE_BENCH_DIR");
    return dir != nullptr ? dir : "/tmp";
}

uint64_t BenchPackets() {
    const char* count = std::getenv("TARVINE_BENCH_PACKETS");
    return count != nullptr ? std::strtoull(count, nullptr, 10) : 3000000;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* in = fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return bytes;
    }
    fseeko(in, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(ftello(in)));
    fseeko(in, 0, SEEK_SET);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), in));
    fclose(in);
    return bytes;
}

// mixed.pcap's records again and again, each round 1 s later than the one
// before, so times keep rising (and fit the Sniffer tick count).
std::string MakeLargePcap(uint64_t packets) {
    const std::string path = BenchDir() + "/tarvine-bench-" + std::to_string(packets) + ".pcap";
    if (std::filesystem::exists(path)) {
        return path;
    }
    const std::vector<uint8_t> source = ReadFile(std::string(TARVINE_CAPTURES) + "/mixed.pcap");
    const std::string temp = path + ".part";
    FILE* out = fopen(temp.c_str(), "wb");
    if (source.size() < 24 || out == nullptr) {
        return {};
    }
    fwrite(source.data(), 1, 24, out);
    uint64_t written = 0;
    for (uint32_t round = 0; written < packets; ++round) {
        for (size_t pos = 24; pos + 16 <= source.size() && written < packets; ++written) {
            uint8_t header[16];
            std::copy(source.begin() + pos, source.begin() + pos + 16, header);
            const uint32_t captured = GetLE32(header + 8);
            PutLE32(header, GetLE32(header) + round);
            fwrite(header, 1, 16, out);
            fwrite(source.data() + pos + 16, 1, captured, out);
            pos += 16 + captured;
        }
    }
    fclose(out);
    std::filesystem::rename(temp, path);
    return path;
}

std::unique_ptr<DiskTraceFile> Open(const std::string& path) {
    DiskTraceFile* raw = nullptr;
    if (TraceFileFactory::CreateTraceFile(path.c_str(), raw) != RESULT_OK) {
        return nullptr;
    }
    return std::unique_ptr<DiskTraceFile>(raw);
}

// The large capture in the given format, written by our writer from the pcap.
std::string LargeFile(TraceFileType type) {
    static const std::string pcap = MakeLargePcap(BenchPackets());
    if (type == TRACE_FILE_LIBPCAP || pcap.empty()) {
        return pcap;
    }
    const std::string path = pcap + (type == TRACE_FILE_SNIFFER ? ".enc" : ".trc");
    if (!std::filesystem::exists(path)) {
        auto source = Open(pcap);
        if (source == nullptr || source->BuildIndex(nullptr, nullptr) != RESULT_OK ||
            !TraceFileFactory::GetSaveAsHandle(type)(path.c_str(), source.get(), nullptr)) {
            return {};
        }
    }
    return path;
}

void SetPacketRate(benchmark::State& state, uint64_t packets) {
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
    state.counters["packets"] = static_cast<double>(packets);
}

void BM_BuildIndex(benchmark::State& state, TraceFileType type) {
    const std::string path = LargeFile(type);
    auto file = Open(path);
    if (file == nullptr) {
        state.SkipWithError("no capture");
        return;
    }
    uint64_t packets = 0;
    for (auto _ : state) {
        file->BuildIndex(nullptr, nullptr);
        packets += file->GetPacketCount();
    }
    SetPacketRate(state, packets);
}

// Index, then every packet with its bytes: what loading a file and one pass of
// post analysis cost.
void BM_IndexAndReadAll(benchmark::State& state, TraceFileType type) {
    const std::string path = LargeFile(type);
    if (path.empty()) {
        state.SkipWithError("no capture");
        return;
    }
    uint64_t packets = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto file = Open(path);
        file->BuildIndex(nullptr, nullptr);
        DataBuffer buffer;
        for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
            FrameData frame;
            if (file->GetPacket(i, &buffer, &frame) == RESULT_OK) {
                bytes += frame.data[frame.capturedLength - 1];
                ++packets;
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
    SetPacketRate(state, packets);
}

// libpcap, bound at run time as the program binds it.
struct Libpcap {
    decltype(&pcap_open_offline) open = nullptr;
    decltype(&pcap_next_ex) next = nullptr;
    decltype(&pcap_close) close = nullptr;

    Libpcap() {
        for (const char* name : {"libpcap.so.0.8", "libpcap.so.1", "libpcap.so"}) {
            if (void* library = dlopen(name, RTLD_NOW)) {
                open = reinterpret_cast<decltype(open)>(dlsym(library, "pcap_open_offline"));
                next = reinterpret_cast<decltype(next)>(dlsym(library, "pcap_next_ex"));
                close = reinterpret_cast<decltype(close)>(dlsym(library, "pcap_close"));
                return;
            }
        }
    }
};

void BM_LibpcapNextEx(benchmark::State& state) {
    static const Libpcap libpcap;
    const std::string path = LargeFile(TRACE_FILE_LIBPCAP);
    if (libpcap.open == nullptr || libpcap.next == nullptr || path.empty()) {
        state.SkipWithError("no libpcap or no capture");
        return;
    }
    uint64_t packets = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        char error[PCAP_ERRBUF_SIZE];
        pcap_t* handle = libpcap.open(path.c_str(), error);
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        while (libpcap.next(handle, &header, &data) == 1) {
            bytes += data[header->caplen - 1];
            ++packets;
        }
        libpcap.close(handle);
    }
    benchmark::DoNotOptimize(bytes);
    SetPacketRate(state, packets);
}

BENCHMARK(BM_LibpcapNextEx)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexAndReadAll, libpcap, TRACE_FILE_LIBPCAP)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexAndReadAll, sniffer, TRACE_FILE_SNIFFER)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexAndReadAll, clearsight, TRACE_FILE_CLEARSIGHT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildIndex, libpcap, TRACE_FILE_LIBPCAP)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildIndex, sniffer, TRACE_FILE_SNIFFER)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildIndex, clearsight, TRACE_FILE_CLEARSIGHT)->Unit(benchmark::kMillisecond);

}  // namespace
