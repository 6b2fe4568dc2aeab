#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "TraceFileTestSupport.h"
#include "dissect/LibPcapTraceFile.h"
#include "dissect/TraceFileBytes.h"

using namespace tracetest;

namespace {

const char* const kCaptures[] = {"http.pcap",      "http-nsec.pcap", "dns.pcap",  "smtp.pcap", "pop3.pcap",
                                 "icmp-frag.pcap", "arp-vlan.pcap",  "ssdp.pcap", "mixed.pcap"};

bool IsNanosecond(const std::string& capture) {
    return capture.find("nsec") != std::string::npos;
}

TEST(LibPcapTraceFileTest, SharedCapturesMatchCapinfosAndTshark) {
    PinUtc();
    for (const std::string capture : kCaptures) {
        auto file = OpenIndexed(Capture(capture));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetMediumType(), MEDIUM_ETHERNET);
        EXPECT_EQ(file->GetLinkSpeed(), 1000000u);
        EXPECT_EQ(file->GetCrcLength(), 4u);
        EXPECT_EQ(file->GetTimeResolution(),
                  IsNanosecond(capture) ? TIME_RES_NANOSECOND : TIME_RES_MICROSECOND);
        ExpectMatchesReference(capture, ReadAll(*file), 0, IsNanosecond(capture) ? 9 : 6);
    }
}

// Byte order and precision change the header, never the packets.
TEST(LibPcapTraceFileTest, BigEndianAndNanosecondTwins) {
    std::vector<Packet> dns = ReadAll(Capture("dns.pcap"));
    dns.resize(3);
    const std::pair<const char*, TimeResolution> twins[] = {
        {"pcap-big-endian.pcap", TIME_RES_MICROSECOND},
        {"pcap-big-endian-nsec.pcap", TIME_RES_NANOSECOND},
    };
    for (const auto& [name, resolution] : twins) {
        SCOPED_TRACE(name);
        auto file = OpenIndexed(Fixture(name));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetTimeResolution(), resolution);
        ExpectSamePackets(dns, ReadAll(*file));
    }
}

// editcap -F nsecpcap -t 0.000000123: the sub-microsecond digits are kept on
// reading; saving writes microseconds (truncated).
TEST(LibPcapTraceFileTest, NanosecondDigitsKeptAndTruncatedOnSave) {
    std::vector<Packet> dns = ReadAll(Capture("dns.pcap"));
    dns.resize(4);
    auto file = OpenIndexed(Fixture("pcap-nsec-subus.pcap"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetTimeResolution(), TIME_RES_NANOSECOND);
    const std::vector<Packet> nsec = ReadAll(*file);
    ASSERT_EQ(nsec.size(), 4u);
    for (size_t i = 0; i < nsec.size(); ++i) {
        EXPECT_EQ(nsec[i].timestamp, dns[i].timestamp + 123);
    }
    ScratchDir dir;
    ExpectSamePackets(dns, SaveAndRead(LibPcapTraceFile::SaveAs, *file, dir / "us.pcap"));
    EXPECT_EQ(OpenIndexed(dir / "us.pcap")->GetTimeResolution(), TIME_RES_MICROSECOND);
}

// Old writers stored the two lengths the other way round: 2.3 sometimes
// (repaired when wire < captured), 543 always; 2.4 never (wire length 0 means
// "as captured" and must not swap).
TEST(LibPcapTraceFileTest, LengthOrderOfOldVersions) {
    const std::vector<Packet> dns = ReadAll(Capture("dns.pcap"));
    for (const char* name : {"pcap-v2.3-lengths-exchanged.pcap", "pcap-v543-lengths-exchanged.pcap"}) {
        SCOPED_TRACE(name);
        const std::vector<Packet> packets = ReadAll(Fixture(name));
        ASSERT_EQ(packets.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(packets[i].capturedLength, dns[i].capturedLength);
            EXPECT_EQ(packets[i].wireLength, dns[i].capturedLength + 18);
            EXPECT_EQ(packets[i].bytes, dns[i].bytes);
        }
    }
    const std::vector<Packet> zero = ReadAll(Fixture("pcap-wire-length-0.pcap"));
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].capturedLength, dns[0].capturedLength);
    EXPECT_EQ(zero[0].wireLength, dns[0].capturedLength);
}

