/*
 * Checks the engine's registry of modules, counters and events, both directly and through the
 * RegisterMgrLocal that reads it. The fixture fills the registry from two tables; the tests then
 * turn numeric ids into persistent ones (module key plus number) and back, refuse duplicates,
 * build full names and set event parameters from text. An id holds the module above the lower 16
 * bits, so event 1 of module 503 is 503 * 65536 + 1 = 32964609.
 */
#include "probecore/engine/EngineRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../config/ConfigTestSupport.h"
#include "probecore/engine/RegisterMgrLocal.h"

namespace {

constexpr ModuleDef kModules[] = {
    {kModulePhyGeneral, L"phy.general", L"General"},
    {kModulePhyArp, L"phy.arp", L"ARP", false},
    {kModuleNetGeneral, L"net.general", L"General"},
    {kAppDns, L"app.DNS", L"DNS", false},
};
// The kind is what GetStatisticType reports later: the COUNTER_COUNT rows read back as 1, the
// COUNTER_VALUE row as 0.
constexpr CounterDef kCounters[] = {
    {kModulePhyGeneral, 1, L"Total Packets", COUNTER_COUNT},
    {kModulePhyGeneral, 4, L"Current Utilization", COUNTER_VALUE},
    {kModulePhyArp, 2, L"Request Packets", COUNTER_COUNT},
    {kModuleNetGeneral, 0, L"Total IP Bytes", COUNTER_COUNT},
    {kAppDns, 3, L"Queries", COUNTER_COUNT},
    {77, 0, L"Orphan", COUNTER_COUNT},  // its module is never registered
};

class EngineRegistryTest : public ::testing::Test {
protected:
    EngineRegistryTest() {
        m_registry.RegisterModules(kModules);
        m_registry.RegisterStatistics(kCounters);
    }

