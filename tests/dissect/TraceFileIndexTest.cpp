// The packet index under threads, and what the dissection engine makes of an
// index that is replaced under it. The tests named *Threads* also run under
// ThreadSanitizer in CI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "TraceFileTestSupport.h"
#include "dissect/DissectEngine.h"

using namespace tracetest;

namespace {

const std::vector<int> kAllColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

bool SamePacket(const FrameData& frame, const Packet& expected) {
    return frame.timestamp == expected.timestamp && frame.capturedLength == expected.capturedLength &&
           frame.wireLength == expected.wireLength &&
           std::equal(frame.data, frame.data + frame.capturedLength, expected.bytes.begin(), expected.bytes.end());
}

// Overwrites the file at path with the bytes of source, keeping its inode, as a
// program that rewrites a capture in place would.
void RewriteInPlace(const std::string& path, const std::string& source) {
    const std::vector<uint8_t> bytes = ReadBytes(source);
    FILE* out = fopen(path.c_str(), "r+b");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    ASSERT_EQ(ftruncate(fileno(out), static_cast<off_t>(bytes.size())), 0);
    fclose(out);
}

// A copy of the capture at path, opened and indexed.
std::unique_ptr<DiskTraceFile> OpenCopy(const std::string& capture, const std::string& path) {
    std::filesystem::copy_file(Capture(capture), path);
    return OpenIndexed(path);
}

std::vector<std::string> Row(DissectEngine& engine, uint32_t index) {
    std::vector<std::string> out;
    EXPECT_EQ(engine.GetSummary(index, kAllColumns, out), RESULT_OK) << "packet " << index;
    return out;
}

// Indexing again while other threads read: they always see a whole index (the
// old or the new one, never an emptied or half-built one), the same format, and
// whole packets.
TEST(TraceFileIndexThreads, ReindexWhileReadersRead) {
    auto file = OpenIndexed(Capture("mixed.pcap"));
    ASSERT_NE(file, nullptr);
    const std::vector<Packet> expected = ReadAll(*file);
    const uint32_t count = file->GetPacketCount();
    ASSERT_GT(count, 100u);
    const uint64_t generation = file->GetGeneration();

    std::atomic<bool> stop{false};
    std::atomic<unsigned> wrongCount{0}, wrongPacket{0}, wrongFormat{0}, reads{0};
    std::vector<std::thread> readers;
    for (uint32_t t = 0; t < 3; ++t) {
        readers.emplace_back([&, t] {
            DataBuffer buffer;
            for (uint32_t i = t; !stop.load(); i = (i + 7) % count) {
                if (file->GetPacketCount() != count) {
                    ++wrongCount;
                }
                if (file->GetMediumType() != MEDIUM_ETHERNET || file->GetTimeResolution() != TIME_RES_MICROSECOND) {
                    ++wrongFormat;
                }
                FrameData frame;
                if (file->GetPacket(i, &buffer, &frame) != RESULT_OK || !SamePacket(frame, expected[i])) {
                    ++wrongPacket;
                }
                ++reads;
            }
        });
    }
    // Builds go on until the readers have read a good while alongside them.
    uint64_t builds = 0;
    while (builds < 20 || reads.load() < 3000) {
        EXPECT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK);
        ++builds;
    }
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrongCount.load(), 0u);
    EXPECT_EQ(wrongFormat.load(), 0u);
    EXPECT_EQ(wrongPacket.load(), 0u);
    EXPECT_EQ(file->GetGeneration(), generation + builds);
}

// A store that grows while it is read, as the capture buffer does: entries below
// the count a reader saw are always there and whole.
class GrowingTraceFile : public TraceFile {
public:
    MediumType GetMediumType() override { return MEDIUM_ETHERNET; }
    ResultCode GetPacket(uint32_t, DataBuffer*, FrameData*) override { return RESULT_FAILED; }
    void Append(uint64_t offset) {
        std::lock_guard<std::mutex> lock(m_lock);
        AppendIndexLocked(offset);
    }
    void Reset() {
        std::vector<uint64_t> empty;
        std::lock_guard<std::mutex> lock(m_lock);
        ReplaceIndexLocked(empty);
    }
};

TEST(TraceFileIndexThreads, AppendAndResetWhileReadersRead) {
    GrowingTraceFile file;
    std::atomic<bool> stop{false};
    std::atomic<unsigned> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const uint64_t generation = file.GetGeneration();
                const uint32_t count = file.GetPacketCount();
                for (uint32_t i = count > 50 ? count - 50 : 0; i < count; ++i) {
                    uint64_t offset = 0;
                    // A reset may empty the index meanwhile; what is still found is right.
                    const bool found = file.GetRecordOffset(i, offset);
                    if ((found && offset != 1000u * i) || (!found && file.GetGeneration() == generation)) {
                        ++wrong;
                    }
                }
            }
        });
    }
    const uint64_t start = file.GetGeneration();
    for (int round = 0; round < 3; ++round) {
        for (uint32_t i = 0; i < 20000; ++i) {
            file.Append(1000u * i);
        }
        EXPECT_EQ(file.GetPacketCount(), 20000u);
        file.Reset();
        EXPECT_EQ(file.GetPacketCount(), 0u);
    }
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong.load(), 0u);
    // Appending keeps the generation; each reset moves it.
    EXPECT_EQ(file.GetGeneration(), start + 3);
}

