// The application manager: classification of new flows by content, port and
// later resolution, flow lookup in both directions, a new connection on old
// ports, configuration and the global statistics.

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/Filter.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/RuleData.h"
#include "probecore/stats/AppFlowBase.h"
#include "probecore/stats/AppObjPending.h"

using namespace apptest;

namespace {

// One row: segments in order, then the application that must hold the one flow,
// the frames it counted, and the first segment's direction mark.
struct ClassifyCase {
    const char* name;
    std::vector<Segment> segments;
    uint16_t app;
    uint64_t packets;
    uint8_t direction;
};

TEST(AppManagerTest, ClassifiesNewFlows) {
    const ClassifyCase cases[] = {
        // No payload in the SYN: pending; the SYN-ACK's port lookup names HTTP and
        // both frames are counted there, the third by the HTTP flow itself.
        {"SYN, SYN-ACK, ACK to port 80",
         {Tcp(kSyn, 0), Tcp(kSyn | kAck, kMs, 0, false), Tcp(kAck, 2 * kMs)},
         kAppHttp,
         3,
         1},
        {"data to port 8080 at once",
         {[] {
             Segment s = Tcp(kAck, 0, 100);
             s.dstPort = 8080;
             return s;
         }()},
         kAppHttp,
         1,
         1},
        // The destination port has no application, the source port does: the source
        // is the server.
        {"UDP from port 53", {Udp(53, 4000, 40)}, kAppDns, 1, 0},
        {"UDP to port 53", {Udp(4000, 53, 40)}, kAppDns, 1, 1},
        // A TCP port is no UDP port: pending with its ports tried, then "Others".
        {"UDP to TCP port 80", {Udp(1025, 80, 40), Udp(80, 1025, 40, kMs, true)}, kAppOthers, 2, 1},
        {"TCP to UDP port 53",
         {[] {
             Segment s = Tcp(kAck, 0, 10);
             s.dstPort = 53;
             return s;
         }()},
         kAppPending,
         1,
         1},
        // A connection already open, first seen at the server's pure ACK: the port
        // map names the source as the server without payload too.
        {"the server's ACK from port 80", {Tcp(kAck, 0, 0, false)}, kAppPending, 1, 0},
        // No application's port: the lower port's side is the server.
        {"the server's ACK from port 22",
         {[] {
             Segment s = Tcp(kAck, 0, 0, false, 22);
             s.dstPort = 40000;
             return s;
         }()},
         kAppPending,
         1,
         0},
    };
    for (const ClassifyCase& c : cases) {
        AppEngine e(HttpAndDns);
        // Only a new flow's frame gets a direction: it says where the server is.
        EXPECT_EQ(e.Feed(c.segments[0]).direction, c.direction) << c.name;
        for (size_t i = 1; i < c.segments.size(); ++i) {
            e.Feed(c.segments[i]);
        }
        if (c.app == kAppPending) {
            EXPECT_EQ(e.App().GetPending()->GetFlowCount(), 1u) << c.name;
            continue;
        }
        const std::vector<AppFlow*> flows = e.Flows(c.app);
        ASSERT_EQ(flows.size(), 1u) << c.name;
        EXPECT_EQ(Packets(*flows[0]), c.packets) << c.name;
        EXPECT_EQ(e.Stat(c.app, AppObject::APP_PACKETS), double(c.packets)) << c.name;
        EXPECT_EQ(e.App().GetPending()->GetFlowCount(), 0u) << c.name;
        EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), 1.0) << c.name;
    }
}

TEST(AppManagerTest, ServerSideFollowsTheDirection) {
    AppEngine e(HttpAndDns);
    e.Feed(Udp(53, 4000, 40));
    e.Feed(Udp(4000, 53, 30, kMs, true));  // the reply finds the same flow
    const std::vector<AppFlow*> flows = e.Flows(kAppDns);
    ASSERT_EQ(flows.size(), 1u);
    const AppFlowBase& flow = *static_cast<AppFlowBase*>(flows[0]);
    EXPECT_EQ(flow.GetServerIp(), Address(Address::IPV4, "\x0a\x00\x00\x01"));
    EXPECT_EQ(flow.GetServerPort(), 53);
    EXPECT_EQ(flow.GetClientPort(), 4000);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_CLIENT), 1u);
    EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_SERVER), 1u);
    EXPECT_EQ(flow.AppFlowBase::GetDescription(), "10.0.0.2/4000 <--> 10.0.0.1/53");
    EXPECT_EQ(flow.GetStringAttr(AppFlow::FLOW_STRING_SERVER_IP), std::string("\x0a\x00\x00\x01", 4));
    EXPECT_EQ(flow.GetStringAttr(AppFlow::FLOW_STRING_SERVER_MAC),
              std::string("\x02\x00\x00\x00\x00\x01", 6));
}

