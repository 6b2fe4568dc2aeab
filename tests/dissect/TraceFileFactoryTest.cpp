#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "TraceFileTestSupport.h"
#include "tests/FileAccessSupport.h"
#include "tests/support/AllocationRefusal.h"
#include "dissect/ClearSightTraceFile.h"
#include "dissect/LibPcapTraceFile.h"
#include "dissect/SnifferTraceFile.h"
#include "dissect/TraceFileBytes.h"
#include "dissect/TraceFileFactory.h"
#include "tests/support/OpenDescriptors.h"

using fdcount::OpenDescriptors;
using namespace tracetest;

namespace {

// One damaged or unusual file: what opening and indexing it gives.
struct FileCase {
    const char* file;
    ResultCode open;    // CreateTraceFile
    ResultCode index;   // BuildIndex, when opened
    int packets;        // indexed packets, when indexed
    int corruptPacket;  // GetPacket of this one gives RESULT_FILE_CORRUPT (-1: all read)
    const char* log;    // part of the line logged, "" for none
    // Where the index walk found the file damaged, when it did (GetDamage).
    TraceFileDamageKind damage = TraceFileDamageKind::None;
    uint64_t damageAt = 0;
    // Why the file was refused (CreateTraceFile's or GetRefusal), when it was.
    TraceFileRefusal why = {};
};

constexpr ResultCode OK = RESULT_OK;
constexpr ResultCode UNKNOWN = RESULT_UNKNOWN_FORMAT;
constexpr ResultCode CORRUPT = RESULT_FILE_CORRUPT;
constexpr ResultCode FAILED = RESULT_FAILED;
constexpr TraceFileDamageKind CUT = TraceFileDamageKind::CutShort;
constexpr TraceFileDamageKind LENGTH = TraceFileDamageKind::BadLength;
constexpr TraceFileDamageKind RECORD = TraceFileDamageKind::BadRecord;
constexpr TraceFileDamageKind TIME = TraceFileDamageKind::BadTime;
constexpr TraceFileDamageKind NONE = TraceFileDamageKind::None;
using Why = TraceFileRefusalKind;

const FileCase kFileCases[] = {
    {"empty-file.bin", UNKNOWN, 0, 0, -1, ""},
    // libpcap
    {"pcap-header-23-bytes.pcap", UNKNOWN, 0, 0, -1, "", NONE, 0, {Why::HeaderCutShort, 23, 24}},
    {"pcap-version-2.2.pcap", UNKNOWN, 0, 0, -1, "pcap-version-2.2.pcap: libpcap version 2.2 files are not read",
     NONE, 0, {Why::PcapVersion, 2, 2}},
    {"pcapng-file.pcapng", UNKNOWN, 0, 0, -1, "pcapng-file.pcapng: pcapng files are not read", NONE, 0,
     {Why::Pcapng}},
    {"pcap-modified-magic.pcap", UNKNOWN, 0, 0, -1, "pcap-modified-magic.pcap: modified libpcap files are not read",
     NONE, 0, {Why::ModifiedPcap}},
    {"pcap-modified-magic-swapped.pcap", UNKNOWN, 0, 0, -1,
     "pcap-modified-magic-swapped.pcap: modified libpcap files are not read", NONE, 0, {Why::ModifiedPcap}},
    {"pcap-last-record-truncated.pcap", OK, OK, 2, -1,
     "record 3 at offset 140: 96 bytes cut short by the end", CUT, 140},
    {"pcap-record-header-truncated.pcap", OK, OK, 2, -1,
     "record 3 at offset 140: header cut short by the end", CUT, 140},
    // The old 65535 limit would have been silent; 262145 is over libpcap's own.
    {"pcap-caplen-huge.pcap", OK, OK, 2, -1, "record 3 at offset 140: captured length 262145 > 262144", LENGTH,
     140},
    // A fraction of a whole second is no time: the walk has lost the records.
    {"pcap-usec-out-of-range.pcap", OK, OK, 2, -1, "record 3 at offset 140: fraction of a second 1000000 out of range",
     RECORD, 140},
    {"pcap-nsec-out-of-range.pcap", OK, OK, 2, -1,
     "record 3 at offset 140: fraction of a second 1000000000 out of range", RECORD, 140},
    // Sniffer DOS
    {"sniffer-signature-only.enc", OK, CORRUPT, 0, -1, "", NONE, 0, {Why::HeaderCutShort, 17, 41}},
    {"sniffer-version-record-short.enc", OK, CORRUPT, 0, -1, "", NONE, 0, {Why::HeaderCutShort, 30, 41}},
    {"sniffer-first-record-not-version.enc", OK, CORRUPT, 0, -1, "", NONE, 0, {Why::NoVersionRecord, 4}},
    {"sniffer-compressed.enc", OK, UNKNOWN, 0, -1, "compressed Sniffer files are not read", NONE, 0,
     {Why::SnifferCompressed}},
    {"sniffer-time-unit-7.enc", OK, CORRUPT, 0, -1, "network 1, time unit 7 out of range", NONE, 0,
     {Why::BadTimeUnit, 7}},
    {"sniffer-network-11.enc", OK, CORRUPT, 0, -1, "network 11, time unit 1 out of range", NONE, 0,
     {Why::BadNetwork, 11}},
    // mktime read month 0 or day 0 as a day of the month or year before.
    {"sniffer-date-month-0.enc", OK, CORRUPT, 0, -1, "version record: date 2026-00-12 does not exist", NONE, 0,
     {Why::BadDate, 0, 12}},
    {"sniffer-date-day-0.enc", OK, CORRUPT, 0, -1, "version record: date 2026-12-00 does not exist", NONE, 0,
     {Why::BadDate, 12, 0}},
    {"sniffer-date-2027-02-29.enc", OK, CORRUPT, 0, -1, "version record: date 2027-02-29 does not exist", NONE, 0,
     {Why::BadDate, 2, 29}},
    // A length below the frame header used to wrap into a 64 KiB read.
    {"sniffer-record-shorter-than-frame-header.enc", OK, OK, 3, 1, ""},
    {"sniffer-stored-size-over-data.enc", OK, OK, 2, 1, ""},
    {"sniffer-last-record-truncated.enc", OK, OK, 1, -1, "record 2 at offset 103: 56 bytes cut short by the end",
     CUT, 103},
    // A date from 2106-02-07 on puts every frame beyond the 32-bit seconds.
    {"sniffer-dated-2107.enc", OK, OK, 0, -1, "record 1 at offset 41: time lies beyond 2106-02-07", TIME, 41},
    // ClearSight
    {"clearsight-v8.trc", UNKNOWN, 0, 0, -1, "clearsight-v8.trc: ClearSight version 8 files are not read", NONE, 0,
     {Why::ClearSightVersion, 8}},
    {"clearsight-v6-header-short.trc", OK, FAILED, 0, -1, "version 6 header block short", NONE, 0,
     {Why::HeaderCutShort, 400, 744}},
    {"clearsight-v6-area-start-0.trc", OK, FAILED, 0, -1, "record area start out of range", NONE, 0,
     {Why::AreaStartInHeader, 0, 744}},
    {"clearsight-v6-area-start-10241.trc", OK, FAILED, 0, -1, "record area start out of range", NONE, 0,
     {Why::AreaStartTooFar, 10241, 10240}},
    // Reading the magic as a record would make up packets.
    {"clearsight-v6-first-record-in-header.trc", OK, CORRUPT, 0, -1, "oldest record at 0 lies before", NONE, 0,
     {Why::FirstRecordOutsideArea, 0, 744}},
    {"clearsight-v3-wrapped-first-record-0.trc", OK, CORRUPT, 0, -1, "oldest record at 0 lies before", NONE, 0,
     {Why::FirstRecordOutsideArea, 0, 108}},
    {"clearsight-v6-record-count-ffffffff.trc", OK, OK, 5, -1, ""},
    {"clearsight-v6-record-count-3-of-5.trc", OK, OK, 3, -1, ""},
    {"clearsight-v6-caplen-huge.trc", OK, OK, 1, -1,
     "record 2 at offset 821: captured length 4294967280 > 262144", LENGTH, 821},
    // Base and offset 100 ns short of 2^64: the clock of the engine would wrap on it.
    {"clearsight-v6-time-near-2-64.trc", OK, OK, 2, -1, "record 3 at offset 898: time offset", TIME, 898},
    // Base seconds whose nanoseconds wrap 64 bits: every record is beyond.
    {"clearsight-v6-base-seconds-huge.trc", OK, OK, 0, -1, "record 1 at offset 744: time offset", TIME, 744},
};

TEST(TraceFileFactoryTest, DamagedAndUnusualFilesGiveTheirResult) {
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        const size_t descriptors = OpenDescriptors();
        DiskTraceFile* raw = nullptr;
        TraceFileRefusal why;
        ASSERT_EQ(TraceFileFactory::CreateTraceFile(Fixture(c.file).c_str(), raw, &why), c.open);
        std::unique_ptr<DiskTraceFile> file(raw);
        if (c.open != RESULT_OK) {
            EXPECT_EQ(file, nullptr);
        } else {
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(file->BuildIndex(nullptr, nullptr), c.index);
            why = file->GetRefusal();
            EXPECT_EQ(file->GetPacketCount(), static_cast<uint32_t>(c.packets));
            const TraceFileDamage damage = file->GetDamage();
            EXPECT_EQ(damage.kind, c.damage);
            EXPECT_EQ(damage.offset, c.damageAt);
            DataBuffer buffer;
            for (int i = 0; i < c.packets; ++i) {
                FrameData frame;
                EXPECT_EQ(file->GetPacket(i, &buffer, &frame), i == c.corruptPacket ? CORRUPT : OK) << i;
            }
        }
        EXPECT_EQ(why.kind, c.why.kind);
        EXPECT_EQ(why.first, c.why.first);
        EXPECT_EQ(why.second, c.why.second);
        file.reset();
        EXPECT_EQ(OpenDescriptors(), descriptors) << "the file was not closed";
        if (*c.log != '\0') {
            EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
        }
    }
}

