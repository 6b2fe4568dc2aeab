/*
 * Checks the UDP layer on frames built in memory, from plain ports through the handover to DNS to
 * the verdicts on length and checksum. The verdict cases all start from one good datagram and
 * spoil a single property of it, so each difference in the output has one cause.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorUdp.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

TEST(DissectorUdpTest, PortsWithoutApplication) {
    MemoryTraceFile trace;
    trace.Add(IpFrame(17, UdpDatagram(5353, 5353, Bytes(30, 0x61))));
    const Decoded d = DecodeBoth(trace, 0);
    EXPECT_EQ(d.info.protocol, "UDP");
    EXPECT_EQ(d.info.info, "Src Port=5353, Dst Port=5353");
    EXPECT_EQ(d.info.payloadLength, 30u);
    const ProtocolTree* udp = FindNode(d.tree.get(), "UDP");
    ASSERT_NE(udp, nullptr);
    EXPECT_EQ(udp->GetValue(), "Src Port=5353, Dst Port=5353");
    EXPECT_EQ(udp->length, 8u);
    // The length field covers the 8-byte header as well: 8 + 30 = 38.
    EXPECT_EQ(NodeValue(*udp, "udp.length"), "38");
    EXPECT_NE(NodeValue(*udp, "udp.checksum").find(" [Correct]"), std::string::npos);
    EXPECT_EQ(NodeValue(*d.tree, "App"), "Data area (30 bytes)");
    EXPECT_EQ(NodeValue(*d.tree, "app.data"), "(30 bytes)");
}

TEST(DissectorUdpTest, DnsByEitherPort) {
    // A minimal DNS query: a 12-byte header announcing one question, then the name "a", type 1 and
    // class 1.
    const Bytes query = Hex("1234 0100 0001 0000 0000 0000  01 61 00  0001 0001");
    // The pair type is spelled out on the first element because a bare braced pair gives the
    // compiler nothing to deduce it from.
    for (const auto& [src, dst] : {std::pair<uint16_t, uint16_t>{40000, 53}, {53, 40000}}) {
        MemoryTraceFile trace;
        trace.Add(IpFrame(17, UdpDatagram(src, dst, query)));
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.protocol, "DNS");
        EXPECT_EQ(d.info.serverPort, 53u);
    }
}

TEST(DissectorUdpTest, LengthAndChecksumVerdicts) {
    const Bytes good = UdpDatagram(5000, 6000, Bytes(12, 0x61));
    Bytes length4 = good;
    // Put16 takes the offset and then the value. In a UDP header the length is at offset 4 and the
    // checksum at offset 6.
    Put16(length4, 4, 4);
    Bytes tooLong = good;
    Put16(tooLong, 4, 100);
    Bytes noChecksum = good;
    Put16(noChecksum, 6, 0);
    Bytes wrong = good;
    const uint16_t right = BreakChecksum(wrong, 6);
    // The stored checksum with no text after it, as expected when no verdict is given. Changing
    // only the length field, or cutting the frame, leaves this stored value as it was.
    char noVerdict[8];
    std::snprintf(noVerdict, sizeof noVerdict, "0x%04x", right);
    char stored[8];
    std::snprintf(stored, sizeof stored, "0x%04x", right + 1);
    const std::string incorrect = stored + IncorrectVerdict(right);
    const Bytes whole = IpFrame(17, good);

    struct Case {
        const char* what;
        TestFrame frame;
        std::string info;
        std::string length;
        std::string checksum;
        const char* app;  // App's node, null when App does not run
    };
    // The good datagram is 8 + 12 = 20 bytes. In the cut case, 48 captured bytes less 14 + 20 + 8
    // of headers leave 6 bytes of payload, while the length field still reads 20.
    const Case cases[] = {
        {"length 4",
         {IpFrame(17, length4)},
         "Bad UDP length 4 < 8",
         "4 (Bogus, must be >= 8)",
         noVerdict,
         nullptr},
        // Only the datagram's own 12 bytes are payload; no verdict over bytes that do not exist.
        {"length beyond the IP payload",
         {IpFrame(17, tooLong)},
         "Src Port=5000, Dst Port=6000",
         "100 (Bogus, payload length 20)",
         noVerdict,
         "Data area (12 bytes)"},
        // RFC 768: a stored 0 means the sender computed no checksum.
        {"checksum 0",
         {IpFrame(17, noChecksum)},
         "Src Port=5000, Dst Port=6000",
         "20",
         "0x0000",
         "Data area (12 bytes)"},
        {"wrong by one",
         {IpFrame(17, wrong)},
         "Src Port=5000, Dst Port=6000",
         "20",
         incorrect,
         "Data area (12 bytes)"},
        // Cut at capture: no verdict, and no bogus length either.
        {"cut at capture",
         {Prefix(whole, 48), 0, static_cast<uint32_t>(whole.size())},
         "Src Port=5000, Dst Port=6000",
         "20",
         noVerdict,
         "Data area (6 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTraceFile trace;
        trace.Add(c.frame);
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(NodeValue(*d.tree, "udp.length"), c.length);
        EXPECT_EQ(NodeValue(*d.tree, "udp.checksum"), c.checksum);
        EXPECT_EQ(NodeValue(*d.tree, "App"), c.app ? c.app : "<none>");
    }
}

}  // namespace
