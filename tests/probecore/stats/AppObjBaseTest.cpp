// An application's flows: aging at 300 s, taking over at 20 s when the table is
// full, re-use of aged flows, per-flow sizes and the application's counters.

#include <gtest/gtest.h>

#include "../config/ConfigTestSupport.h"
#include "AppTestSupport.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/stats/AppFlowBase.h"

using namespace apptest;

namespace {

// UDP from 10.0.0.1:port to DNS at 10.0.0.2:53.
Segment Query(uint16_t port, uint64_t time, uint32_t payload = 30) {
    return Udp(port, 53, payload, time);
}

void DnsWithTwoFlows(AppManager& app) {
    app.AddApplication(kAppDns, 2, 1, "53");
}

double Dns(AppEngine& e, uint32_t counter) {
    return e.Stat(kAppDns, counter);
}

TEST(AppObjBaseTest, AgingAfter300Seconds) {
    const uint64_t kAging = 300 * kSecond;
    struct Row {
        uint64_t idle;
        bool aged;
    };
    for (const Row row : {Row{kAging, false}, Row{kAging + 1, true}}) {
        AppEngine e(HttpAndDns);
        e.Feed(Query(1000, 5 * kSecond));
        e.engine->OnTimer(5 * kSecond + row.idle, row.idle);
        EXPECT_EQ(Dns(e, AppObject::APP_ACTIVE_FLOWS), row.aged ? 0.0 : 1.0) << row.idle;
        EXPECT_EQ(Dns(e, AppObject::APP_CURRENT_FLOWS), 1.0) << row.idle;
        EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), row.aged ? 0.0 : 1.0) << row.idle;
        EXPECT_EQ(e.Flows(kAppDns).at(0)->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE), !row.aged) << row.idle;
    }
}

TEST(AppObjBaseTest, FullTableTakesOverAFlowIdleFor20Seconds) {
    const uint64_t t0 = 100 * kSecond;
    struct Row {
        uint64_t later;  // after the older flow's last frame
        bool taken;
    };
    for (const Row row : {Row{20 * kSecond - 100 * kMs, false}, Row{20 * kSecond, true}}) {
        AppEngine e(DnsWithTwoFlows);
        e.Feed(Query(1000, t0));
        e.Feed(Query(1001, t0 + kSecond));
        const Marks third = e.Feed(Query(1002, t0 + row.later));
        EXPECT_EQ(third.appId, row.taken ? uint16_t{kAppDns} : ConstructFrame::kNoApp) << row.later;
        EXPECT_EQ(Dns(e, AppObject::APP_RECYCLED_FLOWS), row.taken ? 1.0 : 0.0) << row.later;
        EXPECT_EQ(Dns(e, AppObject::APP_TOTAL_FLOWS), row.taken ? 3.0 : 2.0) << row.later;
        EXPECT_EQ(Dns(e, AppObject::APP_CURRENT_FLOWS), 2.0) << row.later;
        EXPECT_EQ(Dns(e, AppObject::APP_PACKETS), row.taken ? 3.0 : 2.0) << row.later;
        if (!row.taken) {
            continue;
        }
        // The object now holds port 1002; the old conversation's next frame is a new
        // flow, which takes over the other one (idle long enough by then).
        EXPECT_EQ(e.Flows(kAppDns).at(0)->GetIntAttr(AppFlow::FLOW_INT_CLIENT_PORT), 1002u);
        EXPECT_EQ(e.Feed(Query(1000, t0 + 40 * kSecond)).appId, kAppDns);
        EXPECT_EQ(Dns(e, AppObject::APP_RECYCLED_FLOWS), 2.0);
        EXPECT_EQ(e.Flows(kAppDns).at(1)->GetIntAttr(AppFlow::FLOW_INT_CLIENT_PORT), 1000u);
    }
}

