#include <gtest/gtest.h>

#include "dissect/DissectEngine.h"
#include "dissect/Dissector.h"
#include "dissect/DissectorRegistry.h"
#include "tests/dissect/TraceFileTestSupport.h"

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

// Every table the dissectors register in is taken by a parent, and no two claim a key.
TEST(DissectorRegistryTest, EveryTableHasAParent) {
    EXPECT_EQ(DissectorRegistry::Instance().GetTablesWithoutParent(), std::vector<std::string>());
}

// A parent that hands off through "test.next", and children that register in tables.
class TestDissector : public Dissector {
public:
    TestDissector(DissectorRegistry& registry, const char* abbreviation, const char* takes)
        : Dissector(registry, abbreviation, abbreviation), m_takes(takes) {}
    void Dissect(DissectFrame&, PacketInfo&, ProtocolTree*) override {}
    void Link() override {
        if (m_takes != nullptr) {
            m_table = m_registry->GetTable(m_takes);
        }
    }
    void Claim(const char* table, uint32_t key) {
        const TableEntry entries[] = {{table, key, nullptr}};
        RegisterIn(entries);
    }

    const char* m_takes;
    const HandOffTable* m_table = nullptr;
};

// A table nobody takes (a parent reading a misspelt name) and two dissectors on one
// key used to go unnoticed: the keys were silently unreachable or overwritten.
TEST(DissectorRegistryTest, OrphanTablesAndDuplicateKeysAreLogged) {
    const std::unique_ptr<DissectorRegistry> registry = DissectorRegistry::CreateEmpty();
    auto parent = std::make_unique<TestDissector>(*registry, "Parent", "test.next");
    auto first = std::make_unique<TestDissector>(*registry, "First", nullptr);
    auto second = std::make_unique<TestDissector>(*registry, "Second", nullptr);
    const TestDissector* parentSeen = parent.get();
    const Dissector* secondSeen = second.get();
    first->Claim("test.next", 7);
    first->Claim("test.nxet", 8);
    tracetest::LogCapture log;
    second->Claim("test.next", 7);
    registry->Register(std::move(parent));
    registry->Register(std::move(first));
    registry->Register(std::move(second));
    registry->LinkAll();

    EXPECT_EQ(registry->GetTablesWithoutParent(), std::vector<std::string>{"test.nxet"});
    EXPECT_EQ(parentSeen->m_table->Find(7), secondSeen);  // the later one holds the key
    EXPECT_NE(
        log.Text().find("Dissector registry: key 7 of table \"test.next\" held by First is taken by Second"),
        std::string::npos)
        << log.Text();
    EXPECT_NE(
        log.Text().find("Dissector registry: no dissector hands off through table \"test.nxet\" (1 keys)"),
        std::string::npos)
        << log.Text();
}

TEST(DissectorRegistryTest, KeysAcrossTheFlatRange) {
    const std::unique_ptr<DissectorRegistry> registry = DissectorRegistry::CreateEmpty();
    auto owned = std::make_unique<TestDissector>(*registry, "Child", nullptr);
    TestDissector* child = owned.get();
    registry->Register(std::move(owned));
    for (const uint32_t key : {0u, 1900u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
        child->Claim("test.port", key);
    }
    struct Row {
        uint32_t key;
        bool found;
    };
    constexpr Row kRows[] = {
        {0, true},        {1, false},          {1899, false},      {1900, true},
        {1901, false},    {0xFFFE, false},     {0xFFFF, true},     {0x10000, true},
        {0x10001, false}, {0xFFFFFFFE, false}, {0xFFFFFFFF, true},
    };
    for (const Row& row : kRows) {
        EXPECT_EQ(registry->FindInTable("test.port", row.key), row.found ? child : nullptr) << row.key;
    }
    EXPECT_EQ(registry->FindInTable("test.none", 0), nullptr);
}

}  // namespace
