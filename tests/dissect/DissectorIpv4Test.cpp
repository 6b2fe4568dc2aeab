/*
 * Checks the IPv4 decoder on headers it must refuse, fragments, options, wrong checksums, cut
 * frames and the address and port columns. IpFrame builds a good frame around kUdp, a test bends
 * one part of it, and the result is read from the packet info, the tree and, for columns, the rows
 * of DissectEngine. Where the decode stops early, the start of the Extra node tells how much was
 * claimed. The IP header begins at byte 14 of the frame.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorIpv4.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

const Bytes kUdp = UdpDatagram(5353, 5354, Bytes(12, 0x61));

// The header's first bytes replaced: a broken header with everything else intact.
Bytes WithHeaderBytes(Bytes frame, size_t at, const Bytes& bytes) {
    // The position at counts from the start of the IP header, behind 14 Ethernet bytes. The copy
    // overwrites in place and never grows the frame, so the new bytes must fit inside it. The
    // header checksum is not recomputed.
    std::copy(bytes.begin(), bytes.end(), frame.begin() + 14 + at);
    return frame;
}

TEST(DissectorIpv4Test, HeaderChecksStopTheDecode) {
    struct Case {
        const char* what;
        Bytes frame;
        const char* info;
        const char* node;   // abbreviation of the node that carries the note
        const char* value;  // its value
        uint32_t extraAt;   // where the unclaimed bytes start
    };
    const Bytes good = IpFrame(17, kUdp);
    // 0x60 is version 6 and nothing of the header is claimed, so the rest starts at 14. 0x44 is
    // version 4 with 4 words of 4 bytes, hence 14 + 16 = 30. A total length of 0x000a is below the
    // 20 header bytes, which are claimed all the same: 14 + 20 = 34.
    const Case cases[] = {
        {"IPv6 under the IPv4 type", WithHeaderBytes(good, 0, {0x60}), "Unsupported IP version (6)",
         "ip.version", "6 (Unsupported)", 14},
        // The offset has already moved past the 16 header bytes.
        {"header length 16", WithHeaderBytes(good, 0, {0x44}), "Bogus IP header length 16 < 20", "ip.hdr_len",
         "16 (Bogus, must be >= 20)", 30},
        {"total below header", WithHeaderBytes(good, 2, {0x00, 0x0a}),
         "Bogus IP length 10 < header length 20", "ip.len", "10 (Bogus, 10 < header length 20)", 34},
        {"unknown protocol", IpFrame(200, Bytes(8, 0)), "IP protocol=Unknown", "ip.proto", "Unknown (0xc8)",
         34},
        {"protocol without dissector", IpFrame(47, Bytes(8, 0)), "IP protocol=GRE", "ip.proto", "GRE (0x2f)",
         34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTraceFile trace;
        trace.Add(c.frame);
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.protocol, "IP");
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(NodeValue(*d.tree, c.node), c.value);
        const ProtocolTree* extra = FindNode(d.tree.get(), "Extra");
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(extra->offset, c.extraAt);
    }
}

TEST(DissectorIpv4Test, FragmentsAreDescribedNotHandedOn) {
    struct Case {
        uint16_t fragment;
        const char* info;
    };
    // The low 13 bits count units of 8 bytes, and 0x2000 says that more fragments follow. 0x20b9
    // holds 0xb9 = 185, and 185 * 8 = 1480. 0x0172 is 370 * 8 = 2960 without the flag, so only its
    // offset marks it as a fragment.
    const Case cases[] = {
        {0x2000, "Fragmented IP Packet (proto=UDP, offset=0)"},  // first fragment: not handed on either
        {0x20b9, "Fragmented IP Packet (proto=UDP, offset=1480)"},
        {0x0172, "Fragmented IP Packet (proto=UDP, offset=2960)"},  // the last one
    };
    for (const Case& c : cases) {
        MemoryTraceFile trace;
        trace.Add(IpFrame(17, kUdp, {}, c.fragment));
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_TRUE(d.info.isFragment);
        EXPECT_EQ(FindNode(d.tree.get(), "UDP"), nullptr);
        DissectEngine engine(&trace);
        std::vector<std::string> ports;
        engine.GetSummary(0, {COLUMN_SRC_IP, COLUMN_SRC_PORT, COLUMN_DST_PORT}, ports);
        // The address comes from the IP header itself; the ports stay blank because UDP was not
        // decoded.
        EXPECT_EQ(ports, (std::vector<std::string>{"10.0.0.1", "", ""}));
    }
}

TEST(DissectorIpv4Test, HeaderFields) {
    MemoryTraceFile trace;
    trace.Add(IpFrame(17, kUdp, Hex("01 01 01 00")));  // four bytes of options
    const Decoded d = DecodeBoth(trace, 0);
    EXPECT_EQ(d.info.srcIp.ToString(), "10.0.0.1");
    EXPECT_EQ(d.info.dstIp.ToString(), "10.0.0.2");
    EXPECT_EQ(d.info.source, d.info.srcIp);
    EXPECT_EQ(d.info.ipProtocol, 17);
    const ProtocolTree* ip = FindNode(d.tree.get(), "IP");
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->GetName(), "Internet Protocol");
    EXPECT_EQ(ip->GetValue(), "Source=10.0.0.1, Destination=10.0.0.2");
    EXPECT_EQ(ip->length, 24u);
    struct Field {
        const char* abbrev;
        const char* value;
    };
    // The options make the header 20 + 4 = 24 bytes, stored as 6 words of 4. In %010 only the
    // middle of the three flag bits, don't fragment, is set.
    const Field fields[] = {
        {"ip.version", "4"},
        {"ip.hdr_len", "6 (24 bytes)"},
        {"ip.flags", "%010"},
        {"ip.flags.df", ".1.. .... = Set"},
        {"ip.flags.mf", "..0. .... = Not Set"},
        {"ip.frag_offset", "0 (0 bytes)"},
        {"ip.proto", "UDP (0x11)"},
        {"ip.options", "(4 bytes)"},
        {"ip.src", "10.0.0.1"},
        {"ip.dst", "10.0.0.2"},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(NodeValue(*ip, f.abbrev), f.value) << f.abbrev;
    }
    EXPECT_NE(NodeValue(*ip, "ip.checksum").find(" [Correct]"), std::string::npos);
    // The subtree ids of the two nodes that have children.
    EXPECT_EQ(FindNode(ip, "ip.dsfield")->id, ip->id + 1);
    // With IP at id 6 these are 7 and 8, which is why ICMP comes at 9.
    EXPECT_EQ(FindNode(ip, "ip.flags")->id, ip->id + 2);
    EXPECT_EQ(FindNode(ip, "ip.dsfield")->GetChildCount(), 3u);
}

TEST(DissectorIpv4Test, WrongChecksumShowsTheRightOne) {
    Bytes frame = IpFrame(17, kUdp);
    // The checksum is at byte 10 of the IP header: 14 + 10 = 24.
    const uint16_t right = BreakChecksum(frame, 24);
    MemoryTraceFile trace;
    trace.Add(frame);
    const Decoded d = DecodeBoth(trace, 0);
    const std::string expected = IncorrectVerdict(right);
    const std::string value = NodeValue(*d.tree, "ip.checksum");
    EXPECT_EQ(value.substr(value.size() - expected.size()), expected);
    // A bad header checksum does not stop the decode.
    EXPECT_NE(FindNode(d.tree.get(), "UDP"), nullptr);
}

TEST(DissectorIpv4Test, CutHeaders) {
    const Bytes withOptions = IpFrame(17, kUdp, Bytes(20, 1));
    struct Case {
        const char* what;
        TestFrame frame;
        const char* mark;
    };
    // 30 bytes leave 16 of the header, so the destination address is missing, and the length 74
    // tells that the capture cut it. The second header is 40 bytes long and should end at 54, but
    // the frame stops at 40 with no greater length given, so the packet itself counts as
    // malformed.
    const Case cases[] = {
        {"cut at capture in the addresses",
         {Prefix(IpFrame(17, kUdp), 30), 0, 74},
         "[Packet size limited during capture: IP truncated]"},
        {"options missing", {Prefix(withOptions, 40)}, "[Malformed packet: IP]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTraceFile trace;
        trace.Add(c.frame);
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(NodeValue(*d.tree, "Malformed"), c.mark);
        EXPECT_EQ(d.info.protocol, "IP");
    }
}

// A row of another network protocol shows no IP or port of the packet decoded before it.
TEST(DissectorIpv4Test, NoColumnKeepsThePreviousPacketsAddresses) {
    MemoryTraceFile trace;
    trace.Add(IpFrame(17, kUdp));
    trace.Add(Concat({EthHeader(0x86DD), Hex("60 00 00 00 0008 11 40"), Bytes(32, 0x20), kUdp}));
    // One engine has to decode both rows: only then could values left from packet 0 show up in
    // packet 1.
    DissectEngine engine(&trace);
    const std::vector<int> columns = {COLUMN_SOURCE, COLUMN_SRC_IP, COLUMN_DST_IP, COLUMN_SRC_PORT,
                                      COLUMN_DST_PORT};
    std::vector<std::string> row;
    ASSERT_EQ(engine.GetSummary(0, columns, row), RESULT_OK);
    EXPECT_EQ(row, (std::vector<std::string>{"10.0.0.1", "10.0.0.1", "10.0.0.2", "5353", "5354"}));
    row.clear();
    ASSERT_EQ(engine.GetSummary(1, columns, row), RESULT_OK);
    // The source column falls back to the Ethernet address. The UDP datagram in this frame sits
    // behind an IPv6 header, so its ports are not shown.
    EXPECT_EQ(row, (std::vector<std::string>{"00:0c:29:00:00:01", "", "", "", ""}));
}

}  // namespace
