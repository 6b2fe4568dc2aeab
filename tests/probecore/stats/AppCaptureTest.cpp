// The DNS and HTTP applications over the shared captures, compared with tshark's
// dns,tree and http,tree answers and the per-frame reference tables beside them.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ProtocolTestSupport.h"
#include "StatsTestSupport.h"
#include "probecore/config/NameResolver.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/stats/AppObjDns.h"
#include "probecore/stats/AppObjHttp.h"
#include "probecore/stats/HttpPage.h"

using namespace prototest;

namespace {

// The count of the first row named label in the tshark tree titled title ("DNS:",
// "HTTP/Packet Counter:"); 0 when the tree has no such row (tshark leaves out rows
// it never counted).
uint64_t TreeCount(const std::string& stats, const std::string& title, const std::string& label) {
    std::istringstream in(stats.substr(stats.find(title + "\n")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind("=====", 0) != 0) {
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, label.size(), label) == 0 &&
            line.compare(start + label.size(), 2, "  ") == 0) {
            return std::stoull(line.substr(start + label.size()));
        }
    }
    return 0;
}

struct Replayed {
    explicit Replayed(const std::string& name) : app(10000) {
        statstest::Replay(name, *app.engine);
        app.engine->Finish();
        stats = statstest::ReadText(capturetest::CapturePath(name + ".stats.txt"));
    }
    double Dns(uint32_t counter) const { return app.Stat(kAppDns, counter); }
    double Http(uint32_t counter) const { return app.Stat(kAppHttp, counter); }

    ProtocolEngine app;
    std::string stats;
};

// tshark counts every message in each row of its tree, queries and responses alike;
// our counters count queries by kind and responses by result. In these captures every
// query is a standard query and is answered once, with its question repeated, so:
// queries = "Query"; reverse queries = half the PTR rows; successful responses = "No
// error" less the queries (whose rcode field is 0); failed = the other responses.
TEST(AppCaptureTest, DnsCountersAgreeWithTheDnsTree) {
    for (const char* name : {"dns.pcap", "dns.enc", "mixed.pcap", "http.pcap", "icmp-frag.pcap"}) {
        SCOPED_TRACE(name);
        const Replayed run(name);
        const auto tree = [&](const std::string& label) { return TreeCount(run.stats, "DNS:", label); };
        const uint64_t queries = tree("Query");
        const uint64_t responses = tree("Response");
        ASSERT_EQ(tree("Standard query"), queries + responses);
        ASSERT_EQ(tree("Total Packets"), queries + responses);
        const uint64_t reverse = tree("PTR (domain name PoinTeR)") / 2;
        const uint64_t successful = tree("No error") - queries;
        if (std::string(name).starts_with("dns.")) {
            // The reading of the tree itself: 15 queries, one of them reverse, two NXDOMAIN.
            ASSERT_EQ(queries, 15u);
            ASSERT_EQ(reverse, 1u);
            ASSERT_EQ(successful, 13u);
        }

        EXPECT_EQ(run.Dns(AppObjDns::kTotalQueries), double(queries));
        EXPECT_EQ(run.Dns(AppObjDns::kStandardQueries), double(queries));
        EXPECT_EQ(run.Dns(AppObjDns::kReverseQueries), double(reverse));
        EXPECT_EQ(run.Dns(AppObjDns::kForwardQueries), double(queries - reverse));
        EXPECT_EQ(run.Dns(AppObjDns::kSuccessfulQueries), double(successful));
        EXPECT_EQ(run.Dns(AppObjDns::kFailedQueries), double(responses - successful));
        EXPECT_EQ(run.Dns(AppObjDns::kNoSuchName), double(tree("No such name")));
        EXPECT_EQ(run.Dns(AppObjDns::kServerFailure), double(tree("Server failure")));
        EXPECT_EQ(run.Dns(AppObjDns::kRefused), double(tree("Refused")));
    }
}

// The answers of dns.pcap (A records of www and mail, a PTR for 10.99.1.20) reach name
// resolution through the engine: its facade's resolver asks the DNS application.
TEST(AppCaptureTest, DnsAnswersNameAddressesForTheResolver) {
    VaEngineLocal engine(0, 0, 1);
    ASSERT_TRUE(engine.EnableApplication(kAppDns, 10000, TRANSPORT_UDP, "53"));
    engine.GetCore().Initialize();
    statstest::ForEachFrame("dns.pcap", engine.GetCore().GetCrcLength(),
                            [&](ConstructFrame& frame, const FrameData&) { engine.Process(frame); });
    engine.GetCore().Finish();

    std::vector<std::string> table;
    engine.GetAppObj(kAppDns)->GetStringTable(0, table);
    const std::vector<std::string> expected{"10.99.1.20", "www.shop.test", "10.99.1.25", "mail.shop.test"};
    EXPECT_EQ(table, expected);

    const NameResolver& resolver = *engine.GetNameResolver();
    const uint8_t www[4] = {10, 99, 1, 20}, mail[4] = {10, 99, 1, 25}, client[4] = {10, 99, 1, 10};
    EXPECT_EQ(resolver.GetName(Address(Address::IPV4, www)), wxString("www.shop.test"));
    EXPECT_EQ(resolver.GetName(Address(Address::IPV4, mail)), wxString("mail.shop.test"));
    EXPECT_EQ(resolver.GetName(Address(Address::IPV4, client)), wxString("10.99.1.10"));
}

