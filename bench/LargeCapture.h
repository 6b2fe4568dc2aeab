#pragma once

// The large capture the per-packet benchmarks read: made on first use from
// mixed.pcap, its records repeated with shifted times until TARVINE_BENCH_PACKETS
// packets (default 3000000, about 1.4 GB; 0.3 GB cut to 96 bytes) are written to
// TARVINE_BENCH_DIR (default /tmp). The Sniffer and ClearSight copies are written
// from it by our own writers. Any shared capture can be cut the same way, as a
// capture with a small snap length stores it (captured length cut, wire length
// kept): nothing large is committed.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <pcap/pcap.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "basekit/DataBuffer.h"
#include "basekit/FrameData.h"
#include "dissect/TraceFileBytes.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/PhysicalProcessor.h"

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

// capture's records (a shared little-endian microsecond libpcap file) again and
// again, each round roundSeconds later than the one before, so times keep rising
// (and fit the Sniffer tick count), until packets records are written (0: one
// round); each cut to snapLength bytes when snapLength is not 0. A round longer
// than the capture leaves an idle gap between two rounds.
inline std::string MakePcap(const std::string& capture, uint64_t packets, uint32_t snapLength,
                            uint32_t roundSeconds = 1) {
    const std::string path = BenchDir() + "/tarvine-bench-" + capture + "-" + std::to_string(packets) +
                             (snapLength != 0 ? "-snap" + std::to_string(snapLength) : "") +
                             (roundSeconds != 1 ? "-round" + std::to_string(roundSeconds) : "") + ".pcap";
    if (std::filesystem::exists(path)) {
        return path;
    }
    const std::vector<uint8_t> source = ReadFile(std::string(TARVINE_CAPTURES) + "/" + capture);
    const std::string temp = path + ".part";
    FILE* out = fopen(temp.c_str(), "wb");
    if (source.size() < 24 || out == nullptr) {
        if (out != nullptr) {
            fclose(out);
        }
        return {};
    }
    uint8_t fileHeader[24];
    std::copy(source.begin(), source.begin() + 24, fileHeader);
    if (snapLength != 0) {
        PutLE32(fileHeader + 16, snapLength);
    }
    fwrite(fileHeader, 1, 24, out);
    uint64_t written = 0;
    for (uint32_t round = 0; round == 0 || written < packets; ++round) {
        for (size_t pos = 24; pos + 16 <= source.size() && (packets == 0 || written < packets); ++written) {
            uint8_t header[16];
            std::copy(source.begin() + pos, source.begin() + pos + 16, header);
            const uint32_t captured = GetLE32(header + 8);
            const uint32_t kept = snapLength != 0 ? std::min(captured, snapLength) : captured;
            PutLE32(header, GetLE32(header) + round * roundSeconds);
            PutLE32(header + 8, kept);
            fwrite(header, 1, 16, out);
            fwrite(source.data() + pos + 16, 1, kept, out);
            pos += 16 + captured;
        }
    }
    fclose(out);
    std::filesystem::rename(temp, path);
    return path;
}

// Removes dir with all it holds when the program ends (once, however often it is named).
inline void RemoveAtExit(const std::string& dir) {
    static struct Folders {
        std::vector<std::string> paths;
        ~Folders() {
            for (const std::string& path : paths) {
                std::error_code error;
                std::filesystem::remove_all(path, error);
            }
        }
    } folders;
    if (std::find(folders.paths.begin(), folders.paths.end(), dir) == folders.paths.end()) {
        folders.paths.push_back(dir);
    }
}

