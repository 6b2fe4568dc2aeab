#include "probecore/stats/HttpPageTable.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "StatsTestSupport.h"
#include "probecore/include/HttpPageRow.h"

using statstest::Ip;
using statstest::kSecond;

namespace {

constexpr uint64_t kPageStart = 1000 * kSecond;

const HttpPage* PageOf(const HttpPageTable& table, const Address& client, const std::string& url) {
    const HttpPage* found = nullptr;
    for (uint32_t i = 0; i < table.GetCount(); ++i) {
        const HttpPage* page = table.GetItem(i);
        if (page->client.Load() == client && page->url.Get() == url) {
            EXPECT_EQ(found, nullptr) << url << " listed twice";
            found = page;
        }
    }
    return found;
}

// A page, a resource fetched for it, and an image fetched for that resource.
TEST(HttpPageTableTest, ResourcesCreditThePageTheyWereFetchedFor) {
    std::mutex lock;
    HttpPageTable table(lock);
    const Address client = Ip(5);
    table.RecordRequest(client, "http://h1/index.html", "", kPageStart);
    table.RecordRequest(client, "http://h1/a.css", "http://h1/index.html", kPageStart + kSecond);
    ASSERT_EQ(table.GetCount(), 1u);
    const HttpPage* page = PageOf(table, client, "http://h1/index.html");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->subUrls, 1u);
    const HttpSubUri* css = table.FindResource(client, "http://h1/a.css");
    ASSERT_NE(css, nullptr);
    EXPECT_EQ(css->page, "http://h1/index.html");

    table.RecordRequest(client, "http://h1/b.png", "http://h1/a.css", kPageStart + 2 * kSecond);
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(page->subUrls, 2u);
    EXPECT_EQ(page->startTime, kPageStart);
    EXPECT_EQ(page->updateTime, kPageStart + 2 * kSecond);
    EXPECT_EQ(table.FindResource(client, "http://h1/b.png"), nullptr);
    EXPECT_EQ(table.GetResourceCount(), 1u);

    // The same page again counts for it; another client has a page of its own; a
    // referer that is neither a page nor a resource leaves the request a page.
    table.RecordRequest(client, "http://h1/index.html", "", kPageStart + 3 * kSecond);
    EXPECT_EQ(page->subUrls, 3u);
    table.RecordRequest(Ip(6), "http://h1/a.css", "http://h1/index.html", kPageStart + 3 * kSecond);
    table.RecordRequest(client, "http://h1/c.html", "http://elsewhere/", kPageStart + 3 * kSecond);
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_NE(PageOf(table, Ip(6), "http://h1/a.css"), nullptr);
    EXPECT_NE(PageOf(table, client, "http://h1/c.html"), nullptr);

    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.GetResourceCount(), 0u);
}

// A resource requested again used to get a second record, and recycling the older
// one later erased the newer one's index entry.
TEST(HttpPageTableTest, ARepeatedResourceRefreshesItsRecord) {
    std::mutex lock;
    HttpPageTable table(lock);
    const Address client = Ip(5);
    table.RecordRequest(client, "http://h1/one.html", "", kPageStart);
    table.RecordRequest(client, "http://h1/two.html", "", kPageStart);
    table.RecordRequest(client, "http://h1/app.js", "http://h1/one.html", kPageStart + 1);
    table.RecordRequest(client, "http://h1/app.js", "http://h1/two.html", kPageStart + 2);
    EXPECT_EQ(table.GetResourceCount(), 1u);
    ASSERT_NE(table.FindResource(client, "http://h1/app.js"), nullptr);
    EXPECT_EQ(table.FindResource(client, "http://h1/app.js")->page, "http://h1/two.html");
    // A resource of app.js is now credited to two.html.
    table.RecordRequest(client, "http://h1/font.woff", "http://h1/app.js", kPageStart + 3);
    EXPECT_EQ(PageOf(table, client, "http://h1/one.html")->subUrls, 1u);
    EXPECT_EQ(PageOf(table, client, "http://h1/two.html")->subUrls, 2u);
}

