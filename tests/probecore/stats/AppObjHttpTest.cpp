/*
 * Checks how the HTTP application object turns the requests and responses of a conversation into
 * counters, flow texts and page records. A test builds an HttpEngine, feeds it packets between one
 * client and one server through Request and Respond, and reads the outcome back through Counter,
 * Flow and Page. The client port picks the conversation, so a response has to use its request's
 * port to reach the same flow. Counters and the page table belong to the application object and
 * sum up over its flows, which is why the table-driven tests start a new engine for each row.
 */
#include "probecore/stats/AppObjHttp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProtocolTestSupport.h"
#include "probecore/stats/AppFlowHttp.h"
#include "probecore/stats/HttpPage.h"

using namespace prototest;

namespace {

constexpr uint8_t kClientSide = 5, kServerSide = 2;

struct HttpEngine : ProtocolEngine {
    void Request(const std::string& text, uint64_t time, uint16_t port = 4000) {
        Feed(TcpPacket(kClientSide, port, kServerSide, 80, Text(text)), time);
    }
    void Respond(const std::string& text, uint64_t time, uint16_t port = 4000) {
        Feed(TcpPacket(kServerSide, 80, kClientSide, port, Text(text)), time);
    }
    AppObjHttp& Http() { return Get<AppObjHttp>(kAppHttp); }
    double Counter(uint32_t counter) const { return Stat(kAppHttp, counter); }
    // The reference is taken without a null check, so a packet of that conversation must have been
    // fed before. Flows are numbered as they appear: here port 4000 gives index 0 and port 4001,
    // used later, gives index 1.
    AppFlow& Flow(uint32_t index = 0) { return *Http().GetFlow(index); }
    // Null past the last page, which the tests use to show that no further page was made and to
    // end a loop over the table.
    const HttpPage* Page(uint32_t index) {
        return static_cast<const HttpPage*>(Http().GetTableItem(AppObjHttp::kPageTable, index));
    }
    // The HTTP counters 1000-1025 that are not zero.
    std::vector<uint32_t> CountersSet() const {
        std::vector<uint32_t> set;
        for (uint32_t counter = AppObjHttp::kTotalRequests; counter <= AppObjHttp::kLastCounter; ++counter) {
            // The page count lies inside the range but is tested on its own, so it is left out
            // here. The result is in ascending order, and the lists compared with it must be too.
            if (counter != AppObjHttp::kPageCount && Counter(counter) != 0.0) {
                set.push_back(counter);
            }
        }
        return set;
    }
};

// Each header passed in has to bring its own line end, because the one added last forms the blank
// line that closes the header block.
std::string Get(const std::string& path, const std::string& headers) {
    return "GET " + path + " HTTP/1.1\r\n" + headers + "\r\n";
}

// A page, a style sheet fetched for it and an image fetched for the style sheet.
TEST(AppObjHttpTest, PagesCountTheResourcesFetchedForThem) {
    HttpEngine http;
    http.Request(Get("/index.html", "Host: h1\r\nUser-Agent: curl/7.88\r\n"), kStart);
    http.Request(Get("/a.css", "Host: h1\r\nReferer: http://h1/index.html\r\n"), kStart + kMs);
    // The referer is the style sheet and not the page, so the image reaches the page through the
    // style sheet's entry: subUrls goes from 1 to 2 and no second page appears. Referer stands
    // before Host here, so the result must not depend on the order of the headers.
    http.Request(Get("/b.png", "Referer: http://h1/a.css\r\nHost: h1\r\n"), kStart + 2 * kMs);
    ASSERT_EQ(http.Counter(AppObjHttp::kPageCount), 1.0);
    const HttpPage* page = http.Page(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(http.Page(1), nullptr);
    EXPECT_EQ(page->url.Get(), "http://h1/index.html");
    EXPECT_EQ(page->client.Load(), Host(kClientSide));
    EXPECT_EQ(page->subUrls, 2u);
    EXPECT_EQ(page->startTime, kStart);
    EXPECT_EQ(page->updateTime, kStart + 2 * kMs);
    const HttpPageTable& pages = http.Http().GetPages();
    ASSERT_NE(pages.FindResource(Host(kClientSide), "http://h1/a.css"), nullptr);
    // The image counts for the page but is not kept as a resource, whereas the style sheet is,
    // since the image's referer had to be looked up by its URL.
    EXPECT_EQ(pages.FindResource(Host(kClientSide), "http://h1/b.png"), nullptr);

    // A referer given as a path is taken on the request's host.
    http.Request(Get("/c.js", "Host: h1\r\nReferer: /index.html\r\n"), kStart + 2 * kMs);
    EXPECT_EQ(http.Counter(AppObjHttp::kPageCount), 1.0);
    EXPECT_EQ(page->subUrls, 3u);

    // Four GETs raise the total and the GET counter. No response was fed, so the error counters
    // stay at zero.
    EXPECT_EQ(http.CountersSet(), (std::vector<uint32_t>{1000, 1001}));
    EXPECT_EQ(http.Counter(AppObjHttp::kGetRequests), 4.0);
    AppFlow& flow = http.Flow();
    EXPECT_EQ(flow.GetIntAttr(AppFlowHttp::kIntGets), 4u);
    EXPECT_EQ(flow.GetStringAttr(AppFlowHttp::kStringFirstUrl), "http://h1/index.html");
    EXPECT_EQ(flow.GetStringAttr(AppFlowHttp::kStringUserAgent), "curl/7.88");
    EXPECT_EQ(flow.GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION),
              "4 GET Requests; First URL: http://h1/index.html");

    // Idle for 60 s and 1 ns at a tick: retired, and a new request makes a new page.
    const uint64_t later = kStart + 2 * kMs + HttpPageTable::kRetireIdle + 1;
    // The tick has to come before the request of the same time; it is the step that retires the
    // page.
    http.engine->OnTimer(later, HttpPageTable::kRetireIdle);
    http.Request(Get("/index.html", "Host: h1\r\n"), later);
    EXPECT_EQ(http.Counter(AppObjHttp::kPageCount), 2.0);
    // The retired page stays at index 0 with its 3 resources, so the pointer taken earlier is
    // still good, and the page count includes it: 1 retired and 1 new give 2.
    EXPECT_EQ(page->subUrls, 3u);
    EXPECT_EQ(http.Page(1)->url.Get(), "http://h1/index.html");
}

TEST(AppObjHttpTest, RequestUrlsAndWhatIsCounted) {
    struct Case {
        std::string request;
        std::vector<uint32_t> counters;
        const char* url;          // the page recorded; null: none
        const char* description;
    };
    const Case cases[] = {
        {Get("/p", "Host: h1\r\n"), {1000, 1001}, "http://h1/p", "GET http://h1/p"},
        // Without a Host header the server's address stands for the host.
        {Get("/p", "Accept: */*\r\n"), {1000, 1001}, "http://10.0.0.2/p", "GET http://10.0.0.2/p"},
        // An absolute URL, as a proxy is sent, is the URL itself.
        {Get("http://h2/q", "Host: h2\r\n"), {1000, 1001}, "http://h2/q", "GET http://h2/q"},
        {"POST /api HTTP/1.1\r\nHost: h1\r\n\r\n{}", {1000, 1002}, "http://h1/api", "POST http://h1/api"},
        {"PUT /f HTTP/1.1\r\nHost: h1\r\n\r\n", {1000, 1003}, "http://h1/f", "PUT http://h1/f"},
        {"HEAD /index.html HTTP/1.1\r\nHost: h1\r\n\r\n", {}, nullptr, nullptr},
        {"GETX / HTTP/1.1\r\n\r\n", {}, nullptr, nullptr},
        {"get / HTTP/1.1\r\n\r\n", {}, nullptr, nullptr},
        // A request line cut after its method: counted, with an empty path for its URL.
        {"GET ", {1000, 1001}, "", "GET "},
        {"GET /only-line", {1000, 1001}, "http://10.0.0.2/only-line", "GET http://10.0.0.2/only-line"},
    };
    // A new engine for each row starts the counters at zero and makes page 0 and flow 0 belong to
    // that row's request.
    for (const Case& c : cases) {
        HttpEngine http;
        http.Request(c.request, kStart);
        EXPECT_EQ(http.CountersSet(), c.counters) << c.request;
        const HttpPage* page = http.Page(0);
        // A missing page is compared as the text "(none)", which keeps it apart from the page with
        // an empty URL that the bare "GET " row expects.
        EXPECT_EQ(page != nullptr ? page->url.Get() : std::string("(none)"), c.url ? c.url : "(none)")
            << c.request;
        if (c.description != nullptr) {
            EXPECT_EQ(http.Flow().GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION), c.description);
        }
    }
}