TEST(AppManagerTest, SynOnAKnownFlow) {
    struct Row {
        const char* name;
        std::vector<Segment> before;  // then a SYN to the same ports
        size_t httpFlows;             // afterwards
    };
    const Row rows[] = {
        {"a repeated SYN stays on its flow", {Tcp(kSyn, 0), Tcp(kSyn | kAck, kMs, 0, false)}, 1},
        {"established", {Tcp(kAck, 0, 10)}, 2},
        {"closed", {Tcp(kAck, 0, 10), Tcp(kFin | kAck, kMs)}, 2},
    };
    for (const Row& row : rows) {
        AppEngine e(HttpAndDns);
        for (const Segment& s : row.before) {
            e.Feed(s);
        }
        const Marks syn = e.Feed(Tcp(kSyn, 10 * kMs));
        e.Feed(Tcp(kSyn | kAck, 11 * kMs, 0, false));
        const std::vector<AppFlow*> flows = e.Flows(kAppHttp);
        ASSERT_EQ(flows.size(), row.httpFlows) << row.name;
        EXPECT_EQ(syn.appId, row.httpFlows == 1 ? kAppHttp : kAppPending) << row.name;
        // The old flow left use; the new one is in use.
        EXPECT_EQ(flows.front()->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE), row.httpFlows == 1) << row.name;
        EXPECT_TRUE(flows.back()->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE)) << row.name;
        EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), 1.0) << row.name;
    }
}

// A SYN-ACK repeated after the handshake (its ACK was lost) belongs to the
// connection: only a SYN without ACK starts a new conversation on known ports.
TEST(AppManagerTest, ARepeatedSynAckAfterTheHandshakeStaysOnItsFlow) {
    AppEngine e(HttpAndDns);
    e.Feed(Tcp(kSyn, 0));
    e.Feed(Tcp(kSyn | kAck, kMs, 0, false));
    e.Feed(Tcp(kAck, 2 * kMs));
    e.Feed(Tcp(kAck, 3 * kMs, 100));
    e.Feed(Tcp(kSyn | kAck, 4 * kMs, 0, false));
    e.Feed(Tcp(kAck, 5 * kMs));
    const std::vector<AppFlow*> flows = e.Flows(kAppHttp);
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_TRUE(flows[0]->GetBoolAttr(AppFlow::FLOW_BOOL_ACTIVE));
    EXPECT_EQ(flows[0]->GetIntAttr(AppFlow::FLOW_INT_SERVER_PORT), 80u);
    EXPECT_EQ(Packets(*flows[0]), 6u);
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), 1.0);
}

TEST(AppManagerTest, CustomApplicationsByPortAndByContent) {
    AppManager* manager = nullptr;
    uint16_t byPort = 0, byContent = 0;
    AppEngine e([&](AppManager& app) {
        manager = &app;
        HttpAndDns(app);
        byPort = app.AddCustomByPort(L"Game", L"A game", 100, 3, "7000-7001");
        // Content: anything to or from port 9999, on the frames a port rule sees.
        RuleDataPort rule;
        rule.SetPorts1(PORT_LIST, "9999");
        byContent = app.AddCustomBySmell(L"Chat", L"", 100, FilterData::CreateFilter({&rule}), 5);
    });
    EXPECT_EQ(byPort, 1009);
    EXPECT_EQ(byContent, 1010);
    EXPECT_EQ(e.App().GetAppObject(byPort)->GetName(), L"Game");
    EXPECT_EQ(e.engine->GetRegistry().GetModuleTitle(MakeStatisticId(byContent, 0)), L"Chat");

    e.Feed(Udp(1025, 7001, 10));
    Segment tcp = Tcp(kAck, 0, 10);
    tcp.dstPort = 7000;
    e.Feed(tcp);
    EXPECT_EQ(e.Flows(byPort).size(), 2u);

    // Content before ports: port 80 too, but the filter claims it first.
    Segment chat = Tcp(kAck, 0, 10);
    chat.srcPort = 9999;
    e.Feed(chat);
    EXPECT_EQ(e.Flows(byContent).size(), 1u);
    EXPECT_TRUE(e.Flows(kAppHttp).empty());
}

TEST(AppManagerTest, Configuration) {
    AppEngine plain;
    // Without a configured "Others" one is made with 2000 flows; pending is never found.
    ASSERT_NE(plain.Application(kAppOthers), nullptr);
    EXPECT_EQ(plain.Application(kAppOthers)->GetMaxFlows(), 2000u);
    EXPECT_EQ(plain.App().GetAppObject(kAppPending), nullptr);
    EXPECT_EQ(plain.App().AddApplication(1099, 10, 3, "1"), 0);

    AppEngine configured([](AppManager& app) {
        EXPECT_EQ(app.AddApplication(kAppOthers, 70, 3, "0"), kAppOthers);
        EXPECT_EQ(app.AddApplication(kAppPop3, 10, 2, "109-110"), kAppPop3);
    });
    EXPECT_EQ(configured.Application(kAppOthers)->GetMaxFlows(), 70u);
    EXPECT_EQ(configured.App().GetPortMap().Lookup(109, 2), kAppPop3);
    EXPECT_EQ(configured.App().GetPortMap().Lookup(110, 2), kAppPop3);
    EXPECT_EQ(configured.App().GetPortMap().Lookup(110, 1), PortMap::kNoApp);
    EXPECT_EQ(configured.App().GetPortMap().Lookup(0, 3), PortMap::kNoApp);  // "Others" enters no port
    EXPECT_EQ(configured.Application(kAppPop3)->GetModuleKey(), L"app.POP3");
    EXPECT_EQ(configured.Application(kAppOthers)->GetModuleKey(), L"app.others");

    // A flow limit from a file is bounded where the room is reserved.
    AppEngine huge([](AppManager& app) { app.AddApplication(kAppSmtp, 4000000000u, 2, "25"); });
    EXPECT_EQ(huge.Application(kAppSmtp)->GetMaxFlows(), AppObjBase::kMaxFlowLimit);
}

