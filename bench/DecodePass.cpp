// A fixed amount of per-packet work in one process, for timing whole processes
// against each other (two builds, or this program's own reference modes, in
// turn): the time a run takes is the figure, not a rate the program measures.
//
//   DecodePass MODE PASSES [CAPTURE [SNAP]]
//
// CAPTURE is a shared capture, repeated into the large capture (LargeCapture.h,
// TARVINE_BENCH_PACKETS packets) and cut to SNAP bytes when SNAP is given. MODE:
//   libpcap  a plain pcap_next_ex loop over the file (the reference for index, read)
//   index    index the file
//   read     index, then read every packet with its bytes
//   info     index, then decode every packet into a record (no texts of columns)
//   summary  index, then every packet's sixteen columns appended to a cleared vector
//   row      index, then every packet's sixteen columns written over one reused row
//   tree     index, then every packet's full tree
// PASSES repeats the per-packet loop (index and libpcap: the whole mode).
#include <pcap/pcap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LargeCapture.h"
#include "basekit/ProtocolTree.h"
#include "dissect/DissectEngine.h"

namespace {

const std::vector<int> kAllColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

uint64_t LibpcapLoop(const std::string& path) {
    static const benchcapture::Libpcap libpcap;
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* handle = libpcap.open != nullptr ? libpcap.open(path.c_str(), error) : nullptr;
    if (handle == nullptr) {
        std::fprintf(stderr, "no libpcap or cannot open %s\n", path.c_str());
        std::exit(1);
    }
    uint64_t packets = 0;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    uint64_t sum = 0;
    while (libpcap.next(handle, &header, &data) == 1) {
        sum += data[header->caplen - 1];
        ++packets;
    }
    libpcap.close(handle);
    return packets + (sum == 1 ? 1 : 0);  // the bytes are used
}

enum class Mode { Libpcap, Index, Read, Info, Summary, Row, Tree, Unknown };

Mode ParseMode(const std::string& name) {
    static const struct {
        const char* name;
        Mode mode;
    } kModes[] = {
        {"libpcap", Mode::Libpcap}, {"index", Mode::Index}, {"read", Mode::Read}, {"info", Mode::Info},
        {"summary", Mode::Summary}, {"row", Mode::Row},     {"tree", Mode::Tree},
    };
    for (const auto& known : kModes) {
        if (name == known.name) {
            return known.mode;
        }
    }
    return Mode::Unknown;
}

// One pass of mode over every packet of file; returns the packets handled. The
// mode is resolved before the loop: the loop times the engine, not the choice.
uint64_t Pass(Mode mode, DiskTraceFile& file, DissectEngine& engine) {
    DataBuffer buffer;
    FrameData frame;
    PacketInfo info;
    ProtocolTree root;
    std::vector<std::string> row;
    uint64_t handled = 0;
    const uint32_t count = file.GetPacketCount();
    for (uint32_t i = 0; i < count; ++i) {
        ResultCode result = RESULT_FAILED;
        switch (mode) {
            case Mode::Read:
                result = file.GetPacket(i, &buffer, &frame);
                break;
            case Mode::Info:
                result = engine.GetPacketInfo(i, &buffer, &info);
                break;
            case Mode::Summary:
                row.clear();
                result = engine.GetSummary(i, kAllColumns, row);
                break;
            case Mode::Row:
                result = engine.FillSummary(i, kAllColumns, row);
                break;
            case Mode::Tree:
                root.DeleteChildren();
                result = engine.GetDetail(i, &root);
                break;
            default:
                break;
        }
        handled += result == RESULT_OK;
    }
    return handled;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: DecodePass MODE PASSES [CAPTURE [SNAP]]\n");
        return 2;
    }
    const std::string modeName = argv[1];
    const Mode mode = ParseMode(modeName);
    if (mode == Mode::Unknown) {
        std::fprintf(stderr, "unknown mode %s\n", modeName.c_str());
        return 2;
    }
    const int passes = std::atoi(argv[2]);
    const std::string capture = argc > 3 ? argv[3] : "mixed.pcap";
    const uint32_t snap = argc > 4 ? static_cast<uint32_t>(std::atoi(argv[4])) : 0;
    const std::string path = benchcapture::MakePcap(capture, benchcapture::BenchPackets(), snap);
    if (path.empty()) {
        std::fprintf(stderr, "cannot make the capture from %s\n", capture.c_str());
        return 1;
    }
    uint64_t packets = 0;
    for (int pass = 0; pass < passes && (mode == Mode::Libpcap || mode == Mode::Index); ++pass) {
        if (mode == Mode::Libpcap) {
            packets += LibpcapLoop(path);
        } else {
            auto file = benchcapture::Open(path);
            if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
                return 1;
            }
            packets += file->GetPacketCount();
        }
    }
    if (mode != Mode::Libpcap && mode != Mode::Index) {
        auto file = benchcapture::Open(path);
        if (file == nullptr || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            return 1;
        }
        DissectEngine engine(file.get());
        for (int pass = 0; pass < passes; ++pass) {
            packets += Pass(mode, *file, engine);
        }
    }
    std::printf("%s: %llu packets\n", modeName.c_str(), static_cast<unsigned long long>(packets));
    return 0;
}
