#include "probecore/engine/VaEngineLocal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "RuleTestSupport.h"
#include "probecore/config/EventSettingLocal.h"
#include "probecore/config/NameResolver.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineConfig.h"
#include "probecore/engine/EventManagerLocal.h"
#include "probecore/engine/HistoryDataMgrLocal.h"
#include "probecore/engine/Filter.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IEventManager.h"
#include "probecore/include/IHistoryDataMgr.h"
#include "probecore/include/INetHostList.h"
#include "probecore/include/INetMatrixList.h"
#include "probecore/include/IPhyHostList.h"
#include "probecore/include/IPhyMatrixList.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/IVlanList.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/StatisticEvent.h"
#include "probecore/stats/NetProcessor.h"
#include "probecore/stats/PhysicalArp.h"
#include "probecore/stats/PhysicalProcessor.h"
#include "probecore/stats/PhysicalStat.h"

using enginetest::kSecond;
using frametest::operator+;

namespace {

const StatisticId kTotalPacketsId = MakeStatisticId(kModulePhyGeneral, PhysicalStat::kTotalPackets);

// Feeds one parsed frame of bytes at time through the facade.
void Feed(VaEngineLocal& engine, const frametest::Bytes& bytes, uint64_t time, uint32_t index = 0) {
    ConstructFrame frame;
    ConstructFailures failures;
    FrameData record;
    record.data = bytes.data();
    record.capturedLength = record.wireLength = static_cast<uint32_t>(bytes.size());
    record.timestamp = time;
    frame.SetPacket(record, index);
    ASSERT_TRUE(frame.ConstructLogged(VaEngine::kCrcLength, failures));
    engine.Process(frame);
}

}  // namespace

// Each view is made once and kept; over a table the module options switched off it
// still answers, with nothing in it.
TEST(VaEngineLocalTest, ViewsAreMadeOnceAndReadEmptyWhenTheirTableIsOff) {
    struct Case {
        const char* name;
        std::function<const void*(VaEngineLocal&)> view;
        std::function<uint32_t(VaEngineLocal&)> count;
    };
    const Case cases[] = {
        {"VLAN", [](VaEngineLocal& e) -> const void* { return e.GetVlanList(); },
         [](VaEngineLocal& e) { return e.GetVlanList()->GetCount(); }},
        {"MAC hosts", [](VaEngineLocal& e) -> const void* { return e.GetPhyHostList(); },
         [](VaEngineLocal& e) { return e.GetPhyHostList()->GetCount(); }},
        {"MAC matrix", [](VaEngineLocal& e) -> const void* { return e.GetPhyMatrixList(); },
         [](VaEngineLocal& e) { return e.GetPhyMatrixList()->GetCount(); }},
        {"IP hosts", [](VaEngineLocal& e) -> const void* { return e.GetNetHostList(); },
         [](VaEngineLocal& e) { return e.GetNetHostList()->GetCount(); }},
        {"IP matrix", [](VaEngineLocal& e) -> const void* { return e.GetNetMatrixList(); },
         [](VaEngineLocal& e) { return e.GetNetMatrixList()->GetCount(); }},
    };
    const frametest::Bytes tagged = frametest::Eth(0x8100) + frametest::Vlan(100, 0x0800) +
                                    frametest::Ipv4(5, 28, 0, 17) + frametest::Udp(1024, 9, 8) + frametest::Pad(14);
    for (bool on : {true, false}) {
        VaEngineLocal engine(0, 0, 0);
        engine.GetCore().GetPhysical().options = PhysicalOptions{true, true, on, 500, on, 5000, on, 5000};
        NetOptions& net = engine.GetCore().GetNet().options;
        net.ipHosts = net.ipMatrix = on;
        engine.GetCore().Initialize();
        Feed(engine, tagged, 10 * kSecond);
        for (const Case& c : cases) {
            const void* first = c.view(engine);
            ASSERT_NE(first, nullptr) << c.name;
            EXPECT_EQ(c.view(engine), first) << c.name;
            EXPECT_EQ(c.count(engine), on ? 1u + (std::string(c.name).find("hosts") != std::string::npos) : 0u)
                << c.name << (on ? " on" : " off");
        }
    }
}