TEST(AppObjHttpTest, ErrorResponsesCountByStatus) {
    struct Case {
        std::string status;
        std::vector<uint32_t> counters;
        const char* lastError;
    };
    // A status from 400 up adds to 1005, a 4xx also to 1006 and a 5xx also to 1019. Codes such as
    // 404 have a further counter of their own, while 418 and 599 do not. So 404 gives 1005, 1006
    // and 1010, but 600 gives 1005 alone. The version is not part of the last error, and a
    // negative or absent status is no error.
    const Case cases[] = {
        {"HTTP/1.1 404 Not Found", {1005, 1006, 1010}, "404 Not Found"},
        {"HTTP/1.1 400 Bad Request", {1005, 1006, 1007}, "400 Bad Request"},
        {"HTTP/1.1 409 Conflict", {1005, 1006, 1015}, "409 Conflict"},
        {"HTTP/1.1 418 I'm a teapot", {1005, 1006}, "418 I'm a teapot"},
        {"HTTP/1.1 505 HTTP Version Not Supported", {1005, 1019, 1025}, "505 HTTP Version Not Supported"},
        {"HTTP/1.1 599 Network Connect Timeout", {1005, 1019}, "599 Network Connect Timeout"},
        {"HTTP/1.1 600 Beyond", {1005}, "600 Beyond"},
        {"HTTP/1.1 302 Found", {}, ""},
        {"HTTP/1.1 200 OK", {}, ""},
        {"HTTP/1.0 404", {1005, 1006, 1010}, "404"},
        {"HTTP/1.1 99999999999999 Huge", {1005}, "99999999999999 Huge"},
        {"HTTP/1.1 -404 Negative", {}, ""},
        {"HTTP/1.1", {}, ""},
    };
    for (const Case& c : cases) {
        HttpEngine http;
        http.Request(Get("/", "Host: h1\r\n"), kStart);
        http.Respond(c.status + "\r\nServer: nginx/1.22.1\r\nContent-Length: 0\r\n\r\n", kStart + kMs);
        // The GET sent first accounts for 1000 and 1001. The row's counters are higher, so
        // appending them keeps the ascending order that CountersSet returns.
        std::vector<uint32_t> expected{1000, 1001};
        expected.insert(expected.end(), c.counters.begin(), c.counters.end());
        EXPECT_EQ(http.CountersSet(), expected) << c.status;
        AppFlow& flow = http.Flow();
        EXPECT_EQ(flow.GetStringAttr(AppFlowHttp::kStringLastError), c.lastError) << c.status;
        // A status line with no status at all leaves the Server header unread, whereas the row
        // with the negative status still records it.
        EXPECT_EQ(flow.GetStringAttr(AppFlowHttp::kStringServer), c.status == "HTTP/1.1" ? "" : "nginx/1.22.1")
            << c.status;
    }
}

