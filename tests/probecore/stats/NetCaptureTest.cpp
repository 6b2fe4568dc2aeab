// Every shared capture replayed through a real engine with every net/transport
// option on, compared with what tshark finds in it: the counts of
// files/net-counts.tsv (made by files/make_net_counts.py), the IPv4 endpoints and
// conversations of the .stats.txt reports, and the datagrams tshark reassembles.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "StatsTestSupport.h"
#include "basekit/VaeUtil.h"
#include "probecore/stats/IpReassembly.h"

using namespace capturetest;
using namespace statstest;

namespace {

// net-counts.tsv: one row per capture, by column name.
std::vector<std::map<std::string, std::string>> NetCounts() {
    // Both tests loop over these rows, so an empty table would let them pass without comparing
    // anything. Adding or dropping a capture means changing this number too.
    const auto rows = FixtureTable("net-counts.tsv");
    EXPECT_EQ(rows.size(), 11u);
    return rows;
}

// "11:7,12:1" as {11: 7, 12: 1}.
std::map<uint64_t, uint64_t> Pairs(const std::string& text) {
    // Empty text yields no items and so an empty map, which then stands for "nothing expected".
    std::map<uint64_t, uint64_t> pairs;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');) {
        const size_t colon = item.find(':');
        pairs[std::stoull(item.substr(0, colon))] = std::stoull(item.substr(colon + 1));
    }
    return pairs;
}

Address IpOf(const std::string& text) {
    // A failed expectation does not end the function, so the zeroed bytes give the Address a
    // defined value even after text that does not parse.
    uint8_t bytes[4] = {};
    EXPECT_EQ(inet_pton(AF_INET, text.c_str(), bytes), 1) << text;
    return Address(Address::IPV4, bytes);
}

void CompareCounts(const std::map<std::string, std::string>& expected, nettest::NetEngine& net) {
    NetSummary s;
    net.Net().GetSummary(s);
    // at() throws when the table has no such column, so a renamed column fails the test instead of
    // comparing as 0.
    const auto number = [&](const char* column) { return std::stoull(expected.at(column)); };
    EXPECT_EQ(s.ipPackets, number("ip_packets"));
    EXPECT_EQ(s.ipBytes, number("ip_bytes"));
    EXPECT_EQ(s.tcpPackets, number("tcp"));
    EXPECT_EQ(s.udpPackets, number("udp"));
    EXPECT_EQ(s.icmpPackets, number("icmp"));
    EXPECT_EQ(s.otherPackets, number("other"));
    EXPECT_EQ(s.synPackets, number("syn"));
    EXPECT_EQ(s.finPackets, number("fin"));
    EXPECT_EQ(s.rstPackets, number("rst"));
    EXPECT_EQ(s.broadcastPackets, number("broadcast"));
    EXPECT_EQ(s.multicastPackets, number("multicast"));
    EXPECT_EQ(s.fragmentPackets, number("fragments"));
    EXPECT_EQ(s.badIpChecksums, number("bad_ip"));
    EXPECT_EQ(s.badTcpChecksums, number("bad_tcp"));
    EXPECT_EQ(s.badUdpChecksums, number("bad_udp"));
    EXPECT_EQ(s.uncompletedFragments, 0u);
    // A bad checksum raises an event when its option is on, so the empty list also holds the three
    // bad-checksum columns to 0 for each capture.
    EXPECT_TRUE(net.raised.empty());

    const std::map<uint64_t, uint64_t> icmp = Pairs(expected.at("icmp_counters"));
    uint32_t ours[NetProcessor::kIcmpCounters];
    net.Net().GetIcmpCounters(ours);
    // The array starts at 0 while the table uses counter ids, hence the shift by kFirstIcmp. An id
    // the table does not name must read 0, so a message counted on the wrong row fails at both
    // rows.
    for (uint32_t i = 0; i < NetProcessor::kIcmpCounters; ++i) {
        const uint32_t counter = NetProcessor::kFirstIcmp + i;
        EXPECT_EQ(ours[i], icmp.count(counter) ? icmp.at(counter) : 0u) << "ICMP counter " << counter;
    }
}

}  // namespace

TEST(NetCaptureTest, EveryCaptureMatchesTheReferenceAnswers) {
    for (const auto& expected : NetCounts()) {
        const std::string name = expected.at("capture");
        SCOPED_TRACE(name);
        nettest::NetEngine net;
        Replay(name, *net.engine);
        net.engine->Finish();
        PhysicalSummary physical;
        net.engine->GetPhysical().GetSummary(physical);
        CompareCounts(expected, net);
        CompareWithTables<NET_MATRIX_TRAIT>(
            ReadText(CapturePath(name + ".stats.txt")), "IPv4", NetHostListLocal(net.Net().GetNetHostList()),
            NetMatrixListLocal(net.Net().GetNetMatrixList()), IpOf, physical.firstFrameTime);
    }
}

TEST(NetCaptureTest, FragmentedDatagramsReassembleAsTsharkDoes) {
    for (const auto& expected : NetCounts()) {
        const std::string name = expected.at("capture");
        SCOPED_TRACE(name);
        IpReassembly reassembly;
        std::map<uint64_t, uint64_t> datagrams;  // frame number: payload length
        ForEachFrame(name, VaEngine::kCrcLength, [&](ConstructFrame& frame, const FrameData&) {
            // The mask keeps the more-fragments bit (0x2000) and the 13-bit offset and drops
            // don't-fragment: 0x4000 gives 0 and is skipped, 0x2000 is a first fragment, 0x00B9 a
            // last one. Process returns true on the frame that completes a datagram, and only then
            // is there a completed frame to read.
            if (!frame.IsIpv4() || (frame.fragmentWord & 0x3FFF) == 0 || !reassembly.Process(frame)) {
                return;
            }
            const ConstructFrame& whole = reassembly.GetCompletedFrame();
            // The key is the completing frame, not whole, which carries the index of its
            // first-seen fragment. packetIndex counts from 0 and tshark's frame numbers from 1.
            datagrams[frame.packetIndex + 1] = uint64_t(whole.ipPayloadLength);
            // Every byte in its place: the ICMP checksum covers the whole message.
            if (whole.ipProtocol == nettest::kIcmp) {
                // The sum takes in the stored checksum as well, so an intact message comes out as
                // 0.
                EXPECT_EQ(VaeUtil::CalcCheckSum(whole.data + whole.l4Offset, uint32_t(whole.ipPayloadLength)),
                          0)
                    << "frame " << frame.packetIndex + 1;
            }
        });
        // Comparing whole maps also catches a datagram completed at a frame where tshark completes
        // none.
        EXPECT_EQ(datagrams, Pairs(expected.at("reassembled")));
        EXPECT_EQ(reassembly.GetInProgressCount(), 0u);
    }
}