// Link type -> medium on reading; medium -> link type on writing (Ethernet for
// a medium without a link type).
TEST(LibPcapTraceFileTest, LinkTypesAndMedia) {
    struct Row {
        const char* file;
        MediumType medium;
        uint32_t writtenLinkType;
    };
    const Row rows[] = {
        {"pcap-linktype-tr.pcap", MEDIUM_TOKEN_RING, 6}, {"pcap-linktype-fddi.pcap", MEDIUM_FDDI, 10},
        {"pcap-linktype-ppp.pcap", MEDIUM_PPP, 9},       {"pcap-linktype-chdlc.pcap", MEDIUM_CISCO_HDLC, 104},
        {"pcap-linktype-rawip.pcap", MEDIUM_UNKNOWN, 1},
    };
    ScratchDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        auto file = OpenIndexed(Fixture(row.file));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetMediumType(), row.medium);
        ASSERT_TRUE(LibPcapTraceFile::SaveAs((dir / "out.pcap").c_str(), file.get(), nullptr));
        const std::vector<uint8_t> saved = ReadBytes(dir / "out.pcap");
        ASSERT_GE(saved.size(), 24u);
        EXPECT_EQ(GetLE32(saved.data() + 20), row.writtenLinkType);
    }
}

// Records up to 262144 bytes (loopback, offloaded captures) read and write
// whole; a longer one ends the index with a logged error.
TEST(LibPcapTraceFileTest, RecordsUpToTheLibpcapLimit) {
    ScratchDir dir;
    std::vector<Packet> packets = {MakePacket(1797070275000000000ull, 60, 1),
                                   MakePacket(1797070275000001000ull, 70000, 2),
                                   MakePacket(1797070275000002000ull, MAX_FRAME_BYTES, 3)};
    packets[1].bytes[69999] = 0xee;
    MemorySource source(packets);
    const std::string path = dir / "large.pcap";
    ExpectSamePackets(packets, SaveAndRead(LibPcapTraceFile::SaveAs, source, path));
    // The header's snapshot length admits every record written.
    EXPECT_EQ(GetLE32(ReadBytes(path).data() + 16), MAX_FRAME_BYTES);

    // Append one record over the limit, with its bytes, then one more good one.
    {
        std::vector<uint8_t> bytes = ReadBytes(path);
        uint8_t record[16] = {};
        PutLE32(record + 8, MAX_FRAME_BYTES + 1);
        PutLE32(record + 12, MAX_FRAME_BYTES + 1);
        bytes.insert(bytes.end(), record, record + 16);
        bytes.resize(bytes.size() + MAX_FRAME_BYTES + 1 + 16 + 60, 0);
        PutLE32(bytes.data() + bytes.size() - 60 - 8, 60);
        WriteBytes(path, bytes.data(), bytes.size());
    }
    LogCapture log;
    const std::vector<Packet> read = ReadAll(path);
    EXPECT_EQ(read.size(), 3u);
    EXPECT_NE(log.Text().find("record 4 at offset"), std::string::npos);
    EXPECT_NE(log.Text().find("captured length 262145 > 262144; index ends there"), std::string::npos);
}

// A file large enough, and of records short enough (snap length 1000), that the
// index walk reads it ahead on threads of its own, in chunks: records of lengths
// from 1 to 1000 bytes, with a record header placed
// across (or right at) every 64 KiB boundary, where the walk's chunks and the
// packet reader's windows end. Every record is indexed at its offset and read with
// its bytes, and the last record, cut short by the end of the file, ends the index
// with that damage.
TEST(LibPcapTraceFileTest, LargeFilesIndexEveryRecordAcrossReadChunks) {
    ScratchDir dir;
    const std::string path = dir / "walk.pcap";
    std::vector<uint8_t> bytes(24);
    PutLE32(bytes.data(), 0xA1B2C3D4);
    PutLE16(bytes.data() + 4, 2);
    PutLE16(bytes.data() + 6, 4);
    PutLE32(bytes.data() + 16, 1000);
    PutLE32(bytes.data() + 20, 1);
    std::vector<uint64_t> offsets;
    std::vector<uint32_t> lengths;
    constexpr uint64_t kBoundary = 64 * 1024;
    const uint64_t kBefore[] = {8, 0, 1, 15, 16};  // header bytes before the boundary
    uint32_t boundary = 1;
    uint64_t target = kBoundary - kBefore[0];  // where the next header is to start
    for (uint32_t i = 0; bytes.size() < 40u << 20; ++i) {
        const uint64_t position = bytes.size();
        uint32_t length = 1 + i % 1000;
        if (position + 16 + length >= target) {
            if (target > position + 16) {
                length = static_cast<uint32_t>(target - position - 16);
            }
            ++boundary;
            target = boundary * kBoundary - kBefore[boundary % 5];
        }
        offsets.push_back(position);
        lengths.push_back(length);
        uint8_t record[16];
        PutLE32(record, 1797070275 + i / 1000);
        PutLE32(record + 4, i % 1000 * 1000);
        PutLE32(record + 8, length);
        PutLE32(record + 12, length);
        bytes.insert(bytes.end(), record, record + 16);
        bytes.resize(bytes.size() + length, static_cast<uint8_t>(i));
    }
    bytes.pop_back();
    WriteBytes(path, bytes.data(), bytes.size());

    LogCapture log;
    auto file = OpenIndexed(path);
    ASSERT_NE(file, nullptr);
    const uint32_t count = static_cast<uint32_t>(offsets.size() - 1);
    ASSERT_EQ(file->GetPacketCount(), count);
    uint32_t misplaced = 0;
    uint32_t misread = 0;
    DataBuffer buffer;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t offset = 0;
        misplaced += !file->GetRecordOffset(i, offset) || offset != offsets[i];
        FrameData frame;
        misread += file->GetPacket(i, &buffer, &frame) != RESULT_OK || frame.capturedLength != lengths[i] ||
                   frame.data[frame.capturedLength - 1] != static_cast<uint8_t>(i);
    }
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(misread, 0u);
    EXPECT_EQ(file->GetDamage().kind, TraceFileDamageKind::CutShort);
    EXPECT_EQ(file->GetDamage().offset, offsets.back());
}