TEST(VaEngineLocalTest, SummariesLinkSpeedAndKind) {
    VaEngineLocal live(0, 0, 0);
    VaEngineLocal trace(0, 160000, 1);
    EXPECT_FALSE(live.IsTraceFile());
    EXPECT_TRUE(trace.IsTraceFile());
    EXPECT_EQ(live.GetCore().GetLinkSpeed(), VaEngine::kDefaultLinkSpeed);
    EXPECT_EQ(trace.GetCore().GetLinkSpeed(), 160000u);
    EXPECT_EQ(trace.SetLinkSpeed(0), VaEngine::kDefaultLinkSpeed);
    EXPECT_EQ(trace.SetLinkSpeed(100000), 100000u);
    EXPECT_EQ(trace.GetCore().GetPhysical().GetLinkSpeed(), 100000u);

    live.GetCore().GetNet().options.general = true;
    live.GetCore().Initialize();
    for (int i = 0; i < 3; ++i) {
        Feed(live, enginetest::UdpFrame(), 10 * kSecond + i);
    }
    Feed(live, frametest::Eth(0x0800) + frametest::Ipv4(5, 28, 0, 1) + frametest::Bytes{8, 0} + frametest::Pad(24),
         11 * kSecond);
    PhysicalSummary physical;
    EXPECT_TRUE(live.GetPhysicalSummary(physical));
    EXPECT_EQ(physical.totalPackets, 4u);
    EXPECT_EQ(physical.totalBytes, 4u * 64);
    EXPECT_EQ(live.GetStatistic(kTotalPacketsId), 4.0);
    NetSummary net;
    live.GetNetSummary(net);
    EXPECT_EQ(net.udpPackets, 3u);
    EXPECT_EQ(net.icmpPackets, 1u);
    uint32_t icmp[39] = {};
    live.GetIcmpCounters(icmp);
    uint32_t sum = 0;
    for (uint32_t value : icmp) {
        sum += value;
    }
    EXPECT_EQ(sum, 1u);  // the one echo request
    EXPECT_NE(live.GetRegisterMgr(), nullptr);
    EXPECT_EQ(live.GetRegisterMgr()->GetStatisticName(kTotalPacketsId), L"Total Packets");
}

TEST(VaEngineLocalTest, ApplicationsAreListedInCallOrder) {
    configtest::LogCapture log;
    VaEngineLocal engine(0, 0, 1);
    EXPECT_FALSE(engine.EnableApplication(999, 100, 3, "1"));
    EXPECT_NE(log.Text().find("Application type 999 is not valid."), std::string::npos);
    EXPECT_TRUE(engine.EnableApplication(1004, 100, 1, "53"));
    EXPECT_TRUE(engine.AddPortApplication(L"Echo", L"Echo service", 10, 3, "7"));
    EXPECT_TRUE(engine.AddSmellApplication(L"Smelly", L"By content", 10, FilterData::CreateFilter({}).release(), 3));
    EXPECT_TRUE(engine.EnableApplication(1001, 100, 3, ""));
    engine.GetCore().Initialize();

    std::vector<ApplicationItem> list(1);
    engine.GetApplicationList(list);
    ASSERT_EQ(list.size(), 4u);
    const std::pair<uint16_t, std::wstring> expected[] = {{1004, L"DNS"}, {1009, L"Echo"}, {1010, L"Smelly"},
                                                          {1001, L"Others"}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].id, expected[i].first) << i;
        EXPECT_EQ(list[i].name, expected[i].second) << i;
        ASSERT_NE(engine.GetAppObj(list[i].id), nullptr) << i;
        EXPECT_EQ(engine.GetAppObj(list[i].id)->GetAppId(), list[i].id) << i;
    }
    EXPECT_EQ(list[1].description, L"Echo service");
    EXPECT_EQ(engine.GetAppObj(1002), nullptr);  // HTTP was not enabled
}

