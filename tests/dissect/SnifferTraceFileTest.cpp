#include <gtest/gtest.h>

#include "TraceFileTestSupport.h"
#include "dissect/SnifferTraceFile.h"
#include "dissect/TraceFileBytes.h"

using namespace tracetest;

namespace {

// 2026-12-12 00:00 UTC, the day of the shared captures.
constexpr uint64_t kCaptureDay = 1797033600ull * 1000000000;
// One tick of the unit our writer uses, rounded up: how much earlier than its source a
// frame a Sniffer file holds may read.
constexpr uint64_t kSnifferTick = 839;

class SnifferTraceFileTest : public ::testing::Test {
protected:
    void SetUp() override { PinUtc(); }
};

// The .enc files editcap wrote read as tshark read them, and as their .pcap
// twins within one tick (never later).
TEST_F(SnifferTraceFileTest, SharedCapturesMatchTheirTwins) {
    for (const std::string name : {"http", "dns"}) {
        auto file = OpenIndexed(Capture(name + ".enc"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetMediumType(), MEDIUM_ETHERNET);
        EXPECT_EQ(file->GetTimeResolution(), TIME_RES_NANOSECOND);
        const std::vector<Packet> packets = ReadAll(*file);
        ExpectMatchesReference(name + ".enc", packets, 0, 9);
        ExpectSamePackets(ReadAll(Capture(name + ".pcap")), packets, kSnifferTick);
    }
}

// Ticks of 1000000 in each of the seven time units.
TEST_F(SnifferTraceFileTest, TimeUnits) {
    const uint64_t expected[] = {15000000000, 838096000,  15000000000, 500000000,
                                 2000000000,  1000000000, 100000000};
    for (int unit = 0; unit < 7; ++unit) {
        SCOPED_TRACE(unit);
        const std::vector<Packet> packets =
            ReadAll(Fixture("sniffer-time-unit-" + std::to_string(unit) + ".enc"));
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].timestamp - kCaptureDay, expected[unit]);
    }
}

TEST_F(SnifferTraceFileTest, FrameStatusMaps) {
    struct Row {
        uint8_t status;
        uint32_t flags;
    };
    // The first rule that applies wins: 0x10 with 0x80 is jabber, not oversize or CRC.
    const Row reading[] = {{0x00, 0},    {0x02, 0x80}, {0x82, 0x80}, {0x90, 0x20}, {0x10, 0x10}, {0x88, 0x08},
                           {0x08, 0x04}, {0x80, 0x01}, {0x40, 0x02}, {0xC0, 0x01}, {0x01, 0},    {0x20, 0}};
    for (const Row& row : reading) {
        EXPECT_EQ(SnifferFlagsToStatus(row.status), row.flags) << int(row.status);
    }
    const Row writing[] = {{0x02, 0x80}, {0x90, 0x20}, {0x10, 0x10}, {0x88, 0x08}, {0x08, 0x04},
                           {0x80, 0x01}, {0x40, 0x02}, {0x00, 0x40}, {0x00, 0},    {0x02, 0xFF}};
    for (const Row& row : writing) {
        EXPECT_EQ(StatusToSnifferFlags(row.flags), row.status) << row.flags;
    }
}

// Status 0x90 reads as jabber and is written back as 0x90.
TEST_F(SnifferTraceFileTest, JabberStatusRoundTrips) {
    auto file = OpenIndexed(Fixture("sniffer-status-0x90.enc"));
    ASSERT_NE(file, nullptr);
    const std::vector<Packet> packets = ReadAll(*file);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].phyErrors, PHY_ERR_JABBER);
    ScratchDir dir;
    ASSERT_TRUE(SnifferTraceFile::SaveAs((dir / "jabber.enc").c_str(), file.get(), nullptr));
    const std::vector<uint8_t> saved = ReadBytes(dir / "jabber.enc");
    // Signature, version record, then the first record's header: status is frame header byte 8.
    ASSERT_GT(saved.size(), 41u + 6 + 8);
    EXPECT_EQ(saved[41 + 6 + 8], 0x90);
}

// Network -> medium on reading; medium -> first network of it on writing.
TEST_F(SnifferTraceFileTest, NetworksAndMedia) {
    EXPECT_EQ(OpenIndexed(Fixture("sniffer-fddi.enc"))->GetMediumType(), MEDIUM_FDDI);
    EXPECT_EQ(OpenIndexed(Fixture("sniffer-network-8-no-dissector.enc"))->GetMediumType(),
              static_cast<MediumType>(0xFFFFFFFF));
    const std::pair<MediumType, uint8_t> rows[] = {
        {MEDIUM_ETHERNET, 1}, {MEDIUM_TOKEN_RING, 0}, {MEDIUM_PPP, 7},
        {MEDIUM_FDDI, 9},     {MEDIUM_UNKNOWN, 1},    {static_cast<MediumType>(0xFFFFFFFF), 2},
    };
    ScratchDir dir;
    for (const auto& [medium, network] : rows) {
        MemorySource source({MakePacket(kCaptureDay + 5, 60)}, medium);
        ASSERT_TRUE(SnifferTraceFile::SaveAs((dir / "net.enc").c_str(), &source, nullptr));
        EXPECT_EQ(ReadBytes(dir / "net.enc")[17 + 6 + 9], network) << medium;
    }
}