// A file indexed again after it changed on disk: no row, mark or time the engine
// had cached from the old index shows; every column equals a fresh engine's.
TEST(DissectEngineGeneration, ReindexedFileNeverServesStaleRows) {
    ScratchDir dir;
    const std::string path = dir / "changing.pcap";
    auto file = OpenCopy("arp-vlan.pcap", path);
    ASSERT_NE(file, nullptr);
    DissectEngine engine(file.get());
    const std::vector<std::string> before = Row(engine, 0);
    Row(engine, 1);
    ProtocolTree tree;
    ASSERT_EQ(engine.GetDetail(1, &tree), RESULT_OK);

    RewriteInPlace(path, Capture("dns.pcap"));
    ASSERT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK);
    auto fresh = OpenIndexed(Capture("dns.pcap"));
    ASSERT_NE(fresh, nullptr);
    DissectEngine reference(fresh.get());
    for (uint32_t i : {1u, 0u, 1u, 2u}) {
        SCOPED_TRACE("packet " + std::to_string(i));
        EXPECT_EQ(Row(engine, i), Row(reference, i));
    }
    EXPECT_NE(Row(engine, 0), before);
}

// A packet that cannot be read is logged with the file, the packet and the
// result, once however often its row is asked for.
TEST(DissectEngineGeneration, UnreadablePacketIsLoggedOnceWithFileAndResult) {
    ScratchDir dir;
    const std::string path = dir / "cut.pcap";
    auto file = OpenCopy("arp-vlan.pcap", path);
    ASSERT_NE(file, nullptr);
    const uint32_t count = file->GetPacketCount();
    uint64_t last = 0;
    ASSERT_TRUE(file->GetRecordOffset(count - 1, last));
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(last + 8)), 0);

    LogCapture log;
    DissectEngine engine(file.get());
    std::vector<std::string> out;
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(engine.GetSummary(count - 1, kAllColumns, out), RESULT_FILE_CORRUPT);
    }
    EXPECT_TRUE(out.empty());
    const std::string line =
        path + ": packet " + std::to_string(count) + " cannot be read (result 0x80010002).";
    const std::string text = log.Text();
    EXPECT_EQ(text.find(line), text.rfind(line)) << text;
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

// Every trace file the tests have, of each of the three formats (wrapped ClearSight
// rings, damaged and cut files among them), and a capture cut inside its last
// record: reading runs of packets at once (GetPackets, what a post analysis
// reads) gives each packet and each result exactly as reading it alone does,
// whatever the run's length and start.
TEST(TraceFileRuns, EveryRunReadsWhatEachPacketReadsAlone) {
    ScratchDir dir;
    const std::string cut = dir / "cut.pcap";
    {
        auto file = OpenCopy("arp-vlan.pcap", cut);
        ASSERT_NE(file, nullptr);
        uint64_t last = 0;
        ASSERT_TRUE(file->GetRecordOffset(file->GetPacketCount() - 1, last));
        ASSERT_EQ(truncate(cut.c_str(), static_cast<off_t>(last + 20)), 0);
    }
    std::vector<std::string> paths = {cut};
    for (const std::string& folder : {Fixture(""), capturetest::CapturesFolder()}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".pcap" || extension == ".enc" || extension == ".trc") {
                paths.push_back(entry.path().string());
            }
        }
    }
    std::map<std::string, int> formats;
    for (const std::string& path : paths) {
        DiskTraceFile* raw = nullptr;
        if (TraceFileFactory::CreateTraceFile(path.c_str(), raw) != RESULT_OK) {
            continue;
        }
        std::unique_ptr<DiskTraceFile> file(raw);
        if (file->BuildIndex(nullptr, nullptr) != RESULT_OK || file->GetPacketCount() == 0) {
            continue;
        }
        ++formats[std::filesystem::path(path).extension().string()];
        const uint32_t count = file->GetPacketCount();
        std::vector<ResultCode> alone(count);
        std::vector<Packet> expected(count);
        DataBuffer buffer;
        for (uint32_t i = 0; i < count; ++i) {
            FrameData frame;
            alone[i] = file->GetPacket(i, &buffer, &frame);
            if (alone[i] == RESULT_OK) {
                expected[i] = Packet{
                    frame.timestamp,  frame.capturedLength,
                    frame.wireLength, frame.phyErrors,
                    frame.status,     std::vector<uint8_t>(frame.data, frame.data + frame.capturedLength)};
            }
        }
        for (const uint32_t run : {1u, 7u, 512u, count}) {
            std::vector<DataBuffer> buffers(run);
            std::vector<FrameData> frames(run);
            std::vector<ResultCode> results(run);
            for (uint32_t first = 0; first < count; first += run) {
                const uint32_t n = std::min(run, count - first);
                file->GetPackets(first, n, buffers.data(), frames.data(), results.data());
                for (uint32_t i = 0; i < n; ++i) {
                    const uint32_t index = first + i;
                    ASSERT_EQ(results[i], alone[index]) << path << " packet " << index << " run " << run;
                    if (results[i] == RESULT_OK) {
                        EXPECT_TRUE(SamePacket(frames[i], expected[index]))
                            << path << " packet " << index << " run " << run;
                        EXPECT_EQ(frames[i].phyErrors, expected[index].phyErrors)
                            << path << " packet " << index;
                        EXPECT_EQ(frames[i].status, expected[index].status) << path << " packet " << index;
                    }
                }
            }
        }
    }
    EXPECT_GT(formats[".pcap"], 1) << "libpcap files";
    EXPECT_GT(formats[".enc"], 0) << "Sniffer files";
    EXPECT_GT(formats[".trc"], 1) << "ClearSight files";
}

}  // namespace