// A configuration folder (BenchDir()/folder/) holding the shipped data files, as a
// first start has it, removed when the program ends; returns its path with a final
// slash.
inline std::string ShippedConfigDir(const std::string& folder = "tarvine-bench-config") {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string dir = BenchDir() + "/" + folder + "/";
    RemoveAtExit(dir);
    std::filesystem::create_directories(dir + "config");
    for (const auto& entry : std::filesystem::directory_iterator(program / "config")) {
        std::filesystem::copy_file(entry.path(), dir + "config/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return dir;
}

inline std::unique_ptr<DiskTraceFile> Open(const std::string& path) {
    DiskTraceFile* raw = nullptr;
    if (TraceFileFactory::CreateTraceFile(path.c_str(), raw) != RESULT_OK) {
        return nullptr;
    }
    return std::unique_ptr<DiskTraceFile>(raw);
}

// The large capture in the given format, written by our writer from the pcap;
// with a snap length, cut to it.
inline std::string LargeFile(TraceFileType type, uint32_t snapLength = 0) {
    const std::string pcap = MakePcap("mixed.pcap", BenchPackets(), snapLength);
    if (type == TRACE_FILE_LIBPCAP || pcap.empty()) {
        return pcap;
    }
    const std::string path = pcap + (type == TRACE_FILE_SNIFFER ? ".enc" : ".trc");
    if (!std::filesystem::exists(path)) {
        auto source = Open(pcap);
        if (source == nullptr || source->BuildIndex(nullptr, nullptr) != RESULT_OK ||
            !TraceFileFactory::GetSaveAsHandle(type)(path.c_str(), source.get(), nullptr, nullptr)) {
            return {};
        }
    }
    return path;
}

// libpcap, bound at run time as the program binds it; null members when absent.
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

// Reads every packet of path with a plain pcap_next_ex loop, touching each packet's
// last byte: the reference the file benches compare against. Returns the packets
// read; 0 when libpcap is absent or the file does not open.
inline const Libpcap& LibpcapLibrary() {
    static const Libpcap libpcap;
    return libpcap;
}

inline uint64_t LibpcapReadAll(const std::string& path) {
    const Libpcap& libpcap = LibpcapLibrary();
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* handle = libpcap.open != nullptr ? libpcap.open(path.c_str(), error) : nullptr;
    if (handle == nullptr) {
        return 0;
    }
    uint64_t packets = 0;
    uint64_t sum = 0;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    while (libpcap.next(handle, &header, &data) == 1) {
        sum += header->caplen != 0 ? data[header->caplen - 1] : 0;
        ++packets;
    }
    libpcap.close(handle);
    benchmark::DoNotOptimize(sum);
    return packets;
}

// The environment variable that makes a bench program a libpcap reference: it
// reads the file named there with LibpcapReadAll, prints the seconds that took and
// the packets, and exits before any bench runs.
constexpr const char* kLibpcapReadVariable = "TARVINE_BENCH_LIBPCAP_READ";

inline const bool g_libpcapReference = [] {
    const char* path = std::getenv(kLibpcapReadVariable);
    if (path == nullptr) {
        return false;
    }
    LibpcapLibrary();  // loaded before the clock starts
    const auto cpu = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    const double cpuStart = cpu();
    const auto start = std::chrono::steady_clock::now();
    const uint64_t packets = LibpcapReadAll(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = cpu() - cpuStart;
    std::printf("%.9f %llu %.9f\n", seconds, static_cast<unsigned long long>(packets), cpuSeconds);
    std::fflush(stdout);
    _exit(packets != 0 ? 0 : 1);
}();

// What one run of the libpcap reference took: wall and CPU seconds (the CPU time
// of its one thread, user and system); negative when it could not run.
struct LibpcapRead {
    double seconds = -1;
    double cpuSeconds = -1;
};

// A plain pcap_next_ex loop over path, timed in a fresh process of this program:
// once a process has started a thread, glibc locks every stdio call, which slows
// libpcap's reads by a quarter, and the code the benches measure starts threads.
// The program is started by its own path, so that a tool that runs the bench
// (callgrind --trace-children=yes) runs the reference too.
inline LibpcapRead ReadWithLibpcap(const std::string& path) {
    int output[2];
    if (pipe(output) != 0) {
        return {};
    }
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        setenv(kLibpcapReadVariable, path.c_str(), 1);
        execl(program.empty() ? "/proc/self/exe" : program.c_str(), "libpcap-reference",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char chunk[128];
    for (ssize_t got; (got = read(output[0], chunk, sizeof(chunk))) > 0;) {
        text.append(chunk, static_cast<size_t>(got));
    }
    close(output[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    LibpcapRead read;
    unsigned long long packets = 0;
    if (std::sscanf(text.c_str(), "%lf %llu %lf", &read.seconds, &packets, &read.cpuSeconds) != 3) {
        return {};
    }
    return read;
}

// The wall seconds of ReadWithLibpcap; negative when the reference cannot run.
inline double LibpcapReadSeconds(const std::string& path) {
    return ReadWithLibpcap(path).seconds;
}

// Packets a bench parses outside its timing before it times them.
constexpr uint32_t kChunk = 4096;

// Up to kChunk packets of the capture from next on, copied out of the reader's
// buffer, so that a bench can parse them outside its timing.
struct Chunk {
    std::vector<uint8_t> bytes;
    std::vector<FrameData> records;
};

inline bool ReadChunk(DiskTraceFile& file, uint32_t& next, DataBuffer& buffer, Chunk& chunk) {
    chunk.bytes.clear();
    chunk.records.clear();
    std::vector<size_t> offsets;
    for (; next < file.GetPacketCount() && chunk.records.size() < kChunk; ++next) {
        FrameData record;
        if (file.GetPacket(next, &buffer, &record) != RESULT_OK) {
            continue;
        }
        offsets.push_back(chunk.bytes.size());
        chunk.bytes.insert(chunk.bytes.end(), record.data, record.data + record.capturedLength);
        chunk.records.push_back(record);
    }
    for (size_t i = 0; i < chunk.records.size(); ++i) {
        chunk.records[i].data = chunk.bytes.data() + offsets[i];
    }
    return !chunk.records.empty();
}

// One pass over every packet of file with the timing paused but for fn: each
// chunk is read and prepare(record, frame, n) fills its records (n counts the
// packets of the pass), then fn(frame) runs over the chunk timed. Called with the
// timing paused; returns the packets of the pass.
template <class Prepare, class Fn>
uint64_t TimedPass(benchmark::State& state, DiskTraceFile& file, std::vector<ConstructFrame>& frames,
                   Prepare prepare, Fn fn) {
    DataBuffer buffer;
    Chunk chunk;
    uint32_t next = 0;
    uint64_t packets = 0;
    frames.resize(kChunk);
    while (ReadChunk(file, next, buffer, chunk)) {
        const size_t count = chunk.records.size();
        for (size_t i = 0; i < count; ++i) {
            prepare(chunk.records[i], frames[i], packets + i);
        }
        state.ResumeTiming();
        for (size_t i = 0; i < count; ++i) {
            fn(frames[i]);
        }
        state.PauseTiming();
        packets += count;
    }
    return packets;
}

// One timed pass of file through engine as a packet source runs it: the engine
// cleared, each chunk parsed untimed, then each frame processed timed by the
// engine (or, physicalOnly, by its physical layer alone: the usual reference),
// with the one-second tick; Finish ends the pass untimed. Called with the timing
// running; returns the packets of the pass.
inline uint64_t EnginePass(benchmark::State& state, DiskTraceFile& file, VaEngine& engine,
                           std::vector<ConstructFrame>& frames, bool physicalOnly) {
    state.PauseTiming();
    engine.Clear();
    uint64_t lastTick = 0;
    ConstructFailures failures;
    const auto prepare = [&](FrameData& record, ConstructFrame& frame, uint64_t n) {
        frame.SetPacket(record, uint32_t(n));
        frame.ConstructLogged(engine.GetCrcLength(), failures);
    };
    const uint64_t packets = TimedPass(state, file, frames, prepare, [&](ConstructFrame& frame) {
        if (physicalOnly) {
            engine.GetPhysical().Process(frame);
        } else {
            engine.Process(frame);
        }
        if (frame.timestamp > lastTick + 1000000000ULL) {
            engine.OnTimer(frame.timestamp, frame.timestamp - lastTick);
            lastTick = frame.timestamp;
        }
    });
    engine.Finish();
    state.ResumeTiming();
    return packets;
}

inline void SetPacketRate(benchmark::State& state, uint64_t packets) {
    state.counters["packets/s"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
    state.counters["packets"] = static_cast<double>(packets);
}

}  // namespace benchcapture
