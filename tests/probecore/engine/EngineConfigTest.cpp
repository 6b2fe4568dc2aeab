/*
 * Checks that settings made in a configuration show up in an engine once ApplyConfig has run on
 * it. Each test edits a TestConfig, reloads it where the setting needs that, creates a
 * VaEngineLocal and applies the configuration before any frame is processed. The results are then
 * read from the engine: registered modules and events, host tables, the application list, history
 * series and the event log. Where behaviour matters and not just registration, a built UDP frame
 * is constructed and passed to Process.
 */
#include "probecore/engine/EngineConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "RuleTestSupport.h"
#include "probecore/config/AdvEventConfigLocal.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IHistoryDataMgr.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/IProtoConfig.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/stats/HostList.h"
#include "probecore/stats/NetHostList.h"
#include "probecore/stats/NetProcessor.h"
#include "probecore/stats/PhyHostList.h"
#include "probecore/stats/PhysicalProcessor.h"
#include "probecore/stats/PhysicalStat.h"

using enginetest::kSecond;
using enginetest::TestConfig;

namespace {

// Edits reach engines through the active copies, taken when the files are loaded.
void Reload(TestConfig& config) {
    // Saving comes first because LoadAll takes the active copies from the files; an edit not yet
    // saved would be missing from them.
    config->SaveAll();
    config->LoadAll();
}

std::set<std::wstring> ModuleKeys(VaEngineLocal& engine) {
    std::set<std::wstring> keys;
    for (const ModuleInfo& module : engine.GetCore().GetRegistry().GetModules()) {
        keys.insert(module.key);
    }
    return keys;
}

// n frames between n distinct MAC and IP sources and one destination.
void FeedHosts(VaEngineLocal& engine, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        frametest::Bytes bytes = enginetest::UdpFrame();
        // Sources 02:00:00:00:1x:yy and 10.0.1x.yy, never the destination.
        bytes[10] = bytes[14 + 14] = static_cast<uint8_t>(0x10 + (i >> 8));
        bytes[11] = bytes[14 + 15] = static_cast<uint8_t>(i);
        FrameData record;
        // Points into bytes, which lives until the end of this round and so past Process.
        record.data = bytes.data();
        record.capturedLength = record.wireLength = static_cast<uint32_t>(bytes.size());
        record.timestamp = 10 * kSecond + i;
        ConstructFrame frame;
        ConstructFailures failures;
        frame.SetPacket(record, i);
        // The frame has to be constructed before Process sees it. A failure here leaves only this
        // helper, so the caller's own checks still run.
        ASSERT_TRUE(frame.ConstructLogged(VaEngine::kCrcLength, failures));
        engine.Process(frame);
    }
}

// Every series the engine keeps, in index order.
std::vector<uint32_t> SeriesCount(IHistoryDataMgr& history) {
    std::vector<uint32_t> indices;
    std::vector<HistorySample> samples;
    // Has no bound of its own: it ends when GetHistoryData refuses the first index past the last
    // series.
    for (uint32_t i = 0;; ++i) {
        // Set anew for each index, since the call takes it by reference.
        uint32_t version = UINT32_MAX;  // never a series' version: always copies
        if (!history.GetHistoryData(i, samples, version)) {
            break;
        }
        indices.push_back(i);
    }
    return indices;
}

}  // namespace

