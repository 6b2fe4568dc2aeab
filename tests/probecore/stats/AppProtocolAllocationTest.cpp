// The DNS, HTTP and QQ decoders allocate nothing per packet once their flows,
// records and buffers exist.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "ProtocolTestSupport.h"
#include "probecore/stats/AppObjDns.h"
#include "probecore/stats/AppObjHttp.h"

using namespace prototest;

namespace {

Bytes DnsMessage(uint16_t id, bool response, const std::string& label) {
    const Bytes name = Bytes{uint8_t(label.size())} + Text(label) + Bytes{4} + Text("test") + Bytes{0};
    Bytes message = Be16(id) + Be16(response ? 0x8180 : 0x0100) + Be16(1) + Be16(response ? 1 : 0) + Be16(0) +
                    Be16(0) + name + Be16(1) + Be16(1);
    if (response) {
        message = message + Bytes{0xc0, 0x0c} + Be16(1) + Be16(1) + Be32(60) + Be16(4) + Bytes{192, 0, 2, 7};
    }
    return message;
}

TEST(AppProtocolAllocationTest, DecodingKnownFlowsAllocatesNothing) {
    ProtocolEngine apps;
    // Each round, parsed ahead: a query with a new id and its answer renaming 192.0.2.7,
    // two requests crediting a page and a resource, an error response, a QQ packet.
    std::vector<std::unique_ptr<nettest::Parsed>> rounds;
    uint64_t time = kStart;
    for (uint16_t n = 0; n < 40; ++n, time += kMs) {
        const std::string label = n % 2 == 0 ? "even" : "odd";
        const auto add = [&](const Bytes& bytes) { rounds.push_back(std::make_unique<nettest::Parsed>(bytes, time)); };
        add(UdpPacket(1, 5000, 2, 53, DnsMessage(n, false, label)));
        add(UdpPacket(2, 53, 1, 5000, DnsMessage(n, true, label)));
        add(TcpPacket(1, 4000, 2, 80, Text("GET /index.html HTTP/1.1\r\nHost: h1\r\nUser-Agent: ua\r\n\r\n")));
        add(TcpPacket(1, 4000, 2, 80,
                      Text("GET /app.js HTTP/1.1\r\nHost: h1\r\nReferer: http://h1/index.html\r\n\r\n")));
        add(TcpPacket(2, 80, 1, 4000, Text("HTTP/1.1 404 Not Found\r\nServer: nginx\r\n\r\n")));
        add(UdpPacket(1, 4000, 2, 8000, Bytes{0x02, 0x0F, 0x4B} + Be16(n) + Be16(1) + Be32(777) + Bytes{0x03}));
    }
    const size_t warmUp = 12;  // two rounds
    for (size_t i = 0; i < warmUp; ++i) {
        apps.engine->Process(rounds[i]->frame);
    }
    const size_t before = alloccount::Allocations();
    for (size_t i = warmUp; i < rounds.size(); ++i) {
        apps.engine->Process(rounds[i]->frame);
    }
    EXPECT_EQ(alloccount::Allocations() - before, 0u);
    EXPECT_EQ(apps.Stat(kAppDns, AppObjDns::kTotalQueries), 40.0);
    EXPECT_EQ(apps.Stat(kAppHttp, AppObjHttp::kGetRequests), 80.0);
    EXPECT_EQ(apps.Stat(kAppHttp, AppObjHttp::kTotalErrors), 40.0);
}

}  // namespace