TEST(VaEngineLocalTest, LiveEngineListsNoFlowPackets) {
    VaEngineLocal live(0, 0, 0);
    live.EnableApplication(kAppDns, 100, 1, "53");
    live.GetCore().Initialize();
    Feed(live, enginetest::UdpFrame(1024, 53), 10 * kSecond);
    const AppObject* dns = live.GetAppObj(kAppDns);
    ASSERT_NE(dns, nullptr);
    ASSERT_NE(dns->GetFlow(0), nullptr);
    std::vector<uint32_t> out{7};
    live.GetFlowPackets(dns->GetFlow(0), out, 0);
    EXPECT_EQ(out, std::vector<uint32_t>{7});
}

TEST(VaEngineLocalTest, NameResolverIsMadeOnceWithOrWithoutDns) {
    for (bool dns : {true, false}) {
        VaEngineLocal engine(0, 0, 0);
        if (dns) {
            engine.EnableApplication(1004, 100, 1, "53");
        }
        engine.GetCore().Initialize();
        NameResolver* resolver = engine.GetNameResolver();
        ASSERT_NE(resolver, nullptr);
        EXPECT_EQ(engine.GetNameResolver(), resolver);
        const uint8_t ip[4] = {10, 99, 1, 20};
        EXPECT_FALSE(resolver->GetName(Address(Address::IPV4, ip)).empty());
    }
}

// The tick samples the history and tests the statistic events; Reset zeroes the
// layers, the history and the event log, and keeps what was configured.
TEST(VaEngineLocalTest, TickFeedsHistoryAndEventsResetZeroesThem) {
    enginetest::TestConfig config;
    GraphSetting graph;
    graph.graphName = L"Test packets";
    graph.statistics = {PersistentID{L"phy.general", PhysicalStat::kTotalPackets}};
    graph.interval = 1;
    graph.durationValue = 10;
    graph.durationUnit = DURATION_MINUTES;
    ASSERT_TRUE(config->GetGraphConfig()->AddGraph(graph));
    StatisticEvent busy;
    busy.name = L"Busy";
    busy.statPid = graph.statistics[0];
    busy.sampleType = 1;
    busy.threshold = 1.0;
    busy.duration = 1;
    busy.actionKind = ACTION_KIND_NONE;
    ASSERT_TRUE(config->GetStatEventConfig()->AddEvent(busy));

    VaEngineLocal engine(0, 0, 0);
    ApplyConfig(engine, *config);
    const int series = engine.GetHistoryDataMgr()->FindHistory({kTotalPacketsId, 1, 10});
    ASSERT_GE(series, 0);
    for (uint64_t second = 10; second <= 13; ++second) {
        Feed(engine, enginetest::UdpFrame(), second * kSecond);
        Feed(engine, enginetest::UdpFrame(), second * kSecond + 1);
        engine.OnTimer(second * kSecond + 2, kSecond);
    }
    std::vector<HistorySample> samples;
    uint32_t version = 0;
    ASSERT_TRUE(engine.GetHistoryDataMgr()->GetHistoryData(series, samples, version));
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[0].value, 2.0);
    EXPECT_EQ(samples[3].value, 2.0);
    EXPECT_EQ(samples[3].time, 13u);
    // Above 1 since the tick at 10 s: raised at the first tick more than 1 s later.
    IEventManager* events = engine.GetEventManager();
    ASSERT_EQ(events->GetEventLogCount(), 1u);
    EventLog raised;
    ASSERT_TRUE(events->GetEventLog(0, raised));
    EXPECT_EQ(raised.description, L"Busy");
    EXPECT_EQ(raised.timestamp, 12 * kSecond + 2);

    engine.Reset();
    EXPECT_EQ(engine.GetStatistic(kTotalPacketsId), 0.0);
    EXPECT_EQ(events->GetEventLogCount(), 0u);
    EXPECT_EQ(events->GetTotalEventCount(), 0u);
    EXPECT_TRUE(engine.GetHistoryDataMgr()->GetHistoryData(series, samples, version));
    EXPECT_TRUE(samples.empty());
    // Still configured: the series and the event work on (the event, latched
    // before, fires again once the value has been down at a tick).
    engine.OnTimer(19 * kSecond, kSecond);
    for (uint64_t second = 20; second <= 22; ++second) {
        Feed(engine, enginetest::UdpFrame(), second * kSecond);
        Feed(engine, enginetest::UdpFrame(), second * kSecond + 1);
        engine.OnTimer(second * kSecond + 2, kSecond);
    }
    EXPECT_EQ(events->GetTotalEventCount(), 1u);
    ASSERT_TRUE(engine.GetHistoryDataMgr()->GetHistoryData(series, samples, version));
    EXPECT_EQ(samples.size(), 4u);
    // The graphs' series start again from 0: no sample is more than a tick's traffic.
    for (const HistorySample& sample : samples) {
        EXPECT_GE(sample.value, 0.0) << sample.time;
        EXPECT_LE(sample.value, 2.0) << sample.time;
    }
}

