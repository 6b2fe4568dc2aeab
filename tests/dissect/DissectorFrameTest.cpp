/*
 * Checks the outermost layer: the Frame node with the capture's own data, the choice of what
 * follows it, and the closing nodes for leftover or missing bytes. Frames go into an in-memory
 * trace, some as a TestFrame that also sets time, wire length, status or the auto-negotiation
 * mark. Layers() then gives the order of the top-level nodes, which several tests compare as a
 * whole.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorFrame.h"
#include "tests/TimeZoneSupport.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

// 42-byte ARP request, 00:0c:29:00:00:01 (10.0.0.1) asks for 10.0.0.2.
Bytes ArpRequest() {
    return Concat({EthHeader(0x0806), Hex("0001 0800 06 04 0001  00 0c 29 00 00 01  0a 00 00 01"),
                   Hex("00 00 00 00 00 00  0a 00 00 02")});
}

TEST(DissectorFrameTest, FrameNodeDescribesThePacket) {
    // The zone has to be pinned before decoding and kept in a named variable, since a temporary
    // would be destroyed at once; the expected time text is local time.
    const timezonetest::PinnedTimeZone zone(timezonetest::kSydney);
    MemoryTraceFile trace;
    // 42 ARP bytes and 18 of fill make 60 captured, against 64 on the wire. Although 4 bytes are
    // missing, no Malformed node is expected, because the layers found all they needed. The time
    // is in nanoseconds, hence the factor.
    trace.Add(
        TestFrame{Concat({ArpRequest(), Bytes(18, 0)}), 1797070294ULL * 1000000000ULL, 64, PHY_ERR_CRC});
    const Decoded d = DecodeBoth(trace, 0);
    const ProtocolTree* frame = d.tree->GetFirstChild();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetAbbrev(), "Frame");
    EXPECT_EQ(frame->GetName(), "Frame Information");
    EXPECT_EQ(frame->GetType(), FT_PROTOCOL);
    EXPECT_EQ(frame->id, 0);
    EXPECT_EQ(frame->GetValue(), "No.1, 64 bytes on wire, 60 bytes captured");
    EXPECT_EQ(NodeValue(*frame, "frame.number"), "1");
    EXPECT_EQ(NodeValue(*frame, "frame.status"), "0x00000001");
    EXPECT_EQ(NodeValue(*frame, "frame.pkt_len"), "64");
    EXPECT_EQ(NodeValue(*frame, "frame.cap_len"), "60");
    EXPECT_EQ(NodeValue(*frame, "frame.time"), "2026-12-12 21:11:34.000000");  // local: Sydney, UTC+11
    // The Ethernet fill behind the ARP packet is no layer's: Extra shows it.
    EXPECT_EQ(Layers(*d.tree), (std::vector<std::string>{"Frame", "Ethernet", "ARP/RARP", "Extra"}));
    const ProtocolTree* extra = FindNode(d.tree.get(), "Extra");
    EXPECT_EQ(extra->GetValue(), "Extra Bytes=(18 bytes)");
    EXPECT_EQ(extra->offset, 42u);
    EXPECT_EQ(extra->length, 18u);
    EXPECT_EQ(NodeValue(*d.tree, "extra.bytes"), "(18 bytes)");
}

TEST(DissectorFrameTest, UnsupportedMediumShowsOnlyFrameAndExtra) {
    MemoryTraceFile trace(MEDIUM_TOKEN_RING);
    trace.Add(ArpRequest());
    const Decoded d = DecodeBoth(trace, 0);
    EXPECT_EQ(d.info.info, "[Unsupported network medium type]");
    EXPECT_EQ(d.info.protocol, "Frame");
    EXPECT_EQ(Layers(*d.tree), (std::vector<std::string>{"Frame", "Extra"}));
    const ProtocolTree* extra = FindNode(d.tree.get(), "Extra");
    // No layer after Frame claims anything, so Extra starts at 0 and covers all 42 bytes, even
    // though they would be a valid ARP request on Ethernet.
    EXPECT_EQ(extra->offset, 0u);
    EXPECT_EQ(extra->length, 42u);
}

TEST(DissectorFrameTest, AutoNegotiationFrameHasNoAddresses) {
    MemoryTraceFile trace;
    // The last member, 1, marks the frame as auto-negotiation; the bytes themselves hold no hint
    // of it.
    trace.Add(TestFrame{Bytes(30, 0x55), 0, 0, 0, 1});
    const Decoded d = DecodeBoth(trace, 0);
    EXPECT_EQ(d.info.protocol, "AutoNeg");
    EXPECT_EQ(d.info.info, "Auto Negotiation Frame");
    // Read as Ethernet, bytes 12 and 13 would give type 0x5555 and the first 12 would fill the MAC
    // columns. Zero and empty addresses show that the Ethernet layer never ran.
    EXPECT_EQ(d.info.etherType, 0);
    EXPECT_FALSE(d.info.IsIp());
    for (const Address* a : {&d.info.source, &d.info.destination, &d.info.srcMac, &d.info.dstMac}) {
        EXPECT_EQ(a->kind, Address::NONE);
        EXPECT_EQ(a->ToString(), "");
    }
    // Every byte is claimed: no Extra node.
    EXPECT_EQ(Layers(*d.tree), (std::vector<std::string>{"Frame", "AutoNeg"}));
    EXPECT_EQ(NodeValue(*d.tree, "AutoNeg"), "Data area (30 bytes)");
    EXPECT_EQ(NodeValue(*d.tree, "app.data"), "(30 bytes)");
}

// Where the bytes run out decides the mark: cut at capture, or simply missing.
TEST(DissectorFrameTest, ShortFramesAreMarked) {
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t wireLength;
        const char* protocol;
        const char* info;
        const char* mark;
    };
    // The wire length makes the difference: 20 captured bytes of 60 are a capture cut, whereas the
    // rows with 0 claim no more than they hold and are malformed. The protocol column names the
    // layer that ran out, as in the VLAN row, where 1 byte of the 4-byte tag remainder is present.
    const Case cases[] = {
        {"13-byte frame", Hex("ff ff ff ff ff ff  00 0c 29 00 00 01  08"), 0, "Ethernet", "",
         "[Malformed packet: Ethernet]"},
        {"ARP cut at capture", Concat({EthHeader(0x0806), Hex("0001 0800 06 04")}), 60, "ARP",
         "[Packet size limited during capture]", "[Packet size limited during capture: ARP truncated]"},
        {"ARP missing its addresses", Concat({EthHeader(0x0806), Hex("0001 0800 06 04 0001")}), 0, "ARP", "",
         "[Malformed packet: ARP]"},
        {"VLAN tag cut", Concat({EthHeader(0x8100), Hex("00")}), 0, "VLAN", "", "[Malformed packet: VLAN]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTraceFile trace;
        trace.Add(TestFrame{c.bytes, 0, c.wireLength});
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.protocol, c.protocol);
        EXPECT_EQ(d.info.info, c.info);
        const ProtocolTree* mark = FindNode(d.tree.get(), "Malformed");
        ASSERT_NE(mark, nullptr);
        // The mark hangs directly under the root, beside the layers and not inside the one that
        // failed.
        EXPECT_EQ(mark->GetParent(), d.tree.get());
        EXPECT_EQ(mark->GetValue(), c.mark);
        EXPECT_EQ(mark->GetType(), FT_TEXT);
        // The layers that had started stay in the tree, Extra still closes it.
        EXPECT_EQ(Layers(*d.tree).back(), "Extra");
    }
}

}  // namespace
