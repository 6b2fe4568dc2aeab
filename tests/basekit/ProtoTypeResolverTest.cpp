/*
 * Checks that EtherType and IP protocol numbers are turned into names, through the shared resolver
 * instance and through the value tables that header fields use. Sample numbers pin the lookups and
 * their null result for unknown numbers; a walk over the rows of both tables then holds the two
 * ways together.
 */
#include <gtest/gtest.h>

#include "basekit/ProtoTypeResolver.h"
#include "basekit/ProtocolTree.h"

namespace {

TEST(ProtoTypeResolver, EtherTypeNames) {
    const ProtoTypeResolver& r = ProtoTypeResolver::Instance();
    const std::pair<uint16_t, const char*> names[] = {
        {0x0800, "IP"},
        {0x0806, "ARP"},
        {0x8035, "RARP"},
        {0x8100, "802.1Q Virtual LAN"},
        {0x86DD, "IPv6"},
        {0x88CC, "802.1 Link Layer Discovery Protocol (LLDP)"},
        {0x8133, "Juniper Netscreen Redundant Protocol"},
    };
    for (const auto& [type, name] : names) {
        ASSERT_NE(r.GetEthTypeName(type), nullptr) << type;
        EXPECT_STREQ(r.GetEthTypeName(type), name);
    }
    // A number without a row gives null and not a placeholder text, so a caller has to test the
    // result before printing it.
    for (uint16_t none : {0x0000, 0x1234, 0x05DC, 0xFFFF}) {
        EXPECT_EQ(r.GetEthTypeName(none), nullptr) << none;
    }
}

TEST(ProtoTypeResolver, IpProtocolNames) {
    const ProtoTypeResolver& r = ProtoTypeResolver::Instance();
    const std::pair<uint16_t, const char*> names[] = {
        {0, "IPv6 hop-by-hop option"},
        {1, "ICMP"},
        {6, "TCP"},
        {17, "UDP"},
        {33, "Sequential Exchange"},  // two rows: the first wins
        {137, "MPLS in IP"},
        {224, "Novell NCS Heartbeat"},
    };
    for (const auto& [protocol, name] : names) {
        ASSERT_NE(r.GetIpProtoName(protocol), nullptr) << protocol;
        EXPECT_STREQ(r.GetIpProtoName(protocol), name);
    }
    // 256 and 65535 do not fit a one-byte protocol number: cut to eight bits, 256 would become 0
    // and wrongly give the hop-by-hop name.
    for (uint16_t none : {55, 63, 255, 256, 65535}) {
        EXPECT_EQ(r.GetIpProtoName(none), nullptr) << none;
    }
}

// The value tables for header fields and the O(1) lookups give the same names.
TEST(ProtoTypeResolver, TablesAgreeWithLookups) {
    const ProtoTypeResolver& r = ProtoTypeResolver::Instance();
    unsigned rows = 0;
    // The null text ends the table, not a zero value, since 0 is itself a protocol number with a
    // name.
    for (const ValueString* row = ProtoTypeResolver::EthTypeNames(); row->text != nullptr; ++row, ++rows) {
        EXPECT_STREQ(r.GetEthTypeName(static_cast<uint16_t>(row->value)),
                     ProtocolTree::ValueToString(ProtoTypeResolver::EthTypeNames(), row->value, nullptr));
    }
    // The count keeps the loop honest: with an empty or shortened table it would compare too
    // little and still pass.
    EXPECT_EQ(rows, 66u);
    rows = 0;
    for (const ValueString* row = ProtoTypeResolver::IpProtoNames(); row->text != nullptr; ++row, ++rows) {
        EXPECT_STREQ(r.GetIpProtoName(static_cast<uint16_t>(row->value)),
                     ProtocolTree::ValueToString(ProtoTypeResolver::IpProtoNames(), row->value, nullptr));
    }
    EXPECT_EQ(rows, 136u);
}

}  // namespace