TEST(AppObjBaseTest, AgedFlowIsReusedBeforeTakingOver) {
    AppEngine e(DnsWithTwoFlows);
    e.Feed(Query(1000, 0));
    e.Feed(Query(1001, 200 * kSecond));
    e.engine->OnTimer(301 * kSecond, kSecond);  // 1000 ages
    const uint32_t serial = e.Feed(Query(1002, 302 * kSecond)).flowSerial;
    EXPECT_EQ(Dns(e, AppObject::APP_RECYCLED_FLOWS), 0.0);
    EXPECT_EQ(Dns(e, AppObject::APP_ACTIVE_FLOWS), 2.0);
    const AppFlow& reused = *e.Flows(kAppDns).at(0);
    EXPECT_EQ(reused.GetIntAttr(AppFlow::FLOW_INT_CLIENT_PORT), 1002u);
    EXPECT_TRUE(reused.GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE));
    EXPECT_EQ(static_cast<const AppFlowBase&>(reused).GetSerial(), serial);
    EXPECT_EQ(serial, 2u);  // a new serial: 0 and 1 went to the first two
}

TEST(AppObjBaseTest, FlowSizesTimesAndAverage) {
    AppEngine e(HttpAndDns);
    // Frame lengths: 14 + 20 + 8 + payload + 4; a tick closes each second.
    e.Feed(Query(1000, 10 * kSecond, 14));  // 60 bytes
    e.engine->OnTimer(11 * kSecond, kSecond);
    e.engine->OnTimer(12 * kSecond, kSecond);
    e.Feed(Udp(53, 1000, 1468, 12 * kSecond, true));  // 1514 bytes
    e.engine->OnTimer(13 * kSecond, kSecond);
    e.Feed(Query(1000, 13 * kSecond, 100));  // 146 bytes: neither
    const AppFlow& flow = *e.Flows(kAppDns).at(0);
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MIN_LENGTH), 60u);
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_MAX_LENGTH), 1514u);
    EXPECT_EQ(flow.GetIntAttr(AppFlow::FLOW_INT_AVERAGE_SIZE), (60u + 1514 + 146) / 3);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_SERVER), 206u);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_CLIENT), 1514u);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_FIRST_TIME), 10 * kSecond);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_LAST_TIME), 13 * kSecond);
    EXPECT_EQ(Dns(e, AppObject::APP_BYTES), 1720.0);
    EXPECT_EQ(Dns(e, AppObject::APP_LAST_TIME), double(13 * kSecond));
    // The average reads the ticks from the first with the application's traffic to
    // the last: 1574 bytes over 3 s until the last frame's second is ticked too.
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_AVERAGE_BANDWIDTH), 1574.0 * 8 / 1024 / 3);
    e.engine->OnTimer(14 * kSecond, kSecond);
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_AVERAGE_BANDWIDTH), 1720.0 * 8 / 1024 / 4);
    // Idle ticks after it do not dilute it.
    e.engine->OnTimer(20 * kSecond, 6 * kSecond);
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_AVERAGE_BANDWIDTH), 1720.0 * 8 / 1024 / 4);

    AppEngine single(HttpAndDns);
    single.Feed(Query(1000, 0, 14));
    const AppFlow& one = *single.Flows(kAppDns).at(0);
    EXPECT_EQ(one.GetIntAttr(AppFlow::FLOW_INT_MIN_LENGTH), one.GetIntAttr(AppFlow::FLOW_INT_MAX_LENGTH));
    EXPECT_EQ(Dns(single, AppObject::APP_AVERAGE_BANDWIDTH), 0.0);
    EXPECT_EQ(single.Stat(kAppHttp, AppObject::APP_AVERAGE_BANDWIDTH), 0.0);
}