// Each switch of the module options reaches its processor: registered modules,
// tables made or not, and the table limits.
TEST(EngineConfigTest, ModuleOptionsReachTheLayers) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*edit)(ModuleConfig&);
        std::set<std::wstring> absent;  // module keys not registered
        // 150 sources and the one destination make 151. A limit of 100 caps the table at 100, and
        // a table switched off counts 0.
        uint32_t macHosts;              // of 150 sources and one destination
        uint32_t ipHosts;
    };
    const Case cases[] = {
        {"defaults", [](ModuleConfig&) {}, {}, 151, 151},
        {"physical overview off", [](ModuleConfig& m) { m.phyOverview = false; },
         {L"phy.general", L"phy.size.distr", L"phy.errors"}, 151, 151},
        {"ARP off", [](ModuleConfig& m) { m.arpAnalysis = false; }, {L"phy.arp"}, 151, 151},
        {"net overview off", [](ModuleConfig& m) { m.netOverview = false; }, {L"net.general", L"net.tcp"}, 151, 151},
        {"ICMP off", [](ModuleConfig& m) { m.icmpAnalysis = false; }, {L"net.icmp"}, 151, 151},
        {"MAC hosts off, IP hosts limited",
         [](ModuleConfig& m) {
             m.macHost = false;
             m.ipHostCount = 100;
         },
         {}, 0, 100},
        {"MAC hosts limited, IP hosts off",
         [](ModuleConfig& m) {
             m.macHostCount = 100;
             m.ipHost = false;
         },
         {}, 100, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that one case's edit does not carry over to the next.
        TestConfig config;
        // Works on a copy, which has no effect until SetModuleConfig hands it back.
        ModuleConfig modules = config->GetGeneralConfig()->GetModuleConfig();
        c.edit(modules);
        config->GetGeneralConfig()->SetModuleConfig(modules);
        Reload(config);
        VaEngineLocal engine(0, 0, 1);
        ApplyConfig(engine, *config);
        const std::set<std::wstring> keys = ModuleKeys(engine);
        // Checked in both directions: a key named in absent must be missing, and any other must be
        // there. The last two keys are in no absent set, so they must survive every case. The keys
        // are compared as text and have to match the engine's spelling exactly.
        for (const wchar_t* key : {L"phy.general", L"phy.size.distr", L"phy.errors", L"phy.arp", L"net.general",
                                   L"net.tcp", L"net.icmp", L"net.advanced", L"app.golobal"}) {
            EXPECT_EQ(keys.count(key), c.absent.count(key) ? 0u : 1u) << c.name << ": " << wxString(key);
        }
        FeedHosts(engine, 150);
        // The list is used without a null check even when its table is off, so the engine has to
        // return an empty list then, not a null pointer.
        EXPECT_EQ(engine.GetPhyHostList()->GetCount(), c.macHosts) << c.name;
        EXPECT_EQ(engine.GetNetHostList()->GetCount(), c.ipHosts) << c.name;
    }
}

// Built-in applications in list order ("Others" held back to the end and enabled
// whatever its flag), then the user's; disabled ones are left out.
TEST(EngineConfigTest, ApplicationsInConfiguredOrderOthersAlwaysLast) {
    TestConfig config;
    IProtoConfig& proto = *config->GetProtoConfig();
    // Two built-in applications are switched off to show the difference: "QQ" drops out of the
    // engine's list, "Others" stays in it.
    ASSERT_TRUE(proto.EnableApplication(L"Others", false));
    ASSERT_TRUE(proto.EnableApplication(L"QQ", false));
    ApplicationConfig byPort;
    byPort.name = L"Echo";
    byPort.description = L"Echo service";
    byPort.baseOnPort = true;
    byPort.transType = 3;
    byPort.ports = "7";
    ASSERT_TRUE(proto.AddCustomerApplication(byPort));
    ApplicationConfig bySmell;
    bySmell.name = L"Hello";
    bySmell.baseOnPort = false;
    bySmell.smellFilter = new FilterData;
    bySmell.smellFilter->AddRuleData(ruletest::PatternRule(PATTERN_TEXT, L"hello", true, FROM_APPLICATION, 0, 100));
    ASSERT_TRUE(proto.AddCustomerApplication(bySmell));
    // Copied from the enabled port application with another name and port, so the cleared enable
    // flag is what must keep it out.
    ApplicationConfig off = byPort;
    off.name = L"Off";
    off.ports = "9";
    off.enable = false;
    ASSERT_TRUE(proto.AddCustomerApplication(off));
    Reload(config);

    VaEngineLocal engine(0, 0, 1);
    ApplyConfig(engine, *config);
    std::vector<ApplicationItem> list;
    engine.GetApplicationList(list);
    std::vector<std::wstring> names;
    for (const ApplicationItem& item : list) {
        names.push_back(item.name);
        // Each listed id must lead to an application object, so the list and the objects cannot
        // drift apart.
        EXPECT_NE(engine.GetAppObj(item.id), nullptr) << wxString(item.name);
    }
    // Four built-in applications, then the two enabled custom ones in the order they were added,
    // then "Others". "QQ" and "Off" are missing.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"HTTP", L"DNS", L"POP3", L"SMTP", L"Echo", L"Hello", L"Others"}));
    EXPECT_EQ(list[4].id, 1009);
    EXPECT_EQ(list[5].id, 1010);
    EXPECT_EQ(engine.GetAppObj(1003), nullptr);
    // The custom applications' modules are registered under their keys.
    const std::set<std::wstring> keys = ModuleKeys(engine);
    EXPECT_EQ(keys.count(L"app.golobal"), 1u);
}