// What a flow and the pages table keep of a request is cut to a fixed length: 9 KB
// URLs and header values must not make every page record 9 KB.
TEST(AppObjHttpTest, LongUrlsAndHeaderValuesAreCut) {
    HttpEngine http;
    const std::string path = "/" + std::string(9000, 'p');
    const std::string agent(9000, 'a');
    const std::string referer = "http://h1/" + std::string(9000, 'r');
    http.Request(Get(path, "Host: h1\r\nUser-Agent: " + agent + "\r\n"), kStart);
    // Sent from port 4001, so it opens a second flow and the texts of flow 0 come from the first
    // request and its response alone.
    http.Request(Get(path + "/x.css", "Host: h1\r\nReferer: " + referer + "\r\n"), kStart + kMs, 4001);
    http.Respond(
        "HTTP/1.1 404 " + std::string(9000, 'e') + "\r\nServer: " + std::string(9000, 's') + "\r\n\r\n",
        kStart + 2 * kMs);
    const size_t limit = LockedText::kMaxLength;
    const std::string firstUrl = http.Flow().GetStringAttr(AppFlowHttp::kStringFirstUrl);
    EXPECT_EQ(firstUrl, ("http://h1" + path).substr(0, limit));
    EXPECT_EQ(http.Flow().GetStringAttr(AppFlowHttp::kStringUserAgent), agent.substr(0, limit));
    EXPECT_EQ(http.Flow().GetStringAttr(AppFlowHttp::kStringServer).size(), limit);
    // The status is part of the stored text, so "404 " takes up the first 4 bytes of the limit.
    EXPECT_EQ(http.Flow().GetStringAttr(AppFlowHttp::kStringLastError).size(), limit);
    // Two pages (the second's referer is no page of its own), each URL cut.
    ASSERT_NE(http.Page(0), nullptr);
    EXPECT_EQ(http.Page(0)->url.Get(), firstUrl);
    for (uint32_t i = 0; http.Page(i) != nullptr; ++i) {
        EXPECT_LE(http.Page(i)->url.Get().size(), limit) << i;
    }
    // A cut text never ends inside a UTF-8 character.
    LockedText text(http.Http().TextLock());
    // The text is limit + 1 bytes long, with a two-byte character at its end. A plain cut at the
    // limit would keep the first of those two bytes, so the cut has to go back to limit - 1.
    text.Assign(std::string(limit - 1, 'u') + "\xc3\xa9");
    EXPECT_EQ(text.Get(), std::string(limit - 1, 'u'));
}

