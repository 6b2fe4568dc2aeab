// Every packet of every capture decodes, with and without a tree, without an
// exception leaving the engine; the sanitizers of the test build catch any read
// out of bounds on the way. The packets are decoded whole and, to reach every
// layer's length checks, cut short at the header boundaries: as a capture cuts
// them (sliced) and as a broken sender would (wire length cut too).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "dissect/DissectEngine.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

// Ends of the Ethernet, VLAN, IPv4, UDP and TCP headers, and a little beyond.
constexpr uint32_t kCuts[] = {0,  1,  13, 14, 16, 17, 18, 33, 34, 38, 41,
                              42, 46, 53, 54, 55, 58, 60, 62, 66, 74};

std::vector<std::filesystem::path> TraceFilesIn(const std::filesystem::path& folder) {
    static const std::set<std::string> kExtensions = {".pcap", ".enc", ".trc", ".cap"};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && kExtensions.count(entry.path().extension().string()) != 0) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The file opened and indexed, or null when it is not a trace file we read (the
// fixtures include files that are damaged on purpose).
std::unique_ptr<DiskTraceFile> TryOpen(const std::filesystem::path& path) {
    DiskTraceFile* file = nullptr;
    if (TraceFileFactory::CreateTraceFile(path.c_str(), file) != RESULT_OK || file == nullptr) {
        return nullptr;
    }
    std::unique_ptr<DiskTraceFile> owned(file);
    if (owned->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        return nullptr;
    }
    return owned;
}

bool HasMalformedMark(const ProtocolTree& root) {
    std::vector<const ProtocolTree*> marks;
    FindAll(&root, "Malformed", marks);
    return std::any_of(marks.begin(), marks.end(), [](const ProtocolTree* mark) {
        return mark->GetValue().find("Malformed packet") != std::string::npos;
    });
}

// Decodes every packet of the trace both ways; returns the count decoded.
uint32_t DecodeEvery(TraceFile& trace, const std::string& name, bool wholeCapture) {
    for (uint32_t i = 0; i < trace.GetPacketCount(); ++i) {
        SCOPED_TRACE(name + " packet " + std::to_string(i + 1));
        EXPECT_NO_THROW({
            const Decoded d = DecodeBoth(trace, i);
            // Real traffic, uncut: no layer may run out of bytes.
            if (wholeCapture) {
                EXPECT_FALSE(HasMalformedMark(*d.tree)) << d.info.protocol << ": " << d.info.info;
            }
        });
    }
    return trace.GetPacketCount();
}

// The capture's packets cut at each of kCuts below their length, twice: sliced
// at capture and cut on the wire.
std::unique_ptr<MemoryTraceFile> CutPackets(DiskTraceFile& trace) {
    auto cut = std::make_unique<MemoryTraceFile>(trace.GetMediumType(), trace.GetTimeResolution());
    DataBuffer buffer;
    for (uint32_t i = 0; i < trace.GetPacketCount(); ++i) {
        FrameData frame{};
        if (trace.GetPacket(i, &buffer, &frame) != RESULT_OK) {
            ADD_FAILURE() << "packet " << i + 1 << " unreadable";
            continue;
        }
        const Bytes bytes(frame.data, frame.data + frame.capturedLength);
        std::vector<uint32_t> lengths(std::begin(kCuts), std::end(kCuts));
        lengths.push_back(frame.capturedLength / 2);
        lengths.push_back(frame.capturedLength - 1);
        for (const uint32_t length : lengths) {
            if (length >= frame.capturedLength) {
                continue;
            }
            const Bytes head(bytes.begin(), bytes.begin() + length);
            cut->Add(TestFrame{head, frame.timestamp, frame.capturedLength});
            cut->Add(TestFrame{head, frame.timestamp, length});
        }
    }
    return cut;
}

TEST(DissectAllCapturesTest, ReferenceCapturesDecodeWholeAndCut) {
    std::vector<std::filesystem::path> files = TraceFilesIn(capturetest::CapturesFolder());
    ASSERT_GE(files.size(), 11u);
    // The only QQ traffic we have is hand-made.
    files.push_back(std::string(TARVINE_TEST_DIR) + "/dissect/files/dissect-qq.pcap");
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::unique_ptr<DiskTraceFile> trace = TryOpen(path);
        ASSERT_NE(trace, nullptr) << "cannot open " << path;
        EXPECT_GT(DecodeEvery(*trace, path.filename().string(), true), 0u);
        const std::unique_ptr<MemoryTraceFile> cut = CutPackets(*trace);
        DecodeEvery(*cut, path.filename().string() + " cut", false);
    }
}

// The trace-file fixtures include damaged files: a packet may fail to read, but
// whatever reads decodes without an exception.
TEST(DissectAllCapturesTest, FixtureTraceFilesDecode) {
    uint32_t decoded = 0;
    for (const std::filesystem::path& path : TraceFilesIn(std::string(TARVINE_TEST_DIR) + "/dissect/files")) {
        SCOPED_TRACE(path.filename().string());
        const std::unique_ptr<DiskTraceFile> trace = TryOpen(path);
        if (trace == nullptr) {
            continue;
        }
        for (uint32_t i = 0; i < trace->GetPacketCount(); ++i) {
            SCOPED_TRACE("packet " + std::to_string(i + 1));
            DataBuffer buffer;
            PacketInfo info;
            ProtocolTree tree;
            DissectEngine engine(trace.get());
            EXPECT_NO_THROW(engine.GetPacketInfo(i, &buffer, &info));
            EXPECT_NO_THROW({
                if (engine.GetDetail(i, &tree) == RESULT_OK) {
                    ++decoded;
                }
            });
        }
    }
    EXPECT_GT(decoded, 0u);
}

}  // namespace
