// Pending flows: classified later by a content filter or their ports, resolved
// when idle for 60 s or at the end of the input, with every frame and packet mark
// handed to the final application.

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "probecore/engine/Filter.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/RuleData.h"
#include "probecore/stats/AppFlowBase.h"
#include "probecore/stats/AppFlowPending.h"
#include "probecore/stats/AppObjPending.h"

using namespace apptest;

namespace {

AppObjPending& Pending(AppEngine& e) {
    return *e.App().GetPending();
}

// HTTP, and a content application that matches TCP payload starting with "x" at
// port 1 that never comes: its filter only takes tries.
uint16_t g_content = 0;
void HttpAndContent(AppManager& app) {
    HttpAndDns(app);
    RuleDataPort rule;
    rule.SetPorts1(PORT_LIST, "1");
    g_content = app.AddCustomBySmell(L"Never", L"", 100, FilterData::CreateFilter({&rule}), 5);
}

TEST(AppObjPendingTest, ContentFilterIsTriedBeforeThePortsWhileFramesCarryNoPayload) {
    AppEngine e(HttpAndContent);
    e.Feed(Tcp(kSyn, 0));
    e.Feed(Tcp(kSyn | kAck, kMs, 0, false));
    e.Feed(Tcp(kAck, 2 * kMs));
    // No payload yet and the filter has tries left: still pending, ports not tried.
    ASSERT_EQ(Pending(e).GetFlowCount(), 1u);
    const auto& flow = static_cast<const AppFlowPending&>(**Pending(e).GetActiveFlows().begin());
    EXPECT_FALSE(flow.GetPortsTried());
    EXPECT_EQ(flow.GetCandidates().at(0).count, 3u);
    EXPECT_EQ(e.Feed(Tcp(kAck, 3 * kMs, 100)).appId, kAppHttp);
    EXPECT_EQ(Pending(e).GetFlowCount(), 0u);
    ASSERT_EQ(e.Flows(kAppHttp).size(), 1u);
    EXPECT_EQ(Packets(*e.Flows(kAppHttp)[0]), 4u);
    EXPECT_EQ(e.Stat(kAppHttp, AppObject::APP_PACKETS), 4.0);
}

// The packets a flow took while pending are kept for re-marking with the final
// flow; the frames themselves carry the pending flow's mark, the next one the
// final flow's.
TEST(AppObjPendingTest, PacketsFoundWhilePendingAreKeptForTheFinalFlow) {
    AppEngine e(HttpAndContent);
    const Marks syn = e.Feed(Tcp(kSyn, 0), 10);
    const Marks synAck = e.Feed(Tcp(kSyn | kAck, kMs, 0, false), 11);
    e.Feed(Tcp(kAck, 2 * kMs), 12);
    EXPECT_EQ(syn.appId, kAppPending);
    EXPECT_EQ(synAck.appId, kAppPending);
    EXPECT_EQ(syn.flowSerial, synAck.flowSerial);
    const auto& pending = static_cast<const AppFlowPending&>(**Pending(e).GetActiveFlows().begin());
    EXPECT_EQ(pending.GetPackets(), (std::vector<uint32_t>{10, 11, 12}));
    const Marks data = e.Feed(Tcp(kAck, 3 * kMs, 100), 13);
    EXPECT_EQ(data.appId, kAppHttp);
    EXPECT_NE(data.flowSerial, syn.flowSerial);
    EXPECT_EQ(static_cast<const AppFlowBase&>(*e.Flows(kAppHttp).at(0)).GetSerial(), data.flowSerial);

    // Without a flow index nothing is kept.
    AppEngine live(HttpAndContent, false);
    live.Feed(Tcp(kSyn, 0), 10);
    const auto& unkept = static_cast<const AppFlowPending&>(**Pending(live).GetActiveFlows().begin());
    EXPECT_TRUE(unkept.GetPackets().empty());
}

TEST(AppObjPendingTest, UnknownPortsGoToOthersWithTheSecondFrame) {
    AppEngine e(HttpAndDns);
    Segment udp = Udp(1025, 4444, 10);
    e.Feed(udp);
    ASSERT_EQ(Pending(e).GetFlowCount(), 1u);
    EXPECT_TRUE(static_cast<const AppFlowPending&>(**Pending(e).GetActiveFlows().begin()).GetPortsTried());
    udp.time = kMs;
    EXPECT_EQ(e.Feed(udp).appId, kAppOthers);
    ASSERT_EQ(e.Flows(kAppOthers).size(), 1u);
    EXPECT_EQ(Packets(*e.Flows(kAppOthers)[0]), 2u);
}

// A pending flow idle for more than 60 s, or one still pending at the end of the
// input, goes to the application its ports give, or to "Others".
TEST(AppObjPendingTest, ResolvedWhenIdleAndAtTheEnd) {
    struct Row {
        const char* name;
        uint16_t port;
        uint64_t idle;  // 0: Finish
        uint16_t app;
        bool pending;  // still pending afterwards
        bool active;
    };
    const Row rows[] = {
        {"idle 60 s", 80, 60 * kSecond, 0, true, true},
        {"idle 60 s + 1 ns, port 80", 80, 60 * kSecond + 1, kAppHttp, false, false},
        {"idle 60 s + 1 ns, port 81", 81, 60 * kSecond + 1, kAppOthers, false, false},
        {"end of input, port 80", 80, 0, kAppHttp, false, true},
        {"end of input, port 81", 81, 0, kAppOthers, false, true},
    };
    for (const Row& row : rows) {
        AppEngine e(HttpAndDns);
        e.Feed(Tcp(kSyn, 5 * kSecond, 0, true, row.port));
        if (row.idle != 0) {
            e.engine->OnTimer(5 * kSecond + row.idle, row.idle);
        } else {
            e.engine->Finish();
        }
        EXPECT_EQ(Pending(e).GetFlowCount(), row.pending ? 1u : 0u) << row.name;
        EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), row.active ? 1.0 : 0.0) << row.name;
        if (row.pending) {
            continue;
        }
        const std::vector<AppFlow*> flows = e.Flows(row.app);
        ASSERT_EQ(flows.size(), 1u) << row.name;
        EXPECT_EQ(flows[0]->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE), row.active) << row.name;
        EXPECT_EQ(Packets(*flows[0]), 1u) << row.name;
        EXPECT_EQ(e.Stat(row.app, AppObject::APP_PACKETS), 1.0) << row.name;
        EXPECT_EQ(e.Stat(row.app, AppObject::APP_ACTIVE_FLOWS), row.active ? 1.0 : 0.0) << row.name;
        // An active one continues: its next frame finds it.
        if (row.active) {
            e.Feed(Tcp(kAck, 6 * kSecond, 10, true, row.port));
            EXPECT_EQ(Packets(*flows[0]), 2u) << row.name;
        }
    }
}