TEST(AppObjBaseTest, CurrentAndMaxBandwidthFollowTheTick) {
    AppEngine e(HttpAndDns);
    e.engine->SetLinkSpeed(100);  // 10 kbit/s
    e.Feed(Query(1000, 0, 978));  // 1024 bytes
    e.engine->OnTimer(kSecond, kSecond);
    // 1024 bytes + 20 of preamble and gap over 101 units of 100 bit (the divisor
    // is the capacity + 1): 82.69 %, in whole hundredths.
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_CURRENT_UTILIZATION), 82.69);
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_CURRENT_BANDWIDTH), 8.0);
    e.engine->OnTimer(2 * kSecond, kSecond);
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_CURRENT_BANDWIDTH), 0.0);
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_MAX_BANDWIDTH), 8.0);
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_CURRENT_UTILIZATION), 0.0);
    EXPECT_DOUBLE_EQ(Dns(e, AppObject::APP_MAX_UTILIZATION), 82.69);
}

TEST(AppObjBaseTest, FramesAreMarkedOnlyWithAFlowIndex) {
    AppEngine live(HttpAndDns, false);
    const Marks unmarked = live.Feed(Query(1000, 0));
    EXPECT_EQ(unmarked.flowSerial, ConstructFrame::kNoFlow);
    EXPECT_EQ(unmarked.appId, ConstructFrame::kNoApp);
    EXPECT_EQ(live.Stat(kAppDns, AppObject::APP_PACKETS), 1.0);

    AppEngine file(HttpAndDns);
    const Marks first = file.Feed(Query(1000, 0));
    const Marks second = file.Feed(Query(1001, 0));
    EXPECT_EQ(first.appId, kAppDns);
    EXPECT_EQ(first.flowSerial, 0u);
    EXPECT_EQ(second.flowSerial, 1u);
}

// A full table with no flow idle long enough refuses new conversations: they and
// their frames are counted where the user reads the application's counters (and in
// the layer's totals), and the first refusal is logged, once.
TEST(AppObjBaseTest, RefusedFlowsAndTheirPacketsAreCounted) {
    configtest::LogCapture log;
    AppEngine e(DnsWithTwoFlows);
    const uint64_t t0 = 100 * kSecond;
    // Six client ports ask and are answered, three rounds within 20 s.
    uint64_t frames = 0;
    for (int round = 0; round < 3; ++round) {
        for (uint16_t port = 1000; port < 1006; ++port) {
            const uint64_t time = t0 + uint64_t(round) * kSecond + port * kMs;
            e.Feed(Query(port, time));
            e.Feed(Udp(53, port, 60, time + kMs, true));
            frames += 2;
        }
    }
    EXPECT_EQ(Dns(e, AppObject::APP_CURRENT_FLOWS), 2.0);
    EXPECT_EQ(Dns(e, AppObject::APP_PACKETS), 12.0);
    EXPECT_EQ(Dns(e, AppObject::APP_REFUSED_FLOWS), 4.0);
    EXPECT_EQ(Dns(e, AppObject::APP_REFUSED_PACKETS), 24.0);
    EXPECT_EQ(Dns(e, AppObject::APP_PACKETS) + Dns(e, AppObject::APP_REFUSED_PACKETS), double(frames));
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kRefusedFlows), 4.0);
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kRefusedPackets), 24.0);
    const EngineRegistry& registry = e.engine->GetRegistry();
    EXPECT_EQ(registry.GetStatisticName(MakeStatisticId(kAppDns, AppObject::APP_REFUSED_FLOWS)),
              L"Refused Flows");
    EXPECT_EQ(registry.GetStatisticName(MakeStatisticId(kAppDns, AppObject::APP_REFUSED_PACKETS)),
              L"Refused Packets");
    const std::string text = log.Text();
    const size_t first = text.find("DNS");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("refused"), std::string::npos) << text;
    EXPECT_EQ(text.find("DNS", first + 1), std::string::npos) << "logged more than once: " << text;

    e.engine->Clear();
    EXPECT_EQ(Dns(e, AppObject::APP_REFUSED_FLOWS), 0.0);
    EXPECT_EQ(Dns(e, AppObject::APP_REFUSED_PACKETS), 0.0);
}