// Offsets are 64-bit: records beyond 4 GiB index and read. The file is sparse:
// only the record headers take space.
TEST(LibPcapTraceFileTest, FilesOfMoreThanFourGibibytes) {
    ScratchDir dir;
    const std::string path = dir / "huge.pcap";
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    uint8_t header[24] = {};
    PutLE32(header, 0xA1B2C3D4);
    PutLE16(header + 4, 2);
    PutLE16(header + 6, 4);
    PutLE32(header + 16, MAX_FRAME_BYTES);
    PutLE32(header + 20, 1);
    ASSERT_EQ(fwrite(header, 1, 24, out), 24u);
    const uint32_t records = 16400;  // 16400 * (262144 + 16) bytes > 4 GiB
    for (uint32_t i = 0; i < records; ++i) {
        uint8_t record[16];
        PutLE32(record, 1797070275 + i);
        PutLE32(record + 4, i);
        PutLE32(record + 8, MAX_FRAME_BYTES);
        PutLE32(record + 12, MAX_FRAME_BYTES);
        ASSERT_EQ(fwrite(record, 1, 16, out), 16u);
        ASSERT_EQ(fseeko(out, MAX_FRAME_BYTES, SEEK_CUR), 0);
    }
    ASSERT_EQ(ftruncate(fileno(out), ftello(out)), 0);
    fclose(out);

    auto file = OpenIndexed(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetPacketCount(), records);
    uint64_t last = 0;
    ASSERT_TRUE(file->GetRecordOffset(records - 1, last));
    EXPECT_GT(last, uint64_t(1) << 32);
    DataBuffer buffer;
    FrameData frame;
    ASSERT_EQ(file->GetPacket(records - 1, &buffer, &frame), RESULT_OK);
    EXPECT_EQ(frame.timestamp, (1797070275ull + records - 1) * 1000000000 + (records - 1) * 1000ull);
    EXPECT_EQ(frame.capturedLength, MAX_FRAME_BYTES);
}

// Saving a capture again gives the very same bytes (same header, same records);
// an index list gives those packets in its order.
TEST(LibPcapTraceFileTest, SaveAsRoundTrips) {
    ScratchDir dir;
    for (const std::string capture : kCaptures) {
        SCOPED_TRACE(capture);
        auto file = OpenIndexed(Capture(capture));
        ASSERT_NE(file, nullptr);
        const std::vector<Packet> packets = ReadAll(*file);
        const std::string all = dir / (capture + "--all.pcap");
        ExpectSamePackets(packets, SaveAndRead(LibPcapTraceFile::SaveAs, *file, all),
                          IsNanosecond(capture) ? 999 : 0);
        if (!IsNanosecond(capture)) {
            EXPECT_EQ(ReadBytes(all), ReadBytes(Capture(capture)));
        }
        KeepSaved(all, capture + "--all.pcap");

        std::vector<unsigned> list;
        std::vector<Packet> listed;
        for (unsigned i = file->GetPacketCount(); i-- > 0;) {
            if (i % 3 == 0) {
                list.push_back(i);
                listed.push_back(packets[i]);
            }
        }
        const std::string some = dir / (capture + "--list.pcap");
        ExpectSamePackets(listed, SaveAndRead(LibPcapTraceFile::SaveAs, *file, some, &list), 999);
        KeepSaved(some, capture + "--list.pcap");
    }
}

}  // namespace