TEST(AppObjPendingTest, SynOnAnEstablishedPendingFlowStartsAnotherOne) {
    AppEngine e(HttpAndContent);
    Segment ack = Tcp(kAck, 0, 0, true, 81);
    e.Feed(ack);  // established, no payload: pending
    const Marks syn = e.Feed(Tcp(kSyn, kMs, 0, true, 81));
    EXPECT_EQ(syn.appId, kAppPending);
    EXPECT_EQ(Pending(e).GetFlowCount(), 1u);
    // The old one was resolved as finished: into "Others" (port 81 is nobody's).
    ASSERT_EQ(e.Flows(kAppOthers).size(), 1u);
    EXPECT_FALSE(e.Flows(kAppOthers)[0]->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE));
    EXPECT_EQ(e.Stat(kAppOthers, AppObject::APP_PACKETS), 1.0);
}

// A full pending table takes over its least recently used flow once that has idled
// for 20 s; what the flow counted goes to "Others".
TEST(AppObjPendingTest, FullTableTakesOverAfter20Seconds) {
    AppEngine e(HttpAndDns, false);
    const uint32_t full = AppObjPending::kMaxPendingFlows;
    for (uint32_t n = 0; n < full; ++n) {
        Segment syn = Tcp(kSyn, kSecond + n, 0, true, 81);
        syn.src = uint8_t(10 + n / 60000);
        syn.srcPort = uint16_t(1024 + n % 60000);
        e.Feed(syn);
    }
    ASSERT_EQ(Pending(e).GetFlowCount(), full);
    // From 10.0.0.1: a conversation the table does not hold. The oldest flow's last
    // frame came at 1 s.
    Segment late = Tcp(kSyn, kSecond + 20 * kSecond - 1, 0, true, 81);
    e.Feed(late);
    EXPECT_EQ(Pending(e).GetFlowCount(), full);
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), double(full));
    EXPECT_EQ(e.Stat(kAppOthers, AppObject::APP_PACKETS), 0.0);
    late.time = kSecond + 20 * kSecond;
    e.Feed(late);
    EXPECT_EQ(Pending(e).GetFlowCount(), full);
    EXPECT_EQ(e.Stat(kAppOthers, AppObject::APP_PACKETS), 1.0);
    EXPECT_EQ(e.Stat(kAppOthers, AppObject::APP_ACTIVE_FLOWS), 1.0);
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), double(full + 1));
}

}  // namespace
