/*
 * Checks the TCP layer on frames built in memory: the summary line, the choice of application
 * port, the header fields, and the handling of bad lengths, checksums and cut frames. Each case
 * puts a single frame into a fresh trace, decodes packet 0, and then looks at both the packet info
 * and the tree. Offsets in the expectations count from the start of the frame, where 14 bytes of
 * Ethernet and 20 of IP come before the segment.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorTcp.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

// One bit per flag, from the lowest upwards. The summary lists set flags in this same order,
// whatever order a case combines them in.
constexpr uint8_t kFin = 0x01, kSyn = 0x02, kRst = 0x04, kPsh = 0x08, kAck = 0x10, kUrg = 0x20, kEcn = 0x40,
                  kCwr = 0x80;

TEST(DissectorTcpTest, SummaryLine) {
    struct Case {
        uint8_t flags;
        const char* info;
    };
    // Ack and Win are shown only when the ACK bit is set, though each segment is built with the
    // acknowledgment number 2000. With no flag set, the brackets and the comma before them
    // disappear too.
    const Case cases[] = {
        {kSyn, "5000>6000, [SYN] Seq=1000"},
        {kSyn | kAck, "5000>6000, [SYN, ACK] Seq=1000 Ack=2000 Win=64240"},
        {kPsh | kAck, "5000>6000, [PSH, ACK] Seq=1000 Ack=2000 Win=64240"},
        {kFin | kRst, "5000>6000, [FIN, RST] Seq=1000"},
        {kUrg | kEcn | kCwr, "5000>6000, [URG, ECN, CWR] Seq=1000"},
        {0, "5000>6000 Seq=1000"},
        {0xFF, "5000>6000, [FIN, SYN, RST, PSH, ACK, URG, ECN, CWR] Seq=1000 Ack=2000 Win=64240"},
    };
    for (const Case& c : cases) {
        MemoryTraceFile trace;
        trace.Add(IpFrame(6, TcpSegment(5000, 6000, c.flags, 1000, 2000, Bytes(10, 0x41))));
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.protocol, "TCP");
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(d.info.srcPort, 5000u);
        EXPECT_EQ(d.info.dstPort, 6000u);
        // No application on either port: App shows the payload.
        EXPECT_EQ(d.info.serverPort, 5000u);
        EXPECT_EQ(d.info.payloadLength, 10u);
        EXPECT_EQ(NodeValue(*d.tree, "App"), "Data area (10 bytes)");
        // 14 bytes of Ethernet, 20 of IP and 20 of TCP without options put the payload at 54.
        EXPECT_EQ(FindNode(d.tree.get(), "App")->offset, 54u);
    }
}

TEST(DissectorTcpTest, ApplicationByDestinationThenSource) {
    struct Case {
        uint16_t src;
        uint16_t dst;
        uint32_t serverPort;
    };
    // The last two cases have a known application on both ports and settle the order: 25>80 gives
    // 80 and 80>25 gives 25. The destination wins, not the lower number.
    const Case cases[] = {{1025, 80, 80}, {80, 1025, 80}, {25, 80, 80}, {80, 25, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + ">" + std::to_string(c.dst));
        MemoryTraceFile trace;
        trace.Add(IpFrame(6, TcpSegment(c.src, c.dst, kSyn, 1, 0, {})));
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.serverPort, c.serverPort);
        // The segment carries no payload, so there is no App node even though the port is known.
        EXPECT_EQ(FindNode(d.tree.get(), "App"), nullptr);
    }
}

TEST(DissectorTcpTest, HeaderFields) {
    MemoryTraceFile trace;
    // 12 bytes of options make the header 20 + 12 = 32 bytes, which the data offset field stores
    // as 8 words of 4 bytes.
    trace.Add(IpFrame(6, TcpSegment(5000, 6000, kPsh | kAck, 1000, 2000, Bytes(4, 0x41), Bytes(12, 1))));
    const Decoded d = DecodeBoth(trace, 0);
    const ProtocolTree* tcp = FindNode(d.tree.get(), "TCP");
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->GetName(), "Transmission Control Protocol");
    EXPECT_EQ(tcp->GetValue(), "Src Port=5000, Dst Port=6000");
    EXPECT_EQ(tcp->offset, 34u);
    EXPECT_EQ(tcp->length, 32u);
    struct Field {
        const char* abbrev;
        const char* value;
    };
    // tcp.nxtseq holds the acknowledgment number, 2000, and not the sequence number plus the
    // payload, which would be 1004. The flag values draw all eight bits with only their own filled
    // in: ACK is 0x10, hence "...1 ....".
    const Field fields[] = {
        {"tcp.srcport", "5000"},
        {"tcp.dstport", "6000"},
        {"tcp.seq", "1000"},
        {"tcp.nxtseq", "2000"},
        {"tcp.hdr_len", "8 (32 bytes)"},
        {"tcp.flags.ack", "...1 .... = Set"},
        {"tcp.flags.syn", ".... ..0. = Not Set"},
        {"tcp.window_size", "64240"},
        {"tcp.options", "(12 bytes)"},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(NodeValue(*tcp, f.abbrev), f.value) << f.abbrev;
    }
    EXPECT_NE(NodeValue(*tcp, "tcp.checksum").find(" [Correct]"), std::string::npos);
    const ProtocolTree* flags = FindNode(tcp, "tcp.flags");
    // The flags field must keep the first id after the protocol's own, so a field registered ahead
    // of it breaks this check.
    EXPECT_EQ(flags->id, tcp->id + 1);
    EXPECT_EQ(flags->GetChildCount(), 8u);
}

TEST(DissectorTcpTest, BogusHeaderLengths) {
    Bytes short12 = TcpSegment(5000, 6000, kAck, 1, 2, Bytes(20, 0x41));
    // The upper four bits of byte 12 give the header length in 4-byte words: 0x30 is 3 * 4 = 12,
    // and 0xF0 below is 15 * 4 = 60.
    short12[12] = 0x30;  // 12 bytes
    Bytes beyond = TcpSegment(5000, 6000, kAck, 1, 2, {});
    beyond[12] = 0xF0;  // 60 bytes in a 20-byte segment
    struct Case {
        const char* what;
        Bytes segment;
        const char* info;
        const char* node;
    };
    const Case cases[] = {
        {"below 20", short12, ", bogus header length (12, must be >= 20)",
         "12 bytes, (bogus, must be >= 20)"},
        // Used to leave a negative payload length behind.
        {"beyond the segment", beyond, ", bogus header length (60, segment of 20 bytes)",
         "60 bytes, (bogus, segment of 20 bytes)"},
    };
    // In the second case the frame is 14 + 20 + 20 + 40 = 94 bytes long, so a 60-byte header
    // starting at 34 would just fit into it. Only a check against the segment's own 20 bytes finds
    // the length bogus.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTraceFile trace;
        // Fill behind the segment, as on a short Ethernet frame.
        trace.Add(Concat({IpFrame(6, c.segment), Bytes(40, 0)}));
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(NodeValue(*d.tree, "tcp.hdr_len"), c.node);
        // With no usable header length, the whole segment counts as payload, header included: 40
        // bytes in the first case and 20 in the second. The fill is not counted.
        EXPECT_EQ(d.info.payloadLength, c.segment.size());
        EXPECT_EQ(FindNode(d.tree.get(), "App"), nullptr);
        EXPECT_EQ(FindNode(d.tree.get(), "Malformed"), nullptr);
    }
}

TEST(DissectorTcpTest, ChecksumVerdicts) {
    const Bytes segment = TcpSegment(5000, 6000, kAck, 1, 2, Bytes(100, 0x41));
    Bytes wrong = segment;
    // BreakChecksum changes the checksum at offset 16 of the segment and returns the correct one,
    // which the verdict text needs.
    const std::string incorrect = IncorrectVerdict(BreakChecksum(wrong, 16));
    const Bytes whole = IpFrame(6, segment);
    struct Case {
        const char* what;
        TestFrame frame;
        std::string verdict;  // empty: none
    };
    const Case cases[] = {
        {"right", {whole}, " [Correct]"},
        {"wrong by one", {IpFrame(6, wrong)}, incorrect},
        // Cut at capture inside the payload: not judged (it used to read "Incorrect").
        {"cut at capture", {Prefix(whole, 80), 0, static_cast<uint32_t>(whole.size())}, ""},
        // 60-byte frame: the checksum covers the 40-byte datagram, not the fill.
        {"with Ethernet fill",
         {Concat({IpFrame(6, TcpSegment(1, 2, kAck, 1, 2, {})), Bytes(6, 0xee)})},
         " [Correct]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTraceFile trace;
        trace.Add(c.frame);
        const Decoded d = DecodeBoth(trace, 0);
        const std::string value = NodeValue(*d.tree, "tcp.checksum");
        // A missing verdict is recognised by the absence of any bracket, since the checksum value
        // itself is still shown.
        if (c.verdict.empty()) {
            EXPECT_EQ(value.find('['), std::string::npos) << value;
        } else {
            // Without this check a value shorter than the verdict would make the unsigned
            // subtraction below wrap around, and substr would throw.
            ASSERT_GE(value.size(), c.verdict.size());
            EXPECT_EQ(value.substr(value.size() - c.verdict.size()), c.verdict);
        }
    }
}

TEST(DissectorTcpTest, FillAndCutFrames) {
    // A 60-byte frame holding a 40-byte datagram: Extra shows the 6 fill bytes.
    MemoryTraceFile filled;
    filled.Add(Concat({IpFrame(6, TcpSegment(5000, 6000, kAck, 1, 2, {})), Bytes(6, 0)}));
    const Decoded fill = DecodeBoth(filled, 0);
    EXPECT_EQ(NodeValue(*fill.tree, "Extra"), "Extra Bytes=(6 bytes)");
    EXPECT_EQ(FindNode(fill.tree.get(), "Extra")->offset, 54u);

    // Cut at capture inside the TCP header.
    const Bytes whole = IpFrame(6, TcpSegment(5000, 6000, kAck, 1, 2, Bytes(100, 0)));
    MemoryTraceFile cut;
    // 44 bytes leave only 10 of the 20 header bytes after Ethernet and IP. The third member gives
    // the full length on the wire, which marks the frame as cut rather than malformed by its
    // sender.
    cut.Add(TestFrame{Prefix(whole, 44), 0, static_cast<uint32_t>(whole.size())});
    const Decoded d = DecodeBoth(cut, 0);
    EXPECT_EQ(d.info.protocol, "TCP");
    EXPECT_EQ(d.info.info, "[Packet size limited during capture]");
    EXPECT_EQ(NodeValue(*d.tree, "Malformed"), "[Packet size limited during capture: TCP truncated]");
    // The truncated header gets no TCP node of its own, although the protocol column still says
    // TCP.
    EXPECT_EQ(Layers(*d.tree), (std::vector<std::string>{"Frame", "Ethernet", "IP", "Malformed", "Extra"}));
}

}  // namespace