// One series per (statistic, interval, duration) of the enabled graphs; what the
// engine does not register is passed over.
TEST(EngineConfigTest, GraphsMakeOneSeriesPerKey) {
    TestConfig config;
    const PersistentID packets{L"phy.general", PhysicalStat::kTotalPackets};
    const PersistentID bytes{L"phy.general", PhysicalStat::kTotalBytes};
    // Names a module the engine does not have. Graph b must skip this entry and still accept its
    // other statistic.
    const PersistentID gone{L"app.custom.gone", 4};
    struct Graph {
        const wchar_t* name;
        std::vector<PersistentID> statistics;
        int32_t interval;
        int32_t value;
        DurationUnit unit;
        bool enable;
    };
    // Graph a makes series 0 and 1. Graph b adds none, because its bytes series exists already and
    // its other entry is unknown. Graphs c and d make series 2 and 3, as the same statistic with
    // another interval or duration is a new key. Graph e is disabled.
    const Graph graphs[] = {
        {L"a", {packets, bytes}, 1, 10, DURATION_MINUTES, true},
        {L"b", {bytes, gone}, 1, 10, DURATION_MINUTES, true},  // bytes shared with a
        {L"c", {packets}, 5, 2, DURATION_HOURS, true},
        {L"d", {packets}, 60, 3, DURATION_DAYS, true},
        {L"e", {bytes}, 7, 1, DURATION_DAYS, false},
    };
    for (const Graph& g : graphs) {
        GraphSetting setting;
        setting.graphName = g.name;
        setting.statistics = g.statistics;
        setting.interval = g.interval;
        setting.durationValue = g.value;
        setting.durationUnit = g.unit;
        setting.enable = g.enable;
        ASSERT_TRUE(config->GetGraphConfig()->AddGraph(setting)) << wxString(g.name);
    }
    VaEngineLocal engine(0, 0, 1);
    // Applied without a Reload: added graphs reach the engine straight from the configuration,
    // unlike the module options and applications above.
    ApplyConfig(engine, *config);
    IHistoryDataMgr& history = *engine.GetHistoryDataMgr();
    const StatisticId packetsId = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets);
    const StatisticId bytesId = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalBytes);
    EXPECT_EQ(history.FindHistory({packetsId, 1, 10}), 0);
    EXPECT_EQ(history.FindHistory({bytesId, 1, 10}), 1);
    // The key holds the duration in minutes: 2 hours become 120, and 3 days become 3 * 1440 =
    // 4320. Indices follow the order in which the series were first asked for.
    EXPECT_EQ(history.FindHistory({packetsId, 5, 120}), 2);
    EXPECT_EQ(history.FindHistory({packetsId, 60, 3 * 1440}), 3);
    EXPECT_EQ(history.FindHistory({bytesId, 7, 1440}), -1);
    EXPECT_EQ(SeriesCount(history).size(), 4u);
}