// The end of a trace's input, in the engine's one order: flows still pending go to
// their application, the last tick samples them there, and only then do the
// processors end their input (an ARP request without reply is counted after the
// tick that closes the trace).
TEST(VaEngineLocalTest, TheEndOfInputHandsPendingFlowsOverBeforeTheLastTick) {
    enginetest::TestConfig config;
    VaEngineLocal engine(0, 0, 1);
    ApplyConfig(engine, *config);
    const StatisticId others = MakeStatisticId(kAppOthers, AppObject::APP_PACKETS);
    const StatisticId unanswered = MakeStatisticId(kModulePhyArp, PhysicalArp::kRequestsWithoutReply);
    engine.GetHistory().AddHistory({others, 1, 10});
    engine.GetHistory().AddHistory({unanswered, 1, 10});
    using frametest::Bytes;
    // A connection's opening segment to a port no application claims: pending.
    Feed(engine, frametest::Eth(0x0800) + frametest::Ipv4(5, 40, 0, 6) + frametest::Tcp(1025, 81, 5, 0x02),
         5 * kSecond);
    Feed(engine, frametest::Eth(0x0806) + Bytes{0, 1, 8, 0, 6, 4, 0, 1} + Bytes{2, 0, 0, 0, 0, 1, 10, 0, 0, 1} +
                     Bytes{0, 0, 0, 0, 0, 0, 10, 0, 0, 2} + frametest::Pad(18),
         5 * kSecond + 1, 1);
    EXPECT_EQ(engine.GetStatistic(others), 0.0);
    engine.Finish(6 * kSecond, kSecond);
    const auto lastSample = [&](StatisticId id) {
        std::vector<HistorySample> samples;
        uint32_t version = UINT32_MAX;
        EXPECT_TRUE(engine.GetHistoryDataMgr()->GetHistoryData(
            uint32_t(engine.GetHistoryDataMgr()->FindHistory({id, 1, 10})), samples, version));
        return samples.empty() ? -1.0 : samples.back().value;
    };
    EXPECT_EQ(lastSample(others), 1.0);
    EXPECT_EQ(lastSample(unanswered), 0.0);
    EXPECT_EQ(engine.GetStatistic(unanswered), 1.0);
}