// Requests per method and error responses: only on the configured ports (TCP 80 and
// 8080; tshark's tree also counts SSDP over UDP and HTTP on other ports), and only a
// message that starts a segment (no reassembly; tshark's fields table is made without
// it too). Where every request is on port 80 the counts equal the tree's.
TEST(AppCaptureTest, HttpCountersAgreeWithTheHttpTree) {
    for (const char* name : {"http.pcap", "http.enc", "http-nsec.pcap", "mixed.pcap", "ssdp.pcap"}) {
        SCOPED_TRACE(name);
        const Replayed run(name);
        const capturetest::ReferenceTable fields(capturetest::CapturePath(std::string(name) + ".fields.tsv"));
        uint64_t gets = 0, posts = 0, puts = 0, errors = 0, otherPorts = 0;
        std::set<std::string> pages;
        for (size_t row = 0; row < fields.Rows(); ++row) {
            const std::string method = fields.Get(row, "http.request.method");
            const std::string dstPort = fields.Get(row, "tcp.dstport");
            const std::string srcPort = fields.Get(row, "tcp.srcport");
            const bool toServer = dstPort == "80" || dstPort == "8080";
            if (!method.empty() && !toServer) {
                ++otherPorts;
                continue;
            }
            if (method == "GET" || method == "POST" || method == "PUT") {
                (method == "GET" ? gets : method == "POST" ? posts : puts) += 1;
                // No request here carries a referer: each (client, URL) is a page.
                pages.insert(fields.First(row, "ip.src") + " http://" + fields.Get(row, "http.host") +
                             fields.Get(row, "http.request.uri"));
            }
            const std::string code = fields.Get(row, "http.response.code");
            if (!code.empty() && (srcPort == "80" || srcPort == "8080") && std::stoi(code) >= 400) {
                ++errors;
            }
        }
        EXPECT_EQ(run.Http(AppObjHttp::kGetRequests), double(gets));
        EXPECT_EQ(run.Http(AppObjHttp::kPostRequests), double(posts));
        EXPECT_EQ(run.Http(AppObjHttp::kPutRequests), double(puts));
        EXPECT_EQ(run.Http(AppObjHttp::kTotalRequests), double(gets + posts + puts));
        EXPECT_EQ(run.Http(AppObjHttp::kTotalErrors), double(errors));
        EXPECT_EQ(run.Http(AppObjHttp::kPageCount), double(pages.size()));

        const auto tree = [&](const std::string& label) { return TreeCount(run.stats, "HTTP/Packet Counter:", label); };
        EXPECT_EQ(run.Http(AppObjHttp::kClientErrors), double(tree("4xx: Client Error")));
        EXPECT_EQ(run.Http(AppObjHttp::kServerErrors), double(tree("5xx: Server Error")));
        if (otherPorts == 0) {
            EXPECT_EQ(run.Http(AppObjHttp::kGetRequests), double(tree("GET")));
            EXPECT_EQ(run.Http(AppObjHttp::kPostRequests), double(tree("POST")));
            EXPECT_EQ(run.Http(AppObjHttp::kPutRequests), double(tree("PUT")));
        }
    }
}

// Each page of http.pcap, by URL: the requests of the two connections to the same
// URLs within a minute count for one page.
TEST(AppCaptureTest, HttpPagesOfTheCapture) {
    const Replayed run("http.pcap");
    const AppObjHttp& http = static_cast<const AppObjHttp&>(*run.app.engine->GetApp().GetApplication(kAppHttp));
    std::map<std::string, uint32_t> requests;
    for (uint32_t i = 0; const void* item = http.GetTableItem(AppObjHttp::kPageTable, i); ++i) {
        const HttpPage& page = *static_cast<const HttpPage*>(item);
        requests[page.url.Get()] = 1 + page.subUrls;
        EXPECT_EQ(page.client.Load().ToString(), "10.99.1.10");
    }
    const std::map<std::string, uint32_t> expected{
        {"http://www.shop.test/", 2},          {"http://www.shop.test/style.css", 1},
        {"http://www.shop.test/img/logo.gz", 1}, {"http://www.shop.test/docs/gpl.html", 2},
        {"http://www.shop.test/api/order", 1}, {"http://www.shop.test/api/search", 1},
        {"http://www.shop.test/api/items", 2}, {"http://www.shop.test/login", 1},
        {"http://www.shop.test/upload", 1},
    };
    EXPECT_EQ(requests, expected);
}

}  // namespace