// A libpcap file of count 60-byte frames with a snap length of 64: short records,
// which a walk over 16 MiB or more reads ahead on threads of its own.
void WriteShortRecords(const std::string& path, uint32_t count) {
    std::vector<uint8_t> bytes(24 + size_t(count) * (16 + 60));
    PutLE32(&bytes[0], 0xa1b2c3d4);
    PutLE16(&bytes[4], 2);
    PutLE16(&bytes[6], 4);
    PutLE32(&bytes[16], 64);
    PutLE32(&bytes[20], 1);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* record = &bytes[24 + size_t(i) * (16 + 60)];
        PutLE32(record, 1700000000 + i / 1000);
        PutLE32(record + 4, i % 1000 * 1000);
        PutLE32(record + 8, 60);
        PutLE32(record + 12, 60);
    }
    WriteBytes(path, bytes.data(), bytes.size());
}

// An allocation that fails while a file is opened or indexed refuses the file with
// the reason, as a damaged file is refused; nothing leaks, and with the memory it
// asks for the same file opens whole. Each reader's own allocations are refused in
// turn: the packet reader's window, the walk's, the index, a chunk read ahead.
TEST(TraceFileFactoryTest, AFailedAllocationRefusesTheFileWithItsReason) {
    using allocrefusal::Threads;
    ScratchDir dir;
    const std::string shortRecords = dir / "short-records.pcap";
    WriteShortRecords(shortRecords, 300000);
    constexpr size_t kKiB = 1024;
    constexpr size_t kMiB = 1024 * kKiB;
    const struct {
        const char* what;
        std::string path;
        bool opening;  // refused while opened, else while indexed
        size_t from;
        size_t upTo;
        Threads threads;
    } kCases[] = {
        {"the packet reader", Capture("http.pcap"), true, 64 * kKiB, SIZE_MAX, Threads::This},
        {"a libpcap walk", Capture("http.pcap"), false, 64 * kKiB, SIZE_MAX, Threads::This},
        {"a Sniffer walk", Capture("http.enc"), false, 64 * kKiB, SIZE_MAX, Threads::This},
        {"a ClearSight walk", Fixture("clearsight-v6-gigabit.trc"), false, 64 * kKiB, SIZE_MAX, Threads::This},
        {"the index", shortRecords, false, 2 * kMiB, SIZE_MAX, Threads::This},
        {"a chunk read ahead", shortRecords, false, kMiB, kMiB, Threads::Every},
    };
    const LogCapture logOpen;  // the log's own file stays open once opened
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        uint32_t packets = 0;
        if (auto whole = OpenIndexed(c.path)) {
            packets = whole->GetPacketCount();
        }
        ASSERT_GT(packets, 0u);
        LogCapture log;
        const size_t descriptors = OpenDescriptors();
        DiskTraceFile* raw = nullptr;
        TraceFileRefusal why;
        ResultCode result = RESULT_OK;
        if (c.opening) {
            const allocrefusal::RefuseFrom refusing(c.from, c.upTo, c.threads);
            EXPECT_NO_THROW(result = TraceFileFactory::CreateTraceFile(c.path.c_str(), raw, &why));
            EXPECT_GT(refusing.Refused(), 0u);
            EXPECT_EQ(raw, nullptr);
        } else {
            ASSERT_EQ(TraceFileFactory::CreateTraceFile(c.path.c_str(), raw), RESULT_OK);
            const allocrefusal::RefuseFrom refusing(c.from, c.upTo, c.threads);
            EXPECT_NO_THROW(result = raw->BuildIndex(nullptr, nullptr));
            EXPECT_GT(refusing.Refused(), 0u);
            why = raw->GetRefusal();
            EXPECT_EQ(raw->GetPacketCount(), 0u);
        }
        std::unique_ptr<DiskTraceFile> file(raw);
        EXPECT_EQ(result, RESULT_FAILED);
        EXPECT_EQ(why.kind, TraceFileRefusalKind::OutOfMemory);
        EXPECT_NE(log.Text().find(c.path + ": refused unread: out of memory"), std::string::npos) << log.Text();
        // A file refused while it is indexed is indexed whole at the next try.
        if (file != nullptr) {
            EXPECT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK);
            EXPECT_EQ(file->GetPacketCount(), packets);
            EXPECT_EQ(file->GetDamage().kind, TraceFileDamageKind::None);
            EXPECT_EQ(file->GetRefusal().kind, TraceFileRefusalKind::None);
        }
        file.reset();
        EXPECT_EQ(OpenDescriptors(), descriptors) << "the file was not closed";
        auto again = OpenIndexed(c.path);
        EXPECT_EQ(again != nullptr ? again->GetPacketCount() : 0u, packets);
    }
}