TEST(AppManagerTest, GlobalStatisticsAndClear) {
    AppEngine e(HttpAndDns);
    e.Feed(Tcp(kAck, 0, 10));
    e.Feed(Udp(4000, 53, 10));
    e.Feed(Tcp(kSyn, 0));  // a new connection on its ports: the HTTP flow leaves use
    Segment pending = Tcp(kSyn, 0);
    pending.srcPort = 2000;
    e.Feed(pending);
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), 3.0);
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kCurrentFlows), 4.0);  // HTTP 1, DNS 1, pending 2
    // Gauges: history must not difference them.
    EXPECT_EQ(e.engine->GetRegistry().GetStatisticType(MakeStatisticId(kModuleAppGlobal, 0)), COUNTER_VALUE);
    EXPECT_EQ(e.engine->GetRegistry().GetStatisticType(MakeStatisticId(kModuleAppGlobal, 1)), COUNTER_VALUE);
    EXPECT_EQ(e.Stat(kModuleAppGlobal, 2), 0.0);
    EXPECT_EQ(e.Stat(1500, 0), 0.0);

    e.engine->Clear();
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kActiveFlows), 0.0);
    EXPECT_EQ(e.Stat(kModuleAppGlobal, AppManager::kCurrentFlows), 0.0);
    EXPECT_EQ(e.Stat(kAppHttp, AppObject::APP_PACKETS), 0.0);
    EXPECT_EQ(e.Feed(Tcp(kAck, kSecond, 10)).appId, kAppHttp);  // ports still classify
}

}  // namespace

// A capture that begins in the middle of a handshake (a monitor reset under
// traffic) first sees the server's SYN-ACK: its source is the server, whatever
// the ports say, and the flow keeps that side for the rest of the connection.
TEST(AppManagerTest, AFlowFirstSeenAtItsSynAckHasTheSynAckSenderAsServer) {
    struct Row {
        const char* name;
        uint16_t port;  // the server's
        uint16_t app;
    };
    const Row rows[] = {
        {"HTTP on 80", 80, kAppHttp},
        {"HTTP on 8080", 8080, kAppHttp},
        {"a port no application knows", 5555, kAppOthers},
    };
    for (const Row& row : rows) {
        AppEngine e(HttpAndDns);
        // 10.0.0.2:port answers 10.0.0.1:1025; the client then acknowledges,
        // sends a request and gets a reply.
        const Marks first = e.Feed(Tcp(kSyn | kAck, 0, 0, false, row.port));
        EXPECT_EQ(first.direction, 0) << row.name << ": the source is the server";
        e.Feed(Tcp(kAck, kMs, 0, true, row.port));
        e.Feed(Tcp(kAck | 0x08, 2 * kMs, 120, true, row.port));
        e.Feed(Tcp(kAck | 0x08, 3 * kMs, 900, false, row.port));
        const std::vector<AppFlow*> flows = e.Flows(row.app);
        ASSERT_EQ(flows.size(), 1u) << row.name;
        const AppFlowBase& flow = *static_cast<AppFlowBase*>(flows[0]);
        EXPECT_EQ(flow.GetServerIp(), Address(Address::IPV4, "\x0a\x00\x00\x02")) << row.name;
        EXPECT_EQ(flow.GetServerPort(), row.port) << row.name;
        EXPECT_EQ(flow.GetClientIp(), Address(Address::IPV4, "\x0a\x00\x00\x01")) << row.name;
        EXPECT_EQ(flow.GetClientPort(), 1025) << row.name;
        // The SYN-ACK and the reply went to the client, the ACK and the request to the server.
        EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_CLIENT), 2u) << row.name;
        EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_SERVER), 2u) << row.name;
        const uint64_t header = SegmentBytes(Tcp(kAck, 0)).size() + VaEngine::kCrcLength;
        EXPECT_EQ(flow.GetU64Attr(AppFlow::FLOW_U64_BYTES_TO_CLIENT), 2 * header + 900) << row.name;
        EXPECT_EQ(e.App().GetPending()->GetFlowCount(), 0u) << row.name;
    }
}
