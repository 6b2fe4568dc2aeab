/*
 * Checks that a VLAN tag is split into its fields and that decoding goes on with the type inside
 * the tag. One test ends at a type without a dissector, the other carries an ARP reply behind one
 * or two tags.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorVlan.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

// An ARP reply inside the tag(s).
const Bytes kArpReply =
    Hex("0001 0800 06 04 0002  52 54 00 00 00 02  0a 00 00 02  00 0c 29 00 00 01  0a 00 00 01");

TEST(DissectorVlanTest, TagWithoutInnerDissector) {
    MemoryTraceFile trace;
    // 0xa00a is 1010 0000 0000 1010 in binary: the top three bits give priority 5, the next bit
    // CFI 0, and the low twelve bits ID 10. The type 0x1234 follows.
    trace.Add(Concat({EthHeader(0x8100), Hex("a00a 1234"), Bytes(42, 0)}));
    const Decoded d = DecodeBoth(trace, 0);
    EXPECT_EQ(d.info.protocol, "VLAN");
    EXPECT_EQ(d.info.info, "PRI: 5  CFI: 0  ID: 10");
    // The inner type replaces the outer one.
    EXPECT_EQ(d.info.etherType, 0x1234);
    const ProtocolTree* vlan = FindNode(d.tree.get(), "VLAN");
    ASSERT_NE(vlan, nullptr);
    EXPECT_EQ(vlan->GetValue(), "Priority=5, CFI=0, ID= 10");
    EXPECT_EQ(vlan->offset, 14u);
    EXPECT_EQ(vlan->length, 4u);
    EXPECT_EQ(FieldNumber(NodeValue(*vlan, "vlan.priority")), "5");
    EXPECT_EQ(FieldNumber(NodeValue(*vlan, "vlan.cfi")), "0");
    EXPECT_EQ(FieldNumber(NodeValue(*vlan, "vlan.id")), "10");
    EXPECT_EQ(NodeValue(*vlan, "vlan.type"), "Unknown (0x1234)");
}

TEST(DissectorVlanTest, InnerTypeIsHandedOn) {
    struct Case {
        const char* what;
        Bytes frame;
        std::vector<std::string> layers;
        const char* vlanIds;
    };
    // 0x0064 is ID 100, and 0x20c8 is priority 1 with ID 200. In the second frame the outer tag's
    // inner type is 0x8100 again, so the VLAN layer runs twice.
    const Case cases[] = {
        {"one tag",
         Concat({EthHeader(0x8100), Hex("0064 0806"), kArpReply}),
         {"Frame", "Ethernet", "VLAN", "ARP/RARP"},
         "100"},
        {"two tags",
         Concat({EthHeader(0x8100), Hex("20c8 8100 0064 0806"), kArpReply}),
         {"Frame", "Ethernet", "VLAN", "VLAN", "ARP/RARP"},
         "200,100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTraceFile trace;
        trace.Add(c.frame);
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.protocol, "ARP");
        EXPECT_EQ(d.info.info, "10.0.0.2 is at 52:54:00:00:00:02");
        // After one tag or two, the packet info keeps the innermost type.
        EXPECT_EQ(d.info.etherType, 0x0806);
        EXPECT_EQ(Layers(*d.tree), c.layers);
        // The IDs are listed from the outer tag to the inner one.
        EXPECT_EQ(FieldNumbers(*d.tree, "vlan.id"), c.vlanIds);
    }
}

}  // namespace