TEST(TraceFileFactoryTest, MissingFileDirectoryAndUnreadablePath) {
    DiskTraceFile* out = reinterpret_cast<DiskTraceFile*>(1);
    EXPECT_EQ(TraceFileFactory::CreateTraceFile(Fixture("no-such-file.pcap").c_str(), out),
              RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(TraceFileFactory::CreateTraceFile(nullptr, out), RESULT_FAILED);
    // A directory opens for reading on Linux but is no file to index; a pipe would
    // wait for a writer.
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.pcap").c_str(), 0600), 0);
    std::filesystem::copy_file(Capture("dns.pcap"), dir / "locked.pcap");
    chmod((dir / "locked.pcap").c_str(), 0);
    const LogCapture logOpen;  // the log's own file stays open once opened
    const size_t descriptors = OpenDescriptors();
    const std::pair<std::string, ResultCode> cases[] = {
        {Fixture(""), RESULT_IS_DIRECTORY},
        {dir / "pipe.pcap", RESULT_NOT_REGULAR_FILE},
        {dir / "locked.pcap", RESULT_ACCESS_DENIED},
        {Fixture("empty-file.bin/x.pcap"), RESULT_FILE_NOT_FOUND},
    };
    for (const auto& [path, result] : cases) {
        SCOPED_TRACE(path);
        LogCapture log;
        const filetest::FileAccessCheck access;  // as root too
        EXPECT_EQ(TraceFileFactory::CreateTraceFile(path.c_str(), out), result);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        if (result != RESULT_FILE_NOT_FOUND) {
            EXPECT_NE(log.Text().find("Cannot open " + path + " as a trace file"), std::string::npos) << log.Text();
        }
    }
}

TEST(TraceFileFactoryTest, ProbeOrderPicksEachFormat) {
    const std::pair<const char*, const std::type_info*> files[] = {
        {"dns.pcap", &typeid(LibPcapTraceFile)},
        {"dns.enc", &typeid(SnifferTraceFile)},
    };
    for (const auto& [name, type] : files) {
        auto file = OpenIndexed(Capture(name));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(typeid(*file), *type) << name;
    }
    auto clearSight = OpenIndexed(Fixture("clearsight-v2.trc"));
    ASSERT_NE(clearSight, nullptr);
    EXPECT_EQ(typeid(*clearSight), typeid(ClearSightTraceFile));
}

TEST(TraceFileFactoryTest, SaveAsHandleByType) {
    EXPECT_EQ(TraceFileFactory::GetSaveAsHandle(TRACE_FILE_LIBPCAP), &LibPcapTraceFile::SaveAs);
    EXPECT_EQ(TraceFileFactory::GetSaveAsHandle(TRACE_FILE_SNIFFER), &SnifferTraceFile::SaveAs);
    EXPECT_EQ(TraceFileFactory::GetSaveAsHandle(TRACE_FILE_CLEARSIGHT), &ClearSightTraceFile::SaveAs);
    EXPECT_EQ(TraceFileFactory::GetSaveAsHandle(static_cast<TraceFileType>(3)), nullptr);
}

TEST(TraceFileFactoryTest, GetPacketBoundsAndHeaderOnlyReads) {
    auto file = OpenIndexed(Capture("dns.pcap"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetPacketCount(), 32u);
    DataBuffer buffer;
    FrameData frame;
    EXPECT_EQ(file->GetPacket(32, &buffer, &frame), RESULT_FAILED);
    EXPECT_EQ(file->GetPacket(UINT32_MAX, nullptr, &frame), RESULT_FAILED);
    EXPECT_EQ(file->GetPacket(0, nullptr, nullptr), RESULT_FAILED);

    // Without a buffer the data pointer is left alone; the rest is filled.
    const uint8_t marker = 0;
    FrameData header;
    header.data = &marker;
    ASSERT_EQ(file->GetPacket(31, nullptr, &header), RESULT_OK);
    EXPECT_EQ(header.data, &marker);
    ASSERT_EQ(file->GetPacket(31, &buffer, &frame), RESULT_OK);
    EXPECT_EQ(header.timestamp, frame.timestamp);
    EXPECT_EQ(header.capturedLength, frame.capturedLength);
    EXPECT_EQ(header.wireLength, frame.wireLength);

    // A second BuildIndex starts from scratch.
    ASSERT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK);
    EXPECT_EQ(file->GetPacketCount(), 32u);
}

TEST(TraceFileFactoryTest, FileRemovedOrCutAfterIndexing) {
    ScratchDir dir;
    const std::string path = dir / "mixed.pcap";
    std::filesystem::copy_file(Capture("mixed.pcap"), path);
    const std::vector<Packet> expected = ReadAll(Capture("mixed.pcap"));

    // The open file outlives its name.
    auto removed = OpenIndexed(path);
    ASSERT_NE(removed, nullptr);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ExpectSamePackets(expected, ReadAll(*removed));

    // A file cut short after indexing: the lost packets are corrupt, the rest read.
    std::filesystem::copy_file(Capture("mixed.pcap"), path);
    auto cut = OpenIndexed(path);
    ASSERT_NE(cut, nullptr);
    const uint32_t count = cut->GetPacketCount();
    uint64_t last = 0;
    ASSERT_TRUE(cut->GetRecordOffset(count - 1, last));
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(last + 20)), 0);
    DataBuffer buffer;
    FrameData frame;
    EXPECT_EQ(cut->GetPacket(count - 1, &buffer, &frame), RESULT_FILE_CORRUPT);
    EXPECT_EQ(cut->GetPacket(count - 2, &buffer, &frame), RESULT_OK);
}

