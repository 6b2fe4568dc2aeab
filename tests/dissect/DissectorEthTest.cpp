/*
 * Checks what the Ethernet layer shows by itself, when no further dissector takes over the
 * payload. The frames are a header from EthHeader() plus zero bytes; the tests compare the type's
 * name in the summary and tree, and the MAC addresses in the columns and header nodes.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorEth.h"
#include "tests/dissect/DissectTestSupport.h"

using namespace dissecttest;

namespace {

TEST(DissectorEthTest, TypesWithoutADissectorAreNamed) {
    struct Case {
        uint16_t type;
        const char* info;
        const char* typeNode;
    };
    const Case cases[] = {
        {0x88CC, "Eth protocol=802.1 Link Layer Discovery Protocol (LLDP)",
         "802.1 Link Layer Discovery Protocol (LLDP) (0x88cc)"},
        {0x86DD, "Eth protocol=IPv6", "IPv6 (0x86dd)"},
        {0x1234, "Eth protocol=Unknown", "Unknown (0x1234)"},
        // An 802.3 length is looked up like a type.
        {0x0026, "Eth protocol=Unknown", "Unknown (0x0026)"},
    };
    for (const Case& c : cases) {
        MemoryTraceFile trace;
        // 46 zero bytes bring the frame to 60, the Ethernet minimum without the checksum, so it
        // isn't short even though nothing decodes the payload.
        trace.Add(Concat({EthHeader(c.type), Bytes(46, 0)}));
        const Decoded d = DecodeBoth(trace, 0);
        EXPECT_EQ(d.info.info, c.info);
        EXPECT_EQ(d.info.protocol, "Ethernet");
        EXPECT_EQ(d.info.etherType, c.type);
        EXPECT_EQ(NodeValue(*d.tree, "eth.type"), c.typeNode);
    }
}

TEST(DissectorEthTest, HeaderFillsTheMacColumns) {
    MemoryTraceFile trace;
    trace.Add(Concat({EthHeader(0x88CC), Bytes(46, 0)}));
    const Decoded d = DecodeBoth(trace, 0);
    EXPECT_EQ(d.info.srcMac.ToString(), "00:0c:29:00:00:01");
    EXPECT_EQ(d.info.dstMac.ToString(), "52:54:00:00:00:02");
    // With no IP layer to replace them, the general address columns hold the same values as the
    // MAC ones.
    EXPECT_EQ(d.info.source, d.info.srcMac);
    EXPECT_EQ(d.info.destination, d.info.dstMac);
    const ProtocolTree* eth = FindNode(d.tree.get(), "Ethernet");
    ASSERT_NE(eth, nullptr);
    EXPECT_EQ(eth->GetName(), "Ethernet Header");
    EXPECT_EQ(eth->GetValue(), "Destination=52:54:00:00:00:02, Source=00:0c:29:00:00:01");
    EXPECT_EQ(eth->offset, 0u);
    EXPECT_EQ(eth->length, 14u);
    EXPECT_EQ(NodeValue(*eth, "eth.dst"), "52:54:00:00:00:02");
    EXPECT_EQ(NodeValue(*eth, "eth.src"), "00:0c:29:00:00:01");
    // The type comes after two 6-byte addresses, destination first.
    EXPECT_EQ(FindNode(eth, "eth.type")->offset, 12u);
}

}  // namespace
