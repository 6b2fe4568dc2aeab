// The GUI thread reads the DNS names, visited pages, QQ accounts and flow texts while
// the packet thread changes them (run under ThreadSanitizer by .ci/tsan).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ProtocolTestSupport.h"
#include "probecore/stats/AppObjDns.h"
#include "probecore/stats/AppObjHttp.h"
#include "probecore/stats/AppObjQq.h"
#include "probecore/stats/HttpPage.h"
#include "probecore/include/QQAccount.h"

using namespace prototest;

namespace {

// The length byte holds label.size(), so a label must stay under 64 bytes to be read as a plain
// DNS label; "host299" gives 7.
Bytes DnsAnswer(uint16_t id, const std::string& label) {
    // One question, one A answer for 192.0.2.7 named by label.
    const Bytes name = Bytes{uint8_t(label.size())} + Text(label) + Bytes{4} + Text("test") + Bytes{0};
    // Flags 0x8000 set only the response bit, leaving the result code 0. The answer's name is the
    // pointer 0xc00c, offset 12, where the question's name starts right after the 12-byte header.
    return Be16(id) + Be16(0x8000) + Be16(1) + Be16(1) + Be16(0) + Be16(0) + name + Be16(1) + Be16(1) +
           Bytes{0xc0, 0x0c} + Be16(1) + Be16(1) + Be32(60) + Be16(4) + Bytes{192, 0, 2, 7};
}

// Reads everything the GUI can read of an application's flows.
void ReadFlows(const AppObject& app) {
    // The flow count can grow during the walk, so the loop ends at the first null rather than at a
    // count taken beforehand.
    for (uint32_t i = 0; const AppFlow* flow = app.GetFlow(i); ++i) {
        for (uint32_t attr = 0; attr <= 8; ++attr) {
            (void)flow->GetStringAttr(attr);
        }
        (void)flow->GetIntAttr(11);
    }
}

TEST(AppObjectsTest, ConcurrentReadsWhilePacketsArrive) {
    ProtocolEngine apps;
    AppObjDns& dns = apps.Get<AppObjDns>(kAppDns);
    AppObjHttp& http = apps.Get<AppObjHttp>(kAppHttp);
    AppObjQQ& qq = apps.Get<AppObjQQ>(kAppQq);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        std::vector<std::string> table;
        // The reader makes pass after pass until the packet loop has ended, so reads and writes
        // overlap without any fixed timing.
        while (!done.load()) {
            (void)dns.GetName("192.0.2.7");
            table.clear();
            dns.GetStringTable(0, table);
            for (uint32_t i = 0; const void* item = http.GetTableItem(AppObjHttp::kPageTable, i); ++i) {
                const HttpPage& page = *static_cast<const HttpPage*>(item);
                (void)page.url.Get();
                (void)page.client.Load();
                (void)page.subUrls.Get();
            }
            for (uint32_t i = 0; const void* item = qq.GetTableItem(AppObjQQ::kAccountTable, i); ++i) {
                (void)static_cast<const QQAccount*>(item)->lastTime.Get();
            }
            ReadFlows(dns);
            ReadFlows(http);
            ReadFlows(qq);
        }
    });
    uint64_t time = kStart;
    for (uint16_t n = 0; n < 300; ++n, time += kMs) {
        // Seven client ports, 5000 to 5006, come round again and again, so later packets change
        // flows the reader may be looking at.
        const uint16_t port = uint16_t(5000 + n % 7);
        // Every answer names the same address differently, so the last one, n = 299, decides the
        // final name.
        apps.Feed(UdpPacket(2, 53, 1, port, DnsAnswer(n, "host" + std::to_string(n))), time);
        const std::string request = "GET /page" + std::to_string(n % 11) + " HTTP/1.1\r\nHost: h1\r\nUser-Agent: ua" +
                                    std::to_string(n) + "\r\n\r\n";
        apps.Feed(TcpPacket(1, port, 2, 80, Text(request)), time);
        apps.Feed(TcpPacket(2, 80, 1, port, Text("HTTP/1.1 404 Not Found " + std::to_string(n) + "\r\n\r\n")), time);
        // The account numbers run from 1000 to 1012, 13 in all, but the count expected below is 7,
        // one for each client port.
        const Bytes qqPacket = Bytes{0x02, 0x0F, 0x4B} + Be16(n) + Be16(1) + Be32(1000u + n % 13) + Bytes{0x03};
        apps.Feed(UdpPacket(1, port, 2, 8000, qqPacket), time);
    }
    done.store(true);
    // The flag must be set before the join, or the reader would never end; the checks then run
    // with no other thread at work.
    gui.join();
    EXPECT_EQ(dns.GetName("192.0.2.7"), "host299.test");
    EXPECT_EQ(http.GetExtStatistic(AppObjHttp::kPageCount), 11.0);
    EXPECT_EQ(qq.GetExtStatistic(AppObjQQ::kAccountCount), 7.0);
}

}  // namespace
