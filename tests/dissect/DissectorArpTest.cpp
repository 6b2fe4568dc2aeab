/*
 * Checks how ARP and RARP frames appear in the packet list line and in the protocol tree. Arp()
 * builds a 42-byte frame from an ether type, an opcode and two IPs; the tests put it in an
 * in-memory trace, decode frame 0 and compare the result with literal texts, offsets and lengths.
 * The last test assembles its frame by hand, because Arp() is fixed to 6-byte hardware and 4-byte
 * protocol addresses.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorArp.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

// sender 00:0c:29:00:00:01, target 52:54:00:00:00:02, with the given IPs.
Bytes Arp(uint16_t etherType, uint16_t opcode, const char* senderIp, const char* targetIp) {
    // The ARP part is 8 fixed bytes plus 6 + 4 + 6 + 4 address bytes, 28 in all, behind the
    // 14-byte Ethernet header. The opcode's high byte is a constant 0, so a value above 255 would
    // lose its upper bits here.
    return Concat({EthHeader(etherType),
                   Hex("0001 0800 06 04"),
                   {0, static_cast<uint8_t>(opcode)},
                   Hex("00 0c 29 00 00 01"),
                   Hex(senderIp),
                   Hex("52 54 00 00 00 02"),
                   Hex(targetIp)});
}

TEST(DissectorArpTest, SummaryLineByOperation) {
    struct Case {
        uint16_t etherType;
        uint16_t opcode;
        const char* senderIp;
        const char* targetIp;
        const char* protocol;
        const char* info;
        const char* node;
    };
    // The protocol column follows the ether type while the text follows the opcode: opcode 8 under
    // 0x0806 stays "ARP" but asks for an IP by MAC. The gratuitous wording comes from equal sender
    // and target IPs, not from an opcode of its own.
    const Case cases[] = {
        {0x0806, 1, "0a000001", "0a000002", "ARP", "Who has 10.0.0.2?  Tell 10.0.0.1",
         "Operation Code=Request"},
        {0x0806, 1, "0a000001", "0a000001", "ARP", "Gratuitous ARP for 10.0.0.1 (Request)",
         "Operation Code=Request"},
        {0x0806, 2, "0a000001", "0a000002", "ARP", "10.0.0.1 is at 00:0c:29:00:00:01",
         "Operation Code=Reply"},
        {0x0806, 2, "0a000002", "0a000002", "ARP", "Gratuitous ARP for 10.0.0.2 (Reply)",
         "Operation Code=Reply"},
        {0x8035, 3, "00000000", "00000000", "RARP", "Who is 52:54:00:00:00:02?  Tell 00:0c:29:00:00:01",
         "Operation Code=Reverse Request"},
        {0x8035, 4, "0a000001", "0a000002", "RARP", "52:54:00:00:00:02 is at 10.0.0.2",
         "Operation Code=Reverse Reply"},
        {0x0806, 8, "0a000001", "0a000002", "ARP", "Who is 52:54:00:00:00:02?  Tell 00:0c:29:00:00:01",
         "Operation Code=Inverse Request"},
        {0x0806, 9, "0a000001", "0a000002", "ARP", "00:0c:29:00:00:01 is at 10.0.0.1",
         "Operation Code=Inverse Reply"},
        // Gratuitous only for requests and replies.
        {0x0806, 8, "0a000001", "0a000001", "ARP", "Who is 52:54:00:00:00:02?  Tell 00:0c:29:00:00:01",
         "Operation Code=Inverse Request"},
        {0x0806, 5, "0a000001", "0a000002", "ARP", "Unknown ARP opcode 0x0005", "Operation Code=Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        MemoryTraceFile trace;
        trace.Add(Arp(c.etherType, c.opcode, c.senderIp, c.targetIp));
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.protocol, c.protocol);
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(NodeValue(*d.tree, "ARP/RARP"), c.node);
        // ARP writes no addresses: the columns keep Ethernet's.
        EXPECT_EQ(d.info.source.ToString(), "00:0c:29:00:00:01");
    }
}

TEST(DissectorArpTest, FieldNodes) {
    MemoryTraceFile trace;
    trace.Add(Arp(0x0806, 1, "0a000001", "0a000002"));
    const Decoded d = DecodeBoth(trace, 0);
    const ProtocolTree* arp = FindNode(d.tree.get(), "ARP/RARP");
    ASSERT_NE(arp, nullptr);
    EXPECT_EQ(arp->GetName(), "Address Resolution Protocol");
    EXPECT_EQ(arp->offset, 14u);
    EXPECT_EQ(arp->length, 28u);
    struct Field {
        const char* abbrev;
        uint32_t offset;
        const char* value;
    };
    // Offsets count from the start of the frame, not of the ARP packet: the opcode lies 6 bytes
    // into the packet, so 14 + 6 = 20, and the target IP 24 bytes into it, so 14 + 24 = 38.
    const Field fields[] = {
        {"arp.hw.type", 14, "Ethernet (0x0001)"},
        {"arp.proto.type", 16, "IP (0x0800)"},
        {"arp.hw.size", 18, "6"},
        {"arp.proto.size", 19, "4"},
        {"arp.opcode", 20, "Request (0x0001)"},
        {"arp.src.hw_mac", 22, "00:0c:29:00:00:01"},
        {"arp.src.proto_ipv4", 28, "10.0.0.1"},
        {"arp.dst.hw_mac", 32, "52:54:00:00:00:02"},
        {"arp.dst.proto_ipv4", 38, "10.0.0.2"},
    };
    for (const Field& f : fields) {
        const ProtocolTree* node = FindNode(arp, f.abbrev);
        // A missing field ends the whole test here, because the next lines dereference node; the
        // streamed abbreviation tells which row it was.
        ASSERT_NE(node, nullptr) << f.abbrev;
        EXPECT_EQ(node->offset, f.offset) << f.abbrev;
        EXPECT_EQ(node->GetValue(), f.value) << f.abbrev;
    }
}

TEST(DissectorArpTest, OtherAddressFormatsAreSkipped) {
    // ARP for IPv6: 16-byte protocol addresses; the packet is 8 + 2 * (6 + 16) bytes.
    Bytes frame = Concat({EthHeader(0x0806), Hex("0001 86dd 06 10 0001"), Bytes(44, 0x11), Bytes(6, 0)});
    MemoryTraceFile trace;
    trace.Add(frame);
    const Decoded d = DecodeBoth(trace, 0);
    EXPECT_EQ(d.info.info, "Unsupported format ARP");
    EXPECT_EQ(NodeValue(*d.tree, "ARP/RARP"), "Unsupported format ARP");
    const ProtocolTree* extra = FindNode(d.tree.get(), "Extra");
    ASSERT_NE(extra, nullptr);
    // The size fields 6 and 0x10 still give the packet's end, 8 + 44 = 52 bytes, so an unsupported
    // format claims its addresses too and just the 6 appended bytes are left over.
    EXPECT_EQ(extra->offset, 14u + 52u);
    EXPECT_EQ(extra->length, 6u);
}

}  // namespace