// A statistic event starts again with the statistics: a rate right after Reset is
// the new count's, and an event raised before Reset (its record gone with the log)
// is raised again once its condition has held long enough on the new figures, even
// when it never stopped holding.
TEST(VaEngineLocalTest, StatisticEventsStartAgainAtAReset) {
    struct Case {
        const char* name;
        uint32_t duration;              // s
        std::vector<uint32_t> before;   // packets a tick, ticks at 10 s, 11 s, ...
        std::vector<uint32_t> after;    // packets a tick after Reset, ticks at 20 s, 21 s, ...
        std::vector<uint64_t> raised;   // s: the events logged after Reset
    };
    const Case cases[] = {
        // 40 a second throughout: raised at 13 s, then again 3 s into the new figures.
        {"latched before the reset", 2, {40, 40, 40, 40, 40}, {40, 40, 40, 40, 40}, {23}},
        // 20 a second (60 in all), then 70 in the first second after Reset: 70 a
        // second, not 70 - 60.
        {"rate from the new total", 0, {20, 20, 20}, {70, 70}, {21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enginetest::TestConfig config;
        StatisticEvent rate;
        rate.name = L"Busy line";
        rate.statPid = PersistentID{L"phy.general", PhysicalStat::kTotalPackets};
        rate.sampleType = 0;  // a rate per second
        rate.relation = 0;    // above
        rate.threshold = 25.0;
        rate.duration = c.duration;
        rate.actionKind = ACTION_KIND_NONE;
        ASSERT_TRUE(config->GetStatEventConfig()->AddEvent(rate));
        VaEngineLocal engine(0, 0, 0);
        ApplyConfig(engine, *config);
        const auto run = [&](const std::vector<uint32_t>& ticks, uint64_t first) {
            for (size_t i = 0; i < ticks.size(); ++i) {
                const uint64_t second = first + i;
                for (uint32_t n = 0; n < ticks[i]; ++n) {
                    Feed(engine, enginetest::UdpFrame(), second * kSecond + n);
                }
                engine.OnTimer(second * kSecond + kSecond / 2, kSecond);
            }
        };
        run(c.before, 10);
        engine.Reset();
        run(c.after, 20);
        std::vector<uint64_t> raised;
        IEventManager* events = engine.GetEventManager();
        for (uint32_t i = 0; i < events->GetEventLogCount(); ++i) {
            EventLog record;
            ASSERT_TRUE(events->GetEventLog(i, record));
            raised.push_back(record.timestamp / kSecond);
        }
        EXPECT_EQ(raised, c.raised);
    }
}

// Packet events run on every frame the facade processes.
TEST(VaEngineLocalTest, ProcessTestsThePacketEvents) {
    enginetest::TestConfig config;
    PacketEvent onUdp;
    onUdp.name = L"UDP seen";
    onUdp.actionKind = ACTION_KIND_NONE;
    onUdp.rules = {ruletest::ProtoRule(PROTOCOL_IPV4, 17)};
    ASSERT_TRUE(config->GetPktEventConfig()->AddEvent(onUdp));
    config->GetEventSetting()->SetMinInterval(0);
    VaEngineLocal engine(0, 0, 0);
    ApplyConfig(engine, *config);
    Feed(engine, enginetest::UdpFrame(), 10 * kSecond, 0);
    Feed(engine, frametest::Eth(0x0806) + frametest::Pad(46), 11 * kSecond, 1);
    Feed(engine, enginetest::UdpFrame(), 12 * kSecond, 2);
    IEventManager* events = engine.GetEventManager();
    ASSERT_EQ(events->GetEventLogCount(), 2u);
    EventLog raised;
    ASSERT_TRUE(events->GetEventLog(1, raised));
    EXPECT_EQ(raised.description, L"UDP seen");
    EXPECT_EQ(raised.packetIndex, 2u);
}

// A facade built without event settings takes the configured ones from
// ApplyConfig; one built with settings keeps them.
TEST(VaEngineLocalTest, EventSettingsComeFromTheConfiguration) {
    enginetest::TestConfig config;
    config->GetEventSetting()->SetMaxEvents(2);
    config->GetEventSetting()->SetFullBehavior(0);
    config->GetEventSetting()->SetMinInterval(0);
    PacketEvent every;
    every.name = L"Every frame";
    every.actionKind = ACTION_KIND_NONE;
    every.rules = {ruletest::LengthRule(0, 100000)};
    ASSERT_TRUE(config->GetPktEventConfig()->AddEvent(every));

    EventSettingLocal own;
    own.SetMaxEvents(5);
    own.SetFullBehavior(0);
    own.SetMinInterval(0);
    struct Case {
        const IEventSetting* settings;
        uint32_t kept;
    };
    for (const Case& c : {Case{nullptr, 2}, Case{&own, 5}}) {
        VaEngineLocal engine(0, 0, 0, c.settings);
        IEventManager* before = engine.GetEventManager();
        ApplyConfig(engine, *config);
        // A manager with its own settings stays the same object (views hold it); a
        // replaced one shows by its capacity below, not by its address, which the
        // allocator may hand out again.
        if (c.settings != nullptr) {
            EXPECT_EQ(engine.GetEventManager(), before);
        }
        for (uint32_t i = 0; i < 8; ++i) {
            Feed(engine, enginetest::UdpFrame(), (10 + i) * kSecond, i);
        }
        EXPECT_EQ(engine.GetEventManager()->GetEventLogCount(), c.kept);
    }
}