// Enabled packet and statistic events go to the event manager; every registered
// event takes its advanced setting (here: one switched off by the user).
TEST(EngineConfigTest, EventsReachTheEventManager) {
    TestConfig config;
    config->GetEventSetting()->SetMinInterval(0);
    // Both events carry the same rule for IP protocol 17, which is UDP, so one frame fits both and
    // only the enable flag can tell them apart.
    for (bool enable : {true, false}) {
        PacketEvent event;
        event.name = enable ? L"on" : L"off";
        event.actionKind = ACTION_KIND_NONE;
        event.rules = {ruletest::ProtoRule(PROTOCOL_IPV4, 17)};
        event.enable = enable;
        ASSERT_TRUE(config->GetPktEventConfig()->AddEvent(event));
    }
    // The module root lets the advanced settings convert ids through the monitor's
    // engine; here a first engine stands in for it.
    auto& advanced = static_cast<AdvEventConfigLocal&>(*config->GetAdvEventConfig());
    VaEngineLocal monitor(0, 0, 0);
    // The lambda holds a reference to monitor, which is destroyed before config because it is
    // declared later. The source is therefore taken away again at the end of the test.
    advanced.SetRegisterMgrSource([&monitor] { return monitor.GetRegisterMgr(); });
    ApplyConfig(monitor, *config);
    const EngineRegistry& monitorRegistry = monitor.GetCore().GetRegistry();
    const auto slow = std::find_if(monitorRegistry.GetEvents().begin(), monitorRegistry.GetEvents().end(),
                                   [](const EventInfo* e) { return e->id == MakeStatisticId(kModuleNetAdvanced,
                                                                                            NetProcessor::kEventSlowTcp); });
    // Fatal, since the iterator is dereferenced from here on.
    ASSERT_NE(slow, monitorRegistry.GetEvents().end());
    ASSERT_TRUE(advanced.EnableEvent(**slow, false));

    // Created after the event was switched off, so ApplyConfig is what must bring the setting
    // across.
    VaEngineLocal engine(0, 0, 1);
    ApplyConfig(engine, *config);
    for (const EventInfo* event : engine.GetCore().GetRegistry().GetEvents()) {
        // Compared by id because slow points into the monitor's registry, while these events
        // belong to the second engine. The slow TCP event must be off and every other one on.
        EXPECT_EQ(event->enabled, event->id != (*slow)->id) << wxString(event->name);
    }
    const frametest::Bytes udp = enginetest::UdpFrame();
    FrameData record;
    record.data = udp.data();
    record.capturedLength = record.wireLength = static_cast<uint32_t>(udp.size());
    record.timestamp = 10 * kSecond;
    ConstructFrame frame;
    ConstructFailures failures;
    frame.SetPacket(record, 0);
    ASSERT_TRUE(frame.ConstructLogged(VaEngine::kCrcLength, failures));
    engine.Process(frame);
    // The frame raises the enabled packet event, not the disabled one (and the
    // advanced event of its bad IP checksum, which the builder leaves 0).
    std::set<std::wstring> raised;
    // A set is enough, as the test asks whether an event was raised and not how often; a count of
    // 1 below means at least one log entry.
    for (uint32_t i = 0; i < engine.GetEventManager()->GetEventLogCount(); ++i) {
        EventLog record;
        ASSERT_TRUE(engine.GetEventManager()->GetEventLog(i, record));
        raised.insert(record.description);
    }
    EXPECT_EQ(raised.count(L"on"), 1u);
    EXPECT_EQ(raised.count(L"off"), 0u);
    // Drops the lambda while monitor still exists, so config is not left with a source that refers
    // to a destroyed engine.
    advanced.SetRegisterMgrSource(nullptr);
}
