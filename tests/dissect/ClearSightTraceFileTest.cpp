#include <gtest/gtest.h>

#include "TraceFileTestSupport.h"
#include "dissect/ClearSightTraceFile.h"
#include "dissect/LibPcapTraceFile.h"

using namespace tracetest;

namespace {

// The fixtures hold packets of dns.pcap, laid out by each version's rules.
struct FixtureRow {
    const char* file;
    std::vector<size_t> dnsPackets;  // in reading order
    TimeResolution resolution;
    uint64_t shift;  // ns added to every time by the header's nanoseconds
    uint32_t crcLength;
    int crcErrorPacket = -1;  // the packet recorded with a CRC error
};

const FixtureRow kFixtures[] = {
    {"clearsight-v2.trc", {0, 1, 2, 3, 4}, TIME_RES_MICROSECOND, 0, 4},
    {"clearsight-v4.trc", {0, 1, 2, 3, 4}, TIME_RES_MICROSECOND, 0, 4},
    {"clearsight-v6-gigabit.trc", {0, 1, 2, 3, 4}, TIME_RES_NANOSECOND, 123, 0},
    // Circular: the oldest records lie at the end of the area; packet 0 is the oldest.
    {"clearsight-v5-wrapped.trc", {0, 1, 2, 3, 4}, TIME_RES_MICROSECOND, 0, 4},
    // Versions 1-4 name no area start: the area follows the header.
    {"clearsight-v3-wrapped.trc", {0, 1, 2, 3, 4}, TIME_RES_MICROSECOND, 0, 4},
    {"clearsight-v7-autoneg.trc", {0, 1, 2}, TIME_RES_MICROSECOND, 0, 4, 1},
    // Records without bytes are no packets.
    {"clearsight-v6-zero-length-records.trc", {0, 1, 2}, TIME_RES_MICROSECOND, 0, 4},
    // A header count of 0xFFFFFFFF bounds nothing: the file's records are read.
    {"clearsight-v6-record-count-ffffffff.trc", {0, 1, 2, 3, 4}, TIME_RES_MICROSECOND, 0, 4},
};

std::vector<Packet> Expected(const FixtureRow& row) {
    const std::vector<Packet> dns = ReadAll(Capture("dns.pcap"));
    std::vector<Packet> expected;
    for (size_t i : row.dnsPackets) {
        expected.push_back(dns[i]);
        expected.back().timestamp += row.shift;
    }
    if (row.crcErrorPacket >= 0) {
        expected[row.crcErrorPacket].phyErrors = PHY_ERR_CRC;
    }
    return expected;
}

TEST(ClearSightTraceFileTest, VersionsAndWrappedAreas) {
    for (const FixtureRow& row : kFixtures) {
        SCOPED_TRACE(row.file);
        auto file = OpenIndexed(Fixture(row.file));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetTimeResolution(), row.resolution);
        EXPECT_EQ(file->GetCrcLength(), row.crcLength);
        EXPECT_EQ(file->GetMediumType(), MEDIUM_ETHERNET);
        const std::vector<Packet> packets = ReadAll(*file);
        ExpectSamePackets(Expected(row), packets);
    }
}

TEST(ClearSightTraceFileTest, AutoNegotiationFrames) {
    const std::vector<Packet> packets = ReadAll(Fixture("clearsight-v7-autoneg.trc"));
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].status, 0u);
    EXPECT_EQ(packets[1].status, 1u);
    EXPECT_EQ(packets[1].phyErrors, PHY_ERR_CRC);
}

// Every fixture through our writer (version 6) and back: the same packets and
// capture properties; the auto-negotiation status is not kept. The libpcap
// copies are for tshark in the fixture script.
TEST(ClearSightTraceFileTest, SaveAsRoundTrips) {
    ScratchDir dir;
    for (const FixtureRow& row : kFixtures) {
        SCOPED_TRACE(row.file);
        auto file = OpenIndexed(Fixture(row.file));
        ASSERT_NE(file, nullptr);
        const std::string copy = dir / (std::string(row.file) + "--all.trc");
        const std::vector<Packet> packets = SaveAndRead(ClearSightTraceFile::SaveAs, *file, copy);
        ExpectSamePackets(Expected(row), packets);
        for (const Packet& p : packets) {
            EXPECT_EQ(p.status, 0u);
        }
        auto saved = OpenIndexed(copy);
        EXPECT_EQ(saved->GetTimeResolution(), row.resolution);
        EXPECT_EQ(saved->GetCrcLength(), row.crcLength);
        EXPECT_EQ(saved->GetLinkSpeed(), file->GetLinkSpeed());

        const std::string pcap = dir / (std::string(row.file) + "--pcap.pcap");
        ASSERT_TRUE(LibPcapTraceFile::SaveAs(pcap.c_str(), file.get(), nullptr));
        KeepSaved(pcap, std::string(row.file) + "--pcap.pcap");
    }
}

// The header takes over the source's link speed, which sets the resolution.
TEST(ClearSightTraceFileTest, LinkSpeedAndResolution) {
    ScratchDir dir;
    auto pcap = OpenIndexed(Capture("http.pcap"));
    ASSERT_NE(pcap, nullptr);
    const std::vector<Packet> http = ReadAll(*pcap);
    ExpectSamePackets(http, SaveAndRead(ClearSightTraceFile::SaveAs, *pcap, dir / "http.trc"));
    auto fromPcap = OpenIndexed(dir / "http.trc");
    EXPECT_EQ(fromPcap->GetLinkSpeed(), 1000000u);
    EXPECT_EQ(fromPcap->GetTimeResolution(), TIME_RES_MICROSECOND);
    KeepSaved(dir / "http.trc", "http.pcap--all.trc");

    MemorySource gigabit({MakePacket(1797070275000000123ull, 60), MakePacket(1797070275000000001ull, 61)});
    gigabit.m_linkSpeed = 100000000;
    gigabit.m_crcLength = 0;
    const std::vector<Packet> packets =
        SaveAndRead(ClearSightTraceFile::SaveAs, gigabit, dir / "gigabit.trc");
    // The second packet is earlier than the first: offsets count from the earliest.
    ExpectSamePackets({MakePacket(1797070275000000123ull, 60), MakePacket(1797070275000000001ull, 61)},
                      packets);
    auto saved = OpenIndexed(dir / "gigabit.trc");
    EXPECT_EQ(saved->GetLinkSpeed(), 100000000u);
    EXPECT_EQ(saved->GetTimeResolution(), TIME_RES_NANOSECOND);
    EXPECT_EQ(saved->GetCrcLength(), 0u);
}

// One rule with or without a progress callback: the header's count ends the walk.
TEST(ClearSightTraceFileTest, RecordCountBoundsTheWalk) {
    DiskTraceFile* raw = nullptr;
    ASSERT_EQ(
        TraceFileFactory::CreateTraceFile(Fixture("clearsight-v6-record-count-3-of-5.trc").c_str(), raw),
        RESULT_OK);
    std::unique_ptr<DiskTraceFile> file(raw);
    ASSERT_EQ(file->BuildIndex(nullptr, nullptr), RESULT_OK);
    EXPECT_EQ(file->GetPacketCount(), 3u);
    ASSERT_EQ(file->BuildIndex([](void*, unsigned) { return true; }, nullptr), RESULT_OK);
    EXPECT_EQ(file->GetPacketCount(), 3u);
}

}  // namespace
