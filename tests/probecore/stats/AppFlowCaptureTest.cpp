// The shared captures (and a capture with real loss, files/tcp-loss.pcap) replayed
// through a real engine with the built-in applications as they ship, compared with
// what tshark finds: every TCP connection of files/app-flows.tsv (made by
// files/make_app_flows.py) with its frames each way, set-up time and
// retransmissions, and each application's flows, frames and bytes against the
// conversations of the .stats.txt reports.
//
// Where the definitions differ: our flows age out after 300 s idle and tshark's
// conversations never do (no capture here idles that long); our bytes count the 4
// check-sequence bytes the captures do not store; our flow key has no IP
// protocol, so a TCP and a UDP conversation on the same addresses and ports would
// be one flow (none of these captures has one).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "probecore/stats/AppFlowBase.h"
#include "probecore/stats/AppManager.h"

using namespace statstest;

namespace {

const std::string kLossCapture = std::string(TARVINE_TEST_DIR) + "/probecore/stats/files/tcp-loss.pcap";

// An engine of a trace file with every built-in application on its shipped ports
// ("Others" last, as a first start configures it), after a whole replay of capture
// (a shared capture's name or a path) and Finish.
std::unique_ptr<VaEngine> Analysed(const std::string& capture) {
    auto engine = std::make_unique<VaEngine>(0, 0, 1, VaEngine::kCrcLength);
    AppManager& app = engine->GetApp();
    for (const DefaultApplication& row : AppManager::GetDefaultApplications()) {
        if (row.appType != kAppOthers) {
            app.AddApplication(row.appType, 10000, row.transType, row.ports);
        }
    }
    app.AddApplication(kAppOthers, 10000, TRANSPORT_BOTH, "");
    engine->Initialize();
    Replay(capture, *engine);
    engine->Finish();
    return engine;
}

// The application the shipped ports give a server port.
uint16_t AppOfPort(uint32_t port, bool tcp) {
    if (tcp) {
        return port == 80 || port == 8080   ? kAppHttp
               : port == 25                 ? kAppSmtp
               : port == 109 || port == 110 ? kAppPop3
                                            : kAppOthers;
    }
    return port == 53 ? kAppDns : port == 8000 ? kAppQq : kAppOthers;
}

const AppFlowBase* FindFlow(VaEngine& engine, uint16_t appId, const std::string& client, uint32_t clientPort,
                            uint32_t serverPort) {
    AppObjBase* app = engine.GetApp().GetApplication(appId);
    for (uint32_t i = 0; app != nullptr && app->GetFlow(i) != nullptr; ++i) {
        const auto* flow = static_cast<const AppFlowBase*>(app->GetFlow(i));
        if (flow->GetClientPort() == clientPort && flow->GetServerPort() == serverPort &&
            flow->GetClientIp().ToString() == client) {
            return flow;
        }
    }
    return nullptr;
}

TEST(AppFlowCaptureTest, TcpConnectionsAgreeWithTshark) {
    std::map<std::string, std::unique_ptr<VaEngine>> engines;
    const auto table = FixtureTable("app-flows.tsv");
    EXPECT_GT(table.size(), 20u);
    for (const auto& row : table) {
        const std::string& capture = row.at("capture");
        auto& engine = engines[capture];
        if (!engine) {
            engine = Analysed(capture == "tcp-loss.pcap" ? kLossCapture : capture);
        }
        const uint32_t clientPort = std::stoul(row.at("client_port"));
        const uint32_t serverPort = std::stoul(row.at("server_port"));
        const std::string where = capture + " " + row.at("client") + ":" + row.at("client_port");
        const AppFlowBase* flow =
            FindFlow(*engine, AppOfPort(serverPort, true), row.at("client"), clientPort, serverPort);
        ASSERT_NE(flow, nullptr) << where;
        EXPECT_EQ(flow->GetPacketsToServer(), std::stoull(row.at("to_server"))) << where;
        EXPECT_EQ(flow->GetPacketsToClient(), std::stoull(row.at("to_client"))) << where;
        EXPECT_TRUE(flow->IsActive()) << where;
        // The set-up time is tshark's initial round-trip time: SYN to the ACK that
        // completes the handshake. A Sniffer file's times are ticks of about 0.838
        // us, which our reader and tshark's round differently.
        const uint64_t setup = std::stoull(row.at("setup_ns"));
        const uint64_t ours = flow->GetU64Attr(AppFlow::FLOW_U64_SETUP_TIME);
        const uint64_t tolerance = capture.ends_with(".enc") ? 1000 : 0;
        EXPECT_LE(ours > setup ? ours - setup : setup - ours, tolerance) << where << ": " << ours;
        EXPECT_EQ(flow->GetRetries(), std::stoul(row.at("retransmissions"))) << where;
    }
    EXPECT_EQ(engines.size(), 8u);  // every capture with TCP
}

// Each application's flows, frames and bytes against tshark's conversations of
// its transport whose server port is the application's.
TEST(AppFlowCaptureTest, ApplicationsAgreeWithTsharkConversations) {
    struct Row {
        const char* capture;
        const char* table;
        uint16_t app;
    };
    const Row rows[] = {
        {"http.pcap", "TCP Conversations", kAppHttp},  {"http.enc", "TCP Conversations", kAppHttp},
        {"smtp.pcap", "TCP Conversations", kAppSmtp},  {"pop3.pcap", "TCP Conversations", kAppPop3},
        {"dns.pcap", "UDP Conversations", kAppDns},    {"dns.enc", "UDP Conversations", kAppDns},
        {"mixed.pcap", "TCP Conversations", kAppHttp}, {"mixed.pcap", "TCP Conversations", kAppSmtp},
        {"mixed.pcap", "TCP Conversations", kAppPop3}, {"mixed.pcap", "UDP Conversations", kAppDns},
    };
    for (const Row& row : rows) {
        const std::unique_ptr<VaEngine> engine = Analysed(row.capture);
        const std::string stats = ReadText(capturetest::CapturePath(std::string(row.capture) + ".stats.txt"));
        const bool tcp = std::string(row.table) == "TCP Conversations";
        uint64_t flows = 0, packets = 0;
        for (const auto& conversation : StatsRows(stats, row.table)) {
            ASSERT_EQ(conversation.size(), 14u) << row.capture;
            const std::string& a = conversation[0];
            const std::string& b = conversation[2];
            const uint32_t serverPort = std::stoul(b.substr(b.find(':') + 1));
            if (AppOfPort(serverPort, tcp) != row.app) {
                continue;
            }
            const std::string where = std::string(row.capture) + " " + a;
            const AppFlowBase* flow = FindFlow(*engine, row.app, a.substr(0, a.find(':')),
                                               std::stoul(a.substr(a.find(':') + 1)), serverPort);
            ASSERT_NE(flow, nullptr) << where;
            // "<-" is B (the server) to A, "->" A to B.
            EXPECT_EQ(flow->GetPacketsToClient(), std::stoull(conversation[3])) << where;
            EXPECT_EQ(flow->GetPacketsToServer(), std::stoull(conversation[6])) << where;
            ExpectBytes(flow->GetBytesToClient() - kCheckSequence * flow->GetPacketsToClient(),
                        conversation[4], conversation[5], where);
            ExpectBytes(flow->GetBytesToServer() - kCheckSequence * flow->GetPacketsToServer(),
                        conversation[7], conversation[8], where);
            ++flows;
            packets += std::stoull(conversation[9]);
        }
        const std::string where = std::string(row.capture) + " application " + std::to_string(row.app);
        EXPECT_GT(flows, 0u) << where;
        EXPECT_EQ(engine->GetStatistic(MakeStatisticId(row.app, AppObject::APP_TOTAL_FLOWS)), double(flows))
            << where;
        EXPECT_EQ(engine->GetStatistic(MakeStatisticId(row.app, AppObject::APP_PACKETS)), double(packets))
            << where;
    }
}

// Bytes exactly: every frame of the application's ports in the reference table,
// with its check sequence.
TEST(AppFlowCaptureTest, ApplicationBytesAreFrameLengths) {
    struct Row {
        const char* capture;
        uint16_t app;
        const char* port;
        const char* column;  // tcp.dstport or udp.dstport; the source port column beside it
    };
    const Row rows[] = {
        {"http.pcap", kAppHttp, "80", "tcp"},
        {"smtp.pcap", kAppSmtp, "25", "tcp"},
        {"pop3.pcap", kAppPop3, "110", "tcp"},
        {"dns.pcap", kAppDns, "53", "udp"},
    };
    for (const Row& row : rows) {
        const capturetest::ReferenceTable table(
            capturetest::CapturePath(std::string(row.capture) + ".fields.tsv"));
        uint64_t bytes = 0;
        for (size_t i = 0; i < table.Rows(); ++i) {
            const std::string column = row.column;
            if (table.First(i, column + ".srcport") == row.port ||
                table.First(i, column + ".dstport") == row.port) {
                bytes += std::stoull(table.Get(i, "frame.len")) + kCheckSequence;
            }
        }
        const std::unique_ptr<VaEngine> engine = Analysed(row.capture);
        EXPECT_EQ(engine->GetStatistic(MakeStatisticId(row.app, AppObject::APP_BYTES)), double(bytes))
            << row.capture;
    }
}

}  // namespace