// Types 4, 8 and 12 share the first header bytes; the time-high byte is
// unsigned in all (a signed read put the fourth frame 2^40 ticks early).
TEST_F(SnifferTraceFileTest, RecordTypesAndTimeHighByte) {
    const std::vector<Packet> dns = ReadAll(Capture("dns.pcap"));
    const std::vector<Packet> packets = ReadAll(Fixture("sniffer-record-types-4-8-12.enc"));
    ASSERT_EQ(packets.size(), 4u);
    ExpectSamePackets({dns[0], dns[1], dns[2]}, {packets[0], packets[1], packets[2]}, kSnifferTick);
    EXPECT_EQ(packets[3].timestamp, kCaptureDay + (0x80ull << 32) * 838096 / 1000);
    EXPECT_EQ(packets[3].bytes, dns[3].bytes);

    // Other records are passed over before the first frame and end the walk after it.
    EXPECT_EQ(ReadAll(Fixture("sniffer-other-record-before-and-after.enc")).size(), 2u);
    // True size 0: the stored size is the wire length.
    const std::vector<Packet> zero = ReadAll(Fixture("sniffer-true-size-0.enc"));
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].wireLength, dns[0].capturedLength);
}

TEST_F(SnifferTraceFileTest, SaveAsRoundTrips) {
    ScratchDir dir;
    for (const std::string capture : {"http.pcap", "dns.enc", "mixed.pcap"}) {
        SCOPED_TRACE(capture);
        auto file = OpenIndexed(Capture(capture));
        ASSERT_NE(file, nullptr);
        const std::vector<Packet> packets = ReadAll(*file);
        // A Sniffer file saved again keeps its ticks exactly.
        const uint64_t tick = capture.ends_with(".enc") ? 0 : kSnifferTick;
        const std::string all = dir / (capture + "--all.enc");
        ExpectSamePackets(packets, SaveAndRead(SnifferTraceFile::SaveAs, *file, all), tick);
        KeepSaved(all, capture + "--all.enc");

        const std::vector<unsigned> list = {5, 2, 9};
        const std::string some = dir / (capture + "--list.enc");
        ExpectSamePackets({packets[5], packets[2], packets[9]},
                          SaveAndRead(SnifferTraceFile::SaveAs, *file, some, &list), kSnifferTick);
        KeepSaved(some, capture + "--list.enc");
    }
}

// The time base is the earliest packet's midnight, so a packet before packet 0
// (here on the previous day) keeps its time instead of wrapping.
TEST_F(SnifferTraceFileTest, WriterCountsFromTheEarliestMidnight) {
    const std::vector<Packet> packets = {MakePacket(kCaptureDay + 3600e9, 60, 1),
                                         MakePacket(kCaptureDay - 1000, 61, 2),
                                         MakePacket(kCaptureDay + 9 * 86400e9, 62, 3)};
    MemorySource source(packets);
    ScratchDir dir;
    ExpectSamePackets(packets, SaveAndRead(SnifferTraceFile::SaveAs, source, dir / "days.enc"), kSnifferTick);
}

// What the format cannot hold is reported, never written wrong.
TEST_F(SnifferTraceFileTest, WriterLimits) {
    ScratchDir dir;
    const std::string path = dir / "limits.enc";
    {
        // Eleven days exceed the 40-bit tick count.
        LogCapture log;
        MemorySource source({MakePacket(kCaptureDay, 60), MakePacket(kCaptureDay + 11 * 86400e9, 60)});
        EXPECT_FALSE(SnifferTraceFile::SaveAs(path.c_str(), &source, nullptr));
        EXPECT_NE(log.Text().find("span more time than Sniffer ticks can count"), std::string::npos);
    }
    {
        // Nothing to take the date from: false and no file.
        LogCapture log;
        MemorySource source({});
        EXPECT_FALSE(SnifferTraceFile::SaveAs(path.c_str(), &source, nullptr));
        EXPECT_NE(log.Text().find("Get the first packet timestamp failed during SnifferTraceFile::SaveAs()."),
                  std::string::npos);
    }
    {
        // Before 1980 there is no DOS date.
        MemorySource source({MakePacket(315532799ull * 1000000000, 60)});
        EXPECT_FALSE(SnifferTraceFile::SaveAs(path.c_str(), &source, nullptr));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        // A frame the 16-bit record length cannot hold is left out and logged.
        LogCapture log;
        std::vector<Packet> packets = {MakePacket(kCaptureDay, 60), MakePacket(kCaptureDay + 1000, 65522),
                                       MakePacket(kCaptureDay + 2000, 65521)};
        packets[0].wireLength = 70000;  // a sliced jumbo frame: its true size does not fit either
        MemorySource source(packets);
        ExpectSamePackets({packets[2]}, SaveAndRead(SnifferTraceFile::SaveAs, source, path), kSnifferTick);
        EXPECT_NE(log.Text().find("2 frames too long for the format were left out"), std::string::npos);
    }
}

}  // namespace
