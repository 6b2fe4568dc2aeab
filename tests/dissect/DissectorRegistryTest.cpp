#include <gtest/gtest.h>

#include "dissect/DissectEngine.h"
#include "dissect/Dissector.h"
#include "dissect/DissectorRegistry.h"

namespace {

// Protocol ids follow the creation order; the subtree ids of IPv4, TCP and DNS
// sit right after their protocol's id. The decode view keys its expand state on
// these numbers, so they must not shift when a protocol is added.
struct IdRow {
    const char* abbreviation;
    int id;
};
constexpr IdRow kIds[] = {
    {"Frame", 0}, {"Extra", 1}, {"AutoNeg", 2}, {"Ethernet", 3}, {"VLAN", 4},  {"ARP/RARP", 5},
    {"IP", 6},    {"ICMP", 9},  {"UDP", 10},    {"TCP", 11},     {"App", 13},  {"DNS", 14},
    {"QQ", 18},   {"HTTP", 19}, {"SSDP", 20},   {"SMTP", 21},    {"POP3", 22},
};

TEST(DissectorRegistryTest, IdsFollowTheCreationOrder) {
    DissectorRegistry& registry = DissectorRegistry::Instance();
    for (const IdRow& row : kIds) {
        const Dissector* dissector = registry.FindByName(row.abbreviation);
        ASSERT_NE(dissector, nullptr) << row.abbreviation;
        EXPECT_EQ(dissector->GetProtocolId(), row.id) << row.abbreviation;
        EXPECT_EQ(dissector->GetAbbrev(), row.abbreviation);
    }
    EXPECT_EQ(DissectEngine::GetNumberOfSubTree(), 23u);
}

TEST(DissectorRegistryTest, TablesFindByKey) {
    DissectorRegistry& registry = DissectorRegistry::Instance();
    struct Row {
        const char* table;
        uint32_t key;
        const char* abbreviation;  // null: nothing registered
    };
    const Row rows[] = {
        {"medium.type", 0, "Ethernet"},    {"medium.type", 1, nullptr},
        {"eth.proto", 0x8100, "VLAN"},     {"eth.proto", 0x0806, "ARP/RARP"},
        {"eth.proto", 0x8035, "ARP/RARP"}, {"eth.proto", 0x0800, "IP"},
        {"ip.proto", 1, "ICMP"},           {"ip.proto", 6, "TCP"},
        {"ip.proto", 17, "UDP"},           {"udp.port", 53, "DNS"},
        {"udp.port", 80, nullptr},         {"no.such.table", 0, nullptr},
    };
    for (const Row& row : rows) {
        const Dissector* found = registry.FindInTable(row.table, row.key);
        if (row.abbreviation == nullptr) {
            EXPECT_EQ(found, nullptr) << row.table << " " << row.key;
        } else {
            ASSERT_NE(found, nullptr) << row.table << " " << row.key;
            EXPECT_EQ(found->GetAbbrev(), row.abbreviation);
        }
    }
    // Generic dissectors are reached by name only.
    for (const char* name : {"Frame", "Extra", "AutoNeg", "App"}) {
        EXPECT_NE(registry.FindByName(name), nullptr) << name;
    }
}

// Byte order, each name once (SSDP sits in two tables, ARP and RARP share one
// dissector), appended to what the vector held.
TEST(DissectorRegistryTest, SupportedProtocolsAreSortedAndAppended) {
    std::vector<std::string> names = {"kept"};
    DissectEngine::GetSupportedProtocols(names);
    const std::vector<std::string> all = {"kept", "ARP",  "DNS",  "Ethernet", "HTTP", "ICMP", "IP",  "POP3",
                                          "QQ",   "RARP", "SMTP", "SSDP",     "TCP",  "UDP",  "VLAN"};
    EXPECT_EQ(names, all);
}

}  // namespace