// Several threads read one file at once: each read is one seek plus reads under
// the file's lock, so every thread sees every packet whole.
TEST(TraceFileFactoryTest, ConcurrentReadersSeeWholePackets) {
    auto file = OpenIndexed(Capture("mixed.pcap"));
    ASSERT_NE(file, nullptr);
    const std::vector<Packet> expected = ReadAll(*file);
    std::vector<std::vector<Packet>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            DataBuffer buffer;
            for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
                // Each thread walks from a different end so the seeks interleave.
                const uint32_t index = t % 2 == 0 ? i : file->GetPacketCount() - 1 - i;
                FrameData frame;
                if (file->GetPacket(index, &buffer, &frame) == RESULT_OK) {
                    seen[t].push_back({frame.timestamp, frame.capturedLength, frame.wireLength, 0, 0,
                                       std::vector<uint8_t>(frame.data, frame.data + frame.capturedLength)});
                }
            }
            if (t % 2 == 1) {
                std::reverse(seen[t].begin(), seen[t].end());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& packets : seen) {
        ExpectSamePackets(expected, packets);
    }
}

// A progress callback that says stop leaves a partial index and RESULT_OK, in
// every format; one that goes on sees rising percentages up to at most 100.
TEST(TraceFileFactoryTest, ProgressAndCancellation) {
    ScratchDir dir;
    std::vector<Packet> packets;
    for (uint32_t i = 0; i < 12000; ++i) {
        packets.push_back(MakePacket(1797070275000000000ull + i * 1000000ull, 60, static_cast<uint8_t>(i)));
    }
    MemorySource source(packets);
    const std::pair<const char*, SaveAsHandle> formats[] = {
        {"many.pcap", LibPcapTraceFile::SaveAs},
        {"many.enc", SnifferTraceFile::SaveAs},
        {"many.trc", ClearSightTraceFile::SaveAs},
    };
    for (const auto& [name, writer] : formats) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writer((dir / name).c_str(), &source, nullptr, nullptr));
        DiskTraceFile* raw = nullptr;
        ASSERT_EQ(TraceFileFactory::CreateTraceFile((dir / name).c_str(), raw), RESULT_OK);
        std::unique_ptr<DiskTraceFile> file(raw);

        std::vector<unsigned> percents;
        auto record = [](void* context, unsigned percent) {
            static_cast<std::vector<unsigned>*>(context)->push_back(percent);
            return true;
        };
        ASSERT_EQ(file->BuildIndex(record, &percents), RESULT_OK);
        EXPECT_EQ(file->GetPacketCount(), 12000u);
        ASSERT_EQ(percents.size(), 2u);
        EXPECT_LT(percents[0], percents[1]);
        EXPECT_LE(percents[1], 100u);

        auto stop = [](void*, unsigned) { return false; };
        ASSERT_EQ(file->BuildIndex(stop, nullptr), RESULT_OK);
        EXPECT_EQ(file->GetPacketCount(), 5001u);
    }
}