// The clock stepped back an hour: flows last seen before the step are still aged,
// 300 s after the step, instead of an hour later; flows seen since age as usual.
TEST(AppObjBaseTest, FlowsSeenBeforeTheClockSteppedBackStillAge) {
    const uint64_t t0 = 10000 * kSecond;
    const uint64_t back = t0 - 3600 * kSecond;
    AppEngine e(HttpAndDns);
    e.Feed(Query(1000, t0));
    e.engine->OnTimer(t0 + kSecond, kSecond);
    e.Feed(Query(1001, back));  // the clock now reads an hour earlier
    e.engine->OnTimer(back + 2 * kSecond, 2 * kSecond);
    e.Feed(Query(1001, back + 100 * kSecond));
    e.engine->OnTimer(back + 250 * kSecond, kSecond);
    EXPECT_EQ(Dns(e, AppObject::APP_ACTIVE_FLOWS), 2.0);
    e.engine->OnTimer(back + 301 * kSecond, kSecond);
    const std::vector<AppFlow*> flows = e.Flows(kAppDns);
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_FALSE(flows[0]->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE));
    EXPECT_TRUE(flows[1]->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE));
    e.engine->OnTimer(back + 401 * kSecond, kSecond);
    EXPECT_FALSE(flows[1]->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE));
    EXPECT_EQ(Dns(e, AppObject::APP_ACTIVE_FLOWS), 0.0);
}

TEST(AppObjBaseTest, ClearEmptiesFlowsAndCounts) {
    AppEngine e(HttpAndDns);
    e.Feed(Query(1000, 0));
    const uint32_t generation = e.Application(kAppDns)->GetResetGeneration();
    e.Feed(Query(1001, kSecond));
    EXPECT_EQ(e.Application(kAppDns)->GetResetGeneration(), generation) << "frames leave it alone";
    e.engine->Clear();
    EXPECT_EQ(e.Application(kAppDns)->GetResetGeneration(), generation + 1) << "the flows were freed";
    EXPECT_EQ(e.Flows(kAppDns).size(), 0u);
    for (uint32_t counter = 0; counter <= AppObject::APP_LAST_TIME; ++counter) {
        EXPECT_EQ(Dns(e, counter), 0.0) << counter;
    }
    EXPECT_EQ(e.Feed(Query(1000, kSecond)).appId, kAppDns);
    EXPECT_EQ(Dns(e, AppObject::APP_PACKETS), 1.0);
}

TEST(AppObjBaseTest, RegistersItsModuleAndCounters) {
    AppEngine e(HttpAndDns);
    const EngineRegistry& registry = e.engine->GetRegistry();
    EXPECT_EQ(registry.GetModuleTitle(MakeStatisticId(kAppDns, 0)), L"DNS");
    EXPECT_EQ(registry.GetStatisticName(MakeStatisticId(kAppDns, AppObject::APP_RECYCLED_FLOWS)),
              L"Recycled Flows");
    EXPECT_EQ(registry.GetStatisticType(MakeStatisticId(kAppDns, AppObject::APP_PACKETS)), COUNTER_COUNT);
    EXPECT_EQ(registry.GetStatisticType(MakeStatisticId(kAppDns, AppObject::APP_ACTIVE_FLOWS)),
              COUNTER_VALUE);
    EXPECT_TRUE(registry.GetStatisticName(MakeStatisticId(kAppDns, AppObject::APP_LAST_TIME)).empty());
    EXPECT_TRUE(registry.GetStatisticName(MakeStatisticId(kAppPending, 0)).empty());
    // The utilisations, and they alone, are registered as percentages, the
    // application's own counters included.
    for (const StatisticInfo& statistic : registry.GetStatistics()) {
        const bool utilisation = statistic.name.ends_with(L"Utilization");
        EXPECT_EQ(registry.GetStatisticUnit(statistic.id), utilisation ? L"%" : L"") << statistic.id;
    }
    EXPECT_EQ(registry.GetStatisticUnit(MakeStatisticId(kAppDns, AppObject::APP_AVERAGE_UTILIZATION)), L"%");
}

}  // namespace
