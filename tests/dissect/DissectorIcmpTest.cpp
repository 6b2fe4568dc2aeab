/*
 * Checks how an ICMP message appears in the list line and in the protocol tree, and when its
 * checksum gets a verdict. Icmp() builds a message with a valid checksum, IpFrame wraps it as
 * protocol 1, and a fresh trace holding that one frame is decoded as packet 0. Offsets count from
 * the start of the frame, so the message begins at 14 + 20 = 34. The expected lengths follow from
 * kEchoRest and kQuote; changing either moves them.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorIcmp.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

// An ICMP message of type and code with its checksum; rest follows the checksum.
Bytes Icmp(uint8_t type, uint8_t code, const Bytes& rest) {
    Bytes message = Concat({{type, code, 0, 0}, rest});
    // The sum is taken while bytes 2 and 3 are still zero, as the checksum rule demands, and only
    // then written over them.
    Put16(message, 2, VaeUtil::CalcCheckSum(message.data(), static_cast<uint32_t>(message.size())));
    return message;
}

// Identifier 0x24a4, sequence 1 and 56 data bytes: 60 bytes here, 64 with type, code and checksum.
const Bytes kEchoRest = Concat({Hex("24a4 0001"), Bytes(56, 0x37)});
// An error message quotes the offending datagram's IP header and first 8 bytes.
const Bytes kQuote = Concat({Hex("0000 0000"), Ipv4Header(17, 8), Prefix(UdpDatagram(4000, 7777, {}), 8)});

// A code without a name is still reported under its type: 3/20 and 12/2 are marked unknown. Type 4
// shows code 7 as a bare number in the node and leaves it out of the list line.
TEST(DissectorIcmpTest, TypesAndCodes) {
    struct Case {
        uint8_t type;
        uint8_t code;
        const char* info;
        const char* node;
    };
    const Case cases[] = {
        {8, 0, "Echo (ping) request", "Type=8 Echo (ping) request, code=0"},
        {0, 0, "Echo (ping) reply", "Type=0 Echo (ping) reply, code=0"},
        {3, 3, "Destination unreachable, Port unreachable",
         "Type=3 Destination unreachable, code=3 Port unreachable"},
        {3, 15, "Destination unreachable, Precedence cutoff in effect",
         "Type=3 Destination unreachable, code=15 Precedence cutoff in effect"},
        {3, 20, "Destination unreachable, Unknown (error?)",
         "Type=3 Destination unreachable, code=20 Unknown (error?)"},
        {5, 1, "Redirect, Redirect for host", "Type=5 Redirect, code=1 Redirect for host"},
        {11, 1, "Time-to-live exceeded, Fragment reassembly time exceeded",
         "Type=11 Time-to-live exceeded, code=1 Fragment reassembly time exceeded"},
        {12, 2, "Parameter problem, Unknown (error?)", "Type=12 Parameter problem, code=2 Unknown (error?)"},
        {4, 7, "Source quench (flow control)", "Type=4 Source quench (flow control), code=7"},
        {42, 0, "Unknown ICMP (obsolete or malformed?)",
         "Type=42 Unknown ICMP (obsolete or malformed?), code=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        MemoryTraceFile trace;
        // The echo rows carry kQuote too; its four leading zero bytes then stand where identifier
        // and sequence belong, which this test does not look at.
        trace.Add(IpFrame(1, Icmp(c.type, c.code, kQuote)));
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.protocol, "ICMP");
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(NodeValue(*d.tree, "ICMP"), c.node);
        EXPECT_NE(NodeValue(*d.tree, "icmp.checksum").find(" [Correct]"), std::string::npos);
    }
}

TEST(DissectorIcmpTest, EchoFields) {
    MemoryTraceFile trace;
    trace.Add(IpFrame(1, Icmp(8, 0, kEchoRest)));
    const Decoded d = DecodeBoth(trace, 0);
    const ProtocolTree* icmp = FindNode(d.tree.get(), "ICMP");
    ASSERT_NE(icmp, nullptr);
    EXPECT_EQ(icmp->offset, 34u);
    EXPECT_EQ(icmp->length, 64u);
    EXPECT_EQ(NodeValue(*icmp, "icmp.type"), "8  Echo (ping) request");
    EXPECT_EQ(NodeValue(*icmp, "icmp.code"), "0");
    EXPECT_EQ(NodeValue(*icmp, "icmp.ident"), "0x24a4");
    EXPECT_EQ(NodeValue(*icmp, "icmp.seq"), "1 (0x1)");
    const ProtocolTree* data = FindNode(icmp, "icmp.data");
    ASSERT_NE(data, nullptr);
    // Echo data starts after 8 bytes of ICMP header: 34 + 8 = 42.
    EXPECT_EQ(data->offset, 42u);
    EXPECT_EQ(data->GetValue(), "(56 bytes)");
    // Nothing follows the message.
    EXPECT_EQ(FindNode(d.tree.get(), "Extra"), nullptr);
}

TEST(DissectorIcmpTest, ErrorCodeNodeAndData) {
    MemoryTraceFile trace;
    trace.Add(IpFrame(1, Icmp(3, 3, kQuote)));
    const Decoded d = DecodeBoth(trace, 0);
    EXPECT_EQ(NodeValue(*d.tree, "icmp.code"), "3  Port unreachable");
    EXPECT_EQ(FindNode(d.tree.get(), "icmp.ident"), nullptr);
    const ProtocolTree* data = FindNode(d.tree.get(), "icmp.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->offset, 38u);  // errors have no identifier: data from byte 4
    // The 4 zero bytes in front of the quote count as data: 4 + 20 + 8 = 32.
    EXPECT_EQ(data->GetValue(), "(32 bytes)");
}

TEST(DissectorIcmpTest, ChecksumVerdicts) {
    Bytes wrong = Icmp(8, 0, kEchoRest);
    // The checksum at byte 2 is lowered by one and the right value returned, so the message now
    // stores right - 1.
    const uint16_t right = BreakChecksum(wrong, 2, -1);
    char stored[8];
    std::snprintf(stored, sizeof stored, "0x%04x", right - 1);
    const std::string expected = stored + IncorrectVerdict(right);

    const Bytes whole = IpFrame(1, Icmp(8, 0, kEchoRest));
    struct Case {
        const char* what;
        TestFrame frame;
        std::string checksum;  // empty: no verdict at all
    };
    // The whole frame has 14 + 20 + 64 = 98 bytes; cut to 60 it keeps only 26 of the 64 that the
    // checksum covers. The last member of TestFrame gives the length before the cut.
    const Case cases[] = {
        {"wrong by one", {IpFrame(1, wrong)}, expected},
        // Cut at capture: the bytes needed to judge are missing, so there is no verdict.
        {"cut at capture", {Prefix(whole, 60), 0, static_cast<uint32_t>(whole.size())}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTraceFile trace;
        trace.Add(c.frame);
        const Decoded d = DecodeBoth(trace, 0);
        const std::string value = NodeValue(*d.tree, "icmp.checksum");
        if (c.checksum.empty()) {
            EXPECT_EQ(value.find('['), std::string::npos) << value;
        } else {
            EXPECT_EQ(value, c.checksum);
        }
        // The list line is the same whatever the checksum says.
        EXPECT_EQ(d.info.info, "Echo (ping) request");
    }
}

}  // namespace