TEST(AppObjHttpTest, DescriptionsOfFlows) {
    HttpEngine http;
    http.Request(Get("/index.html", "Host: h1\r\n"), kStart);
    http.Request(Get("/other.html", "Host: h1\r\n"), kStart + kMs);
    http.Request("POST /form HTTP/1.1\r\nHost: h1\r\n\r\n", kStart + 2 * kMs);
    // The GET and POST parts follow each other with no separator between them, and the first URL
    // stays that of the first request whatever comes later.
    EXPECT_EQ(http.Flow().GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION),
              "2 GET Requests1 POST Requests; First URL: http://h1/index.html");
    http.Respond("HTTP/1.1 404 Not Found\r\n\r\n", kStart + 3 * kMs);
    EXPECT_EQ(http.Flow().GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION),
              "2 GET Requests1 POST Requests; First URL: http://h1/index.html; Last error: 404 Not Found");
    EXPECT_EQ(http.Flow().GetIntAttr(AppFlowHttp::kIntPosts), 1u);
    // A method with a count of zero is left out of the description, as the text above has no PUT
    // part.
    EXPECT_EQ(http.Flow().GetIntAttr(AppFlowHttp::kIntPuts), 0u);

    // A flow that has read no request describes its ends.
    http.Respond("HTTP/1.1 200 OK\r\n\r\n", kStart, 4001);
    // The client's end comes first although the flow's one packet came from the server.
    EXPECT_EQ(http.Flow(1).GetStringAttr(AppFlow::FLOW_STRING_DESCRIPTION), "10.0.0.5/4001 <--> 10.0.0.2/80");
}

}  // namespace