// Keys are (client, URL) pairs, not the two texts run together.
TEST(HttpPageTableTest, ClientAndUrlDoNotRunTogether) {
    std::mutex lock;
    HttpPageTable table(lock);
    const uint8_t eleven[4] = {10, 0, 0, 11};
    table.RecordRequest(Ip(1), "1http://h1/", "", kPageStart);
    table.RecordRequest(Address(Address::IPV4, eleven), "http://h1/", "", kPageStart);
    EXPECT_EQ(table.GetCount(), 2u);
}

TEST(HttpPageTableTest, IdlePagesRetireAndAFullTableReusesRecords) {
    std::mutex lock;
    HttpPageTable table(lock);
    const Address client = Ip(5);
    table.RecordRequest(client, "http://h1/", "", kPageStart);
    table.RetireIdlePages(kPageStart + HttpPageTable::kRetireIdle);
    table.RecordRequest(client, "http://h1/", "", kPageStart + HttpPageTable::kRetireIdle);
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.GetItem(0)->subUrls, 1u);

    // Idle 60 s and 1 ns: retired; still listed, and a new request starts a new page.
    const uint64_t later = kPageStart + 2 * HttpPageTable::kRetireIdle + 1;
    table.RetireIdlePages(later);
    EXPECT_EQ(table.GetCount(), 1u);
    table.RecordRequest(client, "http://h1/", "", later);
    ASSERT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(table.GetItem(0)->subUrls, 1u);
    EXPECT_EQ(table.GetItem(1)->subUrls, 0u);
    EXPECT_EQ(table.GetItem(1)->startTime, later);

    // Fill the table: the retired record 0 is reused first.
    for (uint32_t n = 2; n < HttpPageTable::kLimit; ++n) {
        table.RecordRequest(client, "http://h1/" + std::to_string(n), "", later + n);
    }
    ASSERT_EQ(table.GetCount(), HttpPageTable::kLimit);
    table.RecordRequest(Ip(7), "http://new/", "", later + kSecond);
    EXPECT_EQ(table.GetCount(), HttpPageTable::kLimit);
    EXPECT_EQ(table.GetItem(0)->url.Get(), "http://new/");
    EXPECT_EQ(table.GetItem(0)->client.Load(), Ip(7));
    EXPECT_EQ(table.GetItem(0)->subUrls, 0u);

    // Then the least recently requested active page, once idle for 20 s.
    const uint64_t oldest = table.GetItem(1)->updateTime;
    table.RecordRequest(Ip(7), "http://other/", "", oldest + HttpPageTable::kReuseIdle - 1);
    EXPECT_EQ(PageOf(table, Ip(7), "http://other/"), nullptr);
    table.RecordRequest(Ip(7), "http://other/", "", oldest + HttpPageTable::kReuseIdle);
    EXPECT_EQ(table.GetItem(1)->url.Get(), "http://other/");
    EXPECT_EQ(table.GetItem(1)->startTime, oldest + HttpPageTable::kReuseIdle);
    EXPECT_EQ(PageOf(table, client, "http://h1/"), nullptr);
}

}  // namespace

// The exported copy the visited-pages list reads a record through.
TEST(HttpPageTableTest, TheExportedRowCopiesTheRecord) {
    std::mutex lock;
    HttpPageTable table(lock);
    const Address client = Ip(7);
    table.RecordRequest(client, "http://h1/index.html", "", kPageStart);
    table.RecordRequest(client, "http://h1/a.css", "http://h1/index.html", kPageStart + kSecond);
    HttpPageRow row;
    ASSERT_TRUE(ReadHttpPageRow(table.GetItem(0), row));
    EXPECT_EQ(row.url, "http://h1/index.html");
    EXPECT_TRUE(row.client == client);
    EXPECT_EQ(row.subUrls, 1u);
    EXPECT_EQ(row.startTime, kPageStart);
    EXPECT_EQ(row.updateTime, kPageStart + kSecond);

    HttpPageRow untouched;
    untouched.subUrls = 9;
    EXPECT_FALSE(ReadHttpPageRow(table.GetItem(1), untouched)) << "past the pages";
    EXPECT_EQ(untouched.subUrls, 9u);
}