// Every prefix of a file opens to a result code, never a crash, and indexes
// exactly the records that lie wholly inside it.
struct CutCase {
    const char* path;
    uint64_t probeBytes;   // shorter: no reader recognises it
    uint64_t headerBytes;  // shorter: BuildIndex fails with shortResult
    ResultCode shortResult;
    uint64_t recordOverhead;  // record bytes besides the frame's
};

TEST(TraceFileFactoryTest, FilesCutAtEveryOffsetOfTheFirstRecords) {
    const CutCase cases[] = {
        {TARVINE_CAPTURES "/dns.pcap", 24, 24, 0, 16},
        {TARVINE_CAPTURES "/dns.enc", 17, 41, RESULT_FILE_CORRUPT, 6 + 14},
        {TARVINE_TEST_DIR "/dissect/files/clearsight-v6-zero-length-records.trc", 12, 744, RESULT_FAILED, 35},
        {TARVINE_TEST_DIR "/dissect/files/clearsight-v2.trc", 12, 108, RESULT_FAILED, 32},
    };
    ScratchDir dir;
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<uint8_t> whole = ReadBytes(c.path);
        auto full = OpenIndexed(c.path);
        ASSERT_NE(full, nullptr);
        std::vector<uint64_t> starts;
        std::vector<uint64_t> ends;
        for (const Packet& p : ReadAll(*full)) {
            uint64_t offset = 0;
            ASSERT_TRUE(full->GetRecordOffset(static_cast<uint32_t>(ends.size()), offset));
            starts.push_back(offset);
            ends.push_back(offset + c.recordOverhead + p.capturedLength);
        }
        ASSERT_GE(ends.size(), 3u);
        for (uint64_t size = 0; size <= std::min<uint64_t>(ends[2] + 1, whole.size()); ++size) {
            SCOPED_TRACE("cut at " + std::to_string(size));
            const std::string path = dir / "cut";
            WriteBytes(path, whole.data(), size);
            DiskTraceFile* raw = nullptr;
            const ResultCode opened = TraceFileFactory::CreateTraceFile(path.c_str(), raw);
            std::unique_ptr<DiskTraceFile> file(raw);
            if (size < c.probeBytes) {
                EXPECT_EQ(opened, RESULT_UNKNOWN_FORMAT);
                continue;
            }
            ASSERT_EQ(opened, RESULT_OK);
            const ResultCode indexed = file->BuildIndex(nullptr, nullptr);
            if (size < c.headerBytes) {
                EXPECT_EQ(indexed, c.shortResult);
                continue;
            }
            ASSERT_EQ(indexed, RESULT_OK);
            const auto whole_records =
                std::count_if(ends.begin(), ends.end(), [&](uint64_t e) { return e <= size; });
            EXPECT_EQ(file->GetPacketCount(), static_cast<uint32_t>(whole_records));
            EXPECT_EQ(ReadAll(*file).size(), file->GetPacketCount());
            // Cut inside a packet's record: damaged there; at a record's end: whole.
            const TraceFileDamage damage = file->GetDamage();
            for (size_t k = 0; k < ends.size(); ++k) {
                if (size > starts[k] && size < ends[k]) {
                    EXPECT_EQ(damage.kind, TraceFileDamageKind::CutShort);
                    EXPECT_EQ(damage.offset, starts[k]);
                }
                if (size == ends[k]) {
                    EXPECT_EQ(damage.kind, TraceFileDamageKind::None);
                }
            }
        }
    }
}

