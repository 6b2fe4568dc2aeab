#pragma once

// The large capture the per-packet benchmarks read: made on first use from
// mixed.pcap, its records repeated with shifted times until TARVINE_BENCH_PACKETS
// packets (default 3000000, about 1.4 GB) are written to TARVINE_BENCH_DIR
// (default /tmp). The Sniffer and ClearSight copies are written from it by our own
// writers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dissect/TraceFileBytes.h"
#include "dissect/TraceFileFactory.h"

namespace benchcapture {

inline std::string BenchDir() {
    const char* dir = std::getenv("TARVINE_BENCH_DIR");
    return dir != nullptr ? dir : "/tmp";
}

inline uint64_t BenchPackets() {
    const char* count = std::getenv("TARVINE_BENCH_PACKETS");
    return count != nullptr ? std::strtoull(count, nullptr, 10) : 3000000;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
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
inline std::string MakeLargePcap(uint64_t packets) {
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

inline std::unique_ptr<DiskTraceFile> Open(const std::string& path) {
    DiskTraceFile* raw = nullptr;
    if (TraceFileFactory::CreateTraceFile(path.c_str(), raw) != RESULT_OK) {
        return nullptr;
    }
    return std::unique_ptr<DiskTraceFile>(raw);
}

// The large capture in the given format, written by our writer from the pcap.
inline std::string LargeFile(TraceFileType type) {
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

inline void SetPacketRate(benchmark::State& state, uint64_t packets) {
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
    state.counters["packets"] = static_cast<double>(packets);
}

}  // namespace benchcapture