    EngineRegistry m_registry;
    // Built before the constructor body above fills the registry, so the manager has to look
    // things up at the call, not copy them when it is made. It borrows m_registry and must stay
    // declared after it.
    RegisterMgrLocal m_manager{&m_registry};
};

TEST_F(EngineRegistryTest, PersistentIdsRoundTrip) {
    for (const CounterDef& c : kCounters) {
        const StatisticId id = MakeStatisticId(c.module, c.counter);
        PersistentID pid;
        // A persistent id names its module by key. Module 77 has none, so the conversion fails
        // although the counter itself was accepted.
        if (c.module == 77) {
            EXPECT_FALSE(m_manager.ConvertToPersistentID(id, pid));
            continue;
        }
        ASSERT_TRUE(m_manager.ConvertToPersistentID(id, pid)) << id;
        EXPECT_EQ(pid.id, c.counter);
        uint32_t back = 0;
        ASSERT_TRUE(m_manager.ConvertToTrueID(pid, back)) << id;
        EXPECT_EQ(back, id);
        // 99 is neither kind of the table, so a call that returned true without writing the type
        // would show.
        uint32_t type = 99;
        ASSERT_TRUE(m_manager.GetStatisticType(pid, type));
        EXPECT_EQ(type, c.kind);
    }
    PersistentID pid;
    ASSERT_TRUE(m_manager.ConvertToPersistentID(MakeStatisticId(kAppDns, 3), pid));
    EXPECT_EQ(pid.mod, L"app.DNS");

    // A known module but a counter nobody registered: the id converts to a
    // PersistentID (events share the form) but not back.
    ASSERT_TRUE(m_manager.ConvertToPersistentID(MakeStatisticId(kModulePhyGeneral, 9), pid));
    // A value no lookup here yields: the failed conversions below must leave it alone.
    uint32_t id = 12345;
    EXPECT_FALSE(m_manager.ConvertToTrueID(pid, id));
    EXPECT_EQ(id, 12345u);
    uint32_t type = 7;
    EXPECT_FALSE(m_manager.GetStatisticType({L"phy.unknown", 1}, type));
    // 0x10001 does not fit the 16 bits of a counter. Cut to them it would be 1, a registered
    // counter, so the number must be checked before an id is made of it.
    EXPECT_FALSE(m_manager.ConvertToTrueID({L"phy.general", 0x10001}, id));
    EXPECT_EQ(type, 7u);
}

TEST_F(EngineRegistryTest, DuplicatesAreRefusedAndLogged) {
    configtest::LogCapture log;
    // The key is what must be unique here, so the unused id 42 does not help. Titles may repeat,
    // as the two modules called General show.
    EXPECT_FALSE(m_registry.RegisterModule(42, L"phy.general", L"Again"));
    EXPECT_NE(log.Text().find("Register module failed (ModuleID=42)."), std::string::npos) << log.Text();
    // Another key under a known id: accepted, but the id keeps finding the first.
    EXPECT_TRUE(m_registry.RegisterModule(kModulePhyGeneral, L"phy.other", L"Other"));
    EXPECT_EQ(m_registry.GetModuleTitle(MakeStatisticId(kModulePhyGeneral, 1)), L"General");

    EXPECT_FALSE(m_registry.RegisterStatistic(kModuleNetGeneral, 0, L"Again", COUNTER_VALUE));
    EXPECT_NE(log.Text().find("Register statistic failed (moduleID=500, counterID=0)."), std::string::npos);
    EXPECT_EQ(m_registry.GetStatisticName(MakeStatisticId(kModuleNetGeneral, 0)), L"Total IP Bytes");
    EXPECT_EQ(m_registry.GetStatisticType(MakeStatisticId(kModuleNetGeneral, 0)), uint32_t(COUNTER_COUNT));

    // Events need no registered module: 503 is not in kModules. The second registration hands back
    // the first object unchanged, so a pointer held by an earlier caller stays the one in use.
    EventInfo* first = m_registry.RegisterEvent(kModuleNetAdvanced, 1, L"Slow connection", 4);
    EventInfo* again = m_registry.RegisterEvent(kModuleNetAdvanced, 1, L"Other", 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->name, L"Slow connection");
    EXPECT_EQ(first->severity, 4u);
    EXPECT_NE(log.Text().find("This event has been registered (Event ID=32964609)."), std::string::npos);
    EXPECT_EQ(m_manager.GetEvents().size(), 1u);
}

TEST_F(EngineRegistryTest, NamesAndLists) {
    // An unregistered counter also reports type 1, the number of COUNTER_COUNT, so the type does
    // not tell whether a counter exists; an empty name does.
    struct Case {
        StatisticId id;
        std::wstring name;
        std::wstring fullName;
        uint32_t type;
    } cases[] = {
        {MakeStatisticId(kModulePhyGeneral, 1), L"Total Packets", L"Physical Layer>>General>>Total Packets", 1},
        {MakeStatisticId(kModulePhyGeneral, 4), L"Current Utilization",
         L"Physical Layer>>General>>Current Utilization", 0},
        {MakeStatisticId(kModuleNetGeneral, 0), L"Total IP Bytes", L"Net/Transport Layer>>General>>Total IP Bytes", 1},
        {MakeStatisticId(kAppDns, 3), L"Queries", L"Application Layer>>DNS>>Queries", 1},
        // No module title: no full name.
        {MakeStatisticId(77, 0), L"Orphan", L"", 1},
        // Nobody registered it.
        {MakeStatisticId(kModulePhyGeneral, 9), L"", L"", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_manager.GetStatisticName(c.id), c.name) << c.id;
        EXPECT_EQ(m_manager.GetStatisticFullName(c.id), c.fullName) << c.id;
        EXPECT_EQ(m_registry.GetStatisticType(c.id), c.type) << c.id;
    }
    EXPECT_EQ(m_manager.GetStatisticFullName(PersistentID{L"app.DNS", 3}), L"Application Layer>>DNS>>Queries");
    EXPECT_EQ(m_manager.GetStatisticFullName(PersistentID{L"app.DNS", 4}), L"");

    // The stale entry must be gone afterwards: the list is replaced, not appended to.
    std::vector<std::pair<uint32_t, std::wstring>> list = {{1, L"stale"}};
    m_manager.GetModules(list);
    const std::vector<std::pair<uint32_t, std::wstring>> modules = {
        {0, L"General"}, {2, L"ARP"}, {500, L"General"}, {1004, L"DNS"}};
    EXPECT_EQ(list, modules);
    m_manager.GetStatistics(list);
    ASSERT_EQ(list.size(), std::size(kCounters));
    EXPECT_EQ(list.front(), std::make_pair(MakeStatisticId(0, 1), std::wstring(L"Total Packets")));
    // Registration order, not id order: module 77 stays behind module 1004.
    EXPECT_EQ(list.back(), std::make_pair(MakeStatisticId(77, 0), std::wstring(L"Orphan")));
}

TEST_F(EngineRegistryTest, ConfigureEventSetsItsParameters) {
    EventInfo* event = m_registry.RegisterEvent(kModuleNetAdvanced, 2, L"Slow response", 4);
    // Set before AddParameter, which takes the variable's present value as the default.
    event->threshold = 3000;
    // ConfigureEvent writes through the address given to AddParameter, so limit must live as long
    // as the event is being configured.
    uint32_t limit = 10;
    EventInfo::AddParameter(event, L"threshold", L"Threshold (ms)", &event->threshold, 1, 60000);
    EventInfo::AddParameter(event, L"limit", L"Limit", &limit, 0, 100);
    EXPECT_EQ(event->parameters[0].defaultValue, 3000u);
    EXPECT_EQ(event->parameters[1].defaultValue, 10u);

    const EventId id = event->id;
    // Disabled: parameters untouched.
    EXPECT_TRUE(m_registry.ConfigureEvent(id, false, {{L"threshold", L"5"}}));
    EXPECT_FALSE(event->enabled);
    EXPECT_EQ(event->threshold, 3000u);

    struct Case {
        const wchar_t* value;
        uint32_t expected;
    } cases[] = {
        {L"4500", 4500}, {L"abc", 4500}, {L"12abc", 4500}, {L"", 4500},
        {L"-1", 4500},   {L"4294967296", 4500}, {L"4294967295", 4294967295u}, {L"0", 0},
    };
    // The rows share one event, so their order counts: 4500 is stored first and the five rejected
    // texts after it must leave it there. 4294967295 still fits 32 bits, 4294967296 does not. The
    // range 1 to 60000 given above is not applied at this level, as 0 and 4294967295 are stored.
    // An unknown name does not fail the call.
    for (const Case& c : cases) {
        EXPECT_TRUE(m_registry.ConfigureEvent(id, true, {{L"threshold", c.value}, {L"unknown", L"1"}}));
        EXPECT_EQ(event->threshold, c.expected) << c.value;
    }
    EXPECT_TRUE(event->enabled);
    EXPECT_TRUE(m_registry.ConfigureEvent(id, true, {{L"limit", L"77"}}));
    EXPECT_EQ(limit, 77u);
    EXPECT_FALSE(m_registry.ConfigureEvent(MakeStatisticId(kModuleNetAdvanced, 9), true, {}));

    PersistentID pid;
    // The event exists without its module, but its persistent id needs the module's key, so the
    // same call succeeds once the module is registered below.
    ASSERT_FALSE(m_registry.ToPersistentID(id, pid));  // module 503 was not registered
    ASSERT_TRUE(m_registry.RegisterModule(kModuleNetAdvanced, L"net.advanced", L"Advanced"));
    ASSERT_TRUE(m_registry.ToPersistentID(id, pid));
    uint32_t back = 0;
    EXPECT_TRUE(m_registry.ConvertToTrueEventID(pid, back));
    EXPECT_EQ(back, id);
    EXPECT_FALSE(m_registry.ConvertToTrueID(pid, back));  // an event is no statistic
}

}  // namespace