// Saving onto the file being read would truncate it before its packets are
// read: refused, also through another name of the same file.
TEST(TraceFileFactoryTest, SavingOntoTheSourceIsRefused) {
    ScratchDir dir;
    const std::string path = dir / "dns.pcap";
    std::filesystem::copy_file(Capture("dns.pcap"), path);
    ASSERT_EQ(link(path.c_str(), (dir / "other-name.pcap").c_str()), 0);
    const std::vector<uint8_t> before = ReadBytes(path);
    auto file = OpenIndexed(path);
    ASSERT_NE(file, nullptr);
    for (TraceFileType type : {TRACE_FILE_LIBPCAP, TRACE_FILE_SNIFFER, TRACE_FILE_CLEARSIGHT}) {
        for (const std::string& target : {path, dir / "other-name.pcap"}) {
            LogCapture log;
            SaveReport report;
            EXPECT_FALSE(TraceFileFactory::GetSaveAsHandle(type)(target.c_str(), file.get(), nullptr, &report));
            EXPECT_NE(log.Text().find("refused to save onto the file being read"), std::string::npos);
            EXPECT_EQ(report.refusal, SaveRefusal::SameFile);
        }
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(file->GetPacketCount(), 32u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// A failed save leaves the old target as it was and no temporary file behind.
TEST(TraceFileFactoryTest, FailedSavesKeepTheOldTarget) {
    ScratchDir dir;
    const std::string target = dir / "keep.pcap";
    WriteBytes(target, "old", 3);
    // Sniffer ticks cannot span eleven days.
    MemorySource tooLong({MakePacket(1797070275000000000ull, 60),
                             MakePacket(1797070275000000000ull + 11ull * 86400 * 1000000000, 60)});
    SaveReport report;
    EXPECT_FALSE(SnifferTraceFile::SaveAs(target.c_str(), &tooLong, nullptr, &report));
    EXPECT_EQ(report.refusal, SaveRefusal::TimeOutOfRange);
    EXPECT_EQ(report.packet, 2u);
    EXPECT_EQ(report.written, 0u);
    MemorySource empty({});
    EXPECT_FALSE(SnifferTraceFile::SaveAs(target.c_str(), &empty, nullptr, &report));
    EXPECT_EQ(report.refusal, SaveRefusal::NothingReadable);
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    LogCapture log;
    const std::string missing = dir / "no-folder/x.pcap";
    for (SaveAsHandle save : {&LibPcapTraceFile::SaveAs, &SnifferTraceFile::SaveAs, &ClearSightTraceFile::SaveAs}) {
        EXPECT_FALSE(save(missing.c_str(), &tooLong, nullptr, &report));
        EXPECT_EQ(report.refusal, SaveRefusal::CannotCreate);
        EXPECT_EQ(report.error, ENOENT);
    }
    for (const char* line : {"Open file failed in LibPcapTraceFile::SaveAs().",
                             "Open file failed in SnifferTraceFile::SaveAs().",
                             "Open file failed in ClearSightTraceFile::SaveAs()."}) {
        EXPECT_NE(log.Text().find(line), std::string::npos) << line;
    }
    // A directory in the way of the rename.
    std::filesystem::create_directory(dir / "folder.pcap");
    EXPECT_FALSE(LibPcapTraceFile::SaveAs((dir / "folder.pcap").c_str(), &tooLong, nullptr, &report));
    EXPECT_EQ(report.refusal, SaveRefusal::WriteFailed);
    EXPECT_EQ(report.error, EISDIR);
    EXPECT_EQ(report.written, 0u);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.pcap"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// A save that may not replace fails on any name already taken (a file, a link to
// nothing, a folder) as a failed write does, leaving what stands there and no
// temporary file; a free name it saves as SaveAs does.
TEST(TraceFileFactoryTest, ASaveThatMayNotReplaceLeavesEveryTakenName) {
    ScratchDir dir;
    WriteBytes(dir / "file.pcap", "old", 3);
    std::filesystem::create_symlink(dir / "nowhere", dir / "link.pcap");
    std::filesystem::create_directory(dir / "folder.pcap");
    MemorySource source({MakePacket(1797070275000000000ull, 60), MakePacket(1797070276000000000ull, 80)});
    for (const char* name : {"file.pcap", "link.pcap", "folder.pcap"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        SaveReport report;
        EXPECT_FALSE(LibPcapTraceFile::SaveAsNew((dir / name).c_str(), &source, nullptr, &report));
        EXPECT_EQ(report.refusal, SaveRefusal::WriteFailed);
        EXPECT_EQ(report.error, EEXIST);
        EXPECT_EQ(report.written, 0u);
        EXPECT_NE(log.Text().find("cannot create " + (dir / name)), std::string::npos) << log.Text();
    }
    EXPECT_EQ(ReadText(dir / "file.pcap"), "old");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pcap"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.pcap"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
    const std::string fresh = dir / "fresh.pcap";
    SaveReport report;
    ASSERT_TRUE(LibPcapTraceFile::SaveAsNew(fresh.c_str(), &source, nullptr, &report));
    EXPECT_EQ(report.written, 2u);
    const std::string copy = dir / "copy.pcap";
    ASSERT_TRUE(LibPcapTraceFile::SaveAs(copy.c_str(), &source, nullptr, nullptr));
    EXPECT_EQ(ReadBytes(fresh), ReadBytes(copy));
}

// What a format cannot hold is never saved silently: a time beyond libpcap's
// 32-bit seconds and a packet without bytes in ClearSight (whose readers skip
// such records) refuse the save and name the packet; a frame longer than Sniffer's
// 16-bit lengths is left out and counted. Whatever is saved reads back whole.
TEST(TraceFileFactoryTest, WritersReportWhatTheFormatCannotHold) {
    constexpr uint64_t kSecond = 1000000000;
    constexpr uint64_t kStart = 1797070275 * kSecond;
    constexpr uint64_t kLastPcapTime = 0xFFFFFFFFull * kSecond + 999999000;
    auto wire = [](Packet p, uint32_t wireLength) {
        p.wireLength = wireLength;
        return p;
    };
    const Packet empty = wire(MakePacket(kStart + 2000, 0), 60);
    struct Case {
        const char* name;
        TraceFileType type;
        std::vector<Packet> packets;
        SaveRefusal refusal;
        uint32_t packet;   // the one refused
        uint32_t written;  // when saved
        uint32_t tooLong;
    };
    const Case cases[] = {
        {"pcap after 2106", TRACE_FILE_LIBPCAP,
         {MakePacket(kStart, 60), MakePacket(kLastPcapTime + 1000, 60)}, SaveRefusal::TimeOutOfRange, 2, 0, 0},
        {"pcap's last second", TRACE_FILE_LIBPCAP, {MakePacket(kStart, 60), MakePacket(kLastPcapTime, 60)},
         SaveRefusal::None, 0, 2, 0},
        {"pcap empty packet", TRACE_FILE_LIBPCAP, {MakePacket(kStart, 60), empty}, SaveRefusal::None, 0, 2, 0},
        {"sniffer wire over 64 KiB", TRACE_FILE_SNIFFER,
         {MakePacket(kStart, 60), wire(MakePacket(kStart + 1000, 60), 70000), MakePacket(kStart + 3000, 60)},
         SaveRefusal::None, 0, 2, 1},
        {"sniffer empty packet", TRACE_FILE_SNIFFER, {MakePacket(kStart, 60), empty}, SaveRefusal::None, 0, 2, 0},
        {"clearsight empty packet", TRACE_FILE_CLEARSIGHT,
         {MakePacket(kStart, 60), empty, MakePacket(kStart + 3000, 60)}, SaveRefusal::EmptyPacket, 2, 0, 0},
        {"clearsight wire over 64 KiB", TRACE_FILE_CLEARSIGHT,
         {MakePacket(kStart, 60), wire(MakePacket(kStart + 1000, 60), 70000)}, SaveRefusal::None, 0, 2, 0},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "saved";
        WriteBytes(path, "old", 3);
        MemorySource source(c.packets);
        SaveReport report;
        report.written = 99;
        const bool saved = TraceFileFactory::GetSaveAsHandle(c.type)(path.c_str(), &source, nullptr, &report);
        EXPECT_EQ(saved, c.refusal == SaveRefusal::None);
        EXPECT_EQ(report.refusal, c.refusal);
        EXPECT_EQ(report.packet, c.packet);
        EXPECT_EQ(report.written, c.written);
        EXPECT_EQ(report.tooLong, c.tooLong);
        EXPECT_EQ(report.unreadable, 0u);
        if (!saved) {
            EXPECT_EQ(ReadText(path), "old");
            continue;
        }
        std::vector<Packet> expected;
        for (const Packet& p : c.packets) {
            if (p.wireLength <= UINT16_MAX || c.type != TRACE_FILE_SNIFFER) {
                expected.push_back(p);
            }
        }
        ExpectSamePackets(expected, ReadAll(path), c.type == TRACE_FILE_SNIFFER ? 839 : 0);
    }
}

// A packet the source cannot read is left out, logged, and the rest is saved,
// in the index list's order.
TEST(TraceFileFactoryTest, WritersFollowTheIndexListAndSkipUnreadablePackets) {
    std::vector<Packet> packets;
    for (uint32_t i = 0; i < 4; ++i) {
        packets.push_back(MakePacket(1797070275000000000ull + i * 1000, 60 + i, static_cast<uint8_t>(i)));
    }
    MemorySource source(packets);
    source.m_unreadable = 1;
    const std::vector<unsigned> list = {3, 1, 0, 0, 7};
    const std::vector<Packet> expected = {packets[3], packets[0], packets[0]};
    ScratchDir dir;
    for (TraceFileType type : {TRACE_FILE_LIBPCAP, TRACE_FILE_SNIFFER, TRACE_FILE_CLEARSIGHT}) {
        SCOPED_TRACE(type);
        LogCapture log;
        const std::string path = dir / ("list" + std::to_string(type));
        ExpectSamePackets(expected, SaveAndRead(TraceFileFactory::GetSaveAsHandle(type), source, path, &list),
                          839);
        EXPECT_NE(log.Text().find("2 packets could not be read and were left out"), std::string::npos)
            << log.Text();
    }
}

}  // namespace
