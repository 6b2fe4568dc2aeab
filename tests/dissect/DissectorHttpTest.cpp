/*
 * Checks the HTTP dissector at three levels: the classifier for the first line, whole payloads
 * with their list line and nodes, and real captures compared with tshark. Payload tests hand text
 * straight to the dissector through the shared helpers, with a Handover giving the ports, so they
 * need no hand-built frames. The classifier decides between request, notification, response and
 * continuation, and that decision shapes the summary and whether headers are looked for.
 */
#include <gtest/gtest.h>

#include "dissect/DissectorHttp.h"
#include "tests/dissect/AppDissectorTestSupport.h"

using namespace dissecttest;

namespace {

// The first two ports swap with the direction while the third stays 80 for both.
constexpr Handover kToServer = {1025, 80, 80};
constexpr Handover kFromServer = {80, 1025, 80};

TEST(DissectorHttpTest, ClassifyFirstLineTable) {
    using K = DissectorHttp::FirstLineKind;
    struct Case {
        // A std::string and not a char pointer, because one row has a NUL inside and its size must
        // reach the classifier unshortened.
        std::string text;
        K kind;
    };
    // The whole word has to match: "GETS" is no method although it starts with one, and "GET"
    // followed by CR fails because CR is not a blank. A lone "HTTP" fails for lack of the slash,
    // while "HTTP/" with nothing behind it is enough for a response.
    const Case cases[] = {
        // Requests by method, each length of the method table.
        {"GET / HTTP/1.1", K::KIND_REQUEST},
        {"PUT /a HTTP/1.1", K::KIND_REQUEST},
        {"COPY x", K::KIND_REQUEST},
        {"HEAD x", K::KIND_REQUEST},
        {"LOCK x", K::KIND_REQUEST},
        {"MOVE x", K::KIND_REQUEST},
        {"POLL x", K::KIND_REQUEST},
        {"POST x", K::KIND_REQUEST},
        {"BCOPY x", K::KIND_REQUEST},
        {"BMOVE x", K::KIND_REQUEST},
        {"MKCOL x", K::KIND_REQUEST},
        {"TRACE x", K::KIND_REQUEST},
        {"LABEL x", K::KIND_REQUEST},
        {"MERGE x", K::KIND_REQUEST},
        {"DELETE x", K::KIND_REQUEST},
        {"SEARCH x", K::KIND_REQUEST},
        {"UNLOCK x", K::KIND_REQUEST},
        {"REPORT x", K::KIND_REQUEST},
        {"UPDATE x", K::KIND_REQUEST},
        {"BDELETE x", K::KIND_REQUEST},
        {"CONNECT x", K::KIND_REQUEST},
        {"OPTIONS x", K::KIND_REQUEST},
        {"CHECKIN x", K::KIND_REQUEST},
        {"PROPFIND x", K::KIND_REQUEST},
        {"CHECKOUT x", K::KIND_REQUEST},
        {"CCM_POST x", K::KIND_REQUEST},
        {"PROPPATCH x", K::KIND_REQUEST},
        {"BPROPFIND x", K::KIND_REQUEST},
        {"BPROPPATCH x", K::KIND_REQUEST},
        {"UNCHECKOUT x", K::KIND_REQUEST},
        {"MKACTIVITY x", K::KIND_REQUEST},
        {"MKWORKSPACE x", K::KIND_REQUEST},
        {"RPC_CONNECT x", K::KIND_REQUEST},
        {"VERSION-CONTROL x", K::KIND_REQUEST},
        {"BASELINE-CONTROL x", K::KIND_REQUEST},
        // "M-" is skipped before the word is looked up.
        {"M-SEARCH * HTTP/1.1", K::KIND_REQUEST},
        {"M-POST x", K::KIND_REQUEST},
        // Notifications.
        {"NOTIFY * HTTP/1.1", K::KIND_NOTIFICATION},
        {"SUBSCRIBE x", K::KIND_NOTIFICATION},
        {"UNSUBSCRIBE x", K::KIND_NOTIFICATION},
        // Responses: the version prefix, or the ICY word.
        {"HTTP/1.1 200 OK", K::KIND_RESPONSE},
        {"HTTP/", K::KIND_RESPONSE},
        {"ICY 200 OK", K::KIND_RESPONSE},
        // Continuations: case matters, the word must end at a blank or the text's end.
        {"get / HTTP/1.1", K::KIND_NONE},
        {"Get / HTTP/1.1", K::KIND_NONE},
        {"GETS / HTTP/1.1", K::KIND_NONE},
        {"HTTP", K::KIND_NONE},
        {"HTTP/1.1", K::KIND_RESPONSE},
        {"GET", K::KIND_REQUEST},
        {"GET\r\nHost: x", K::KIND_NONE},
        {" GET /", K::KIND_NONE},
        {"M-", K::KIND_NONE},
        {"M", K::KIND_NONE},
        {"", K::KIND_NONE},
        {"<html><body>", K::KIND_NONE},
        {std::string("GET\0/", 5), K::KIND_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DissectorHttp::ClassifyFirstLine(c.text.data(), static_cast<uint32_t>(c.text.size())),
                  c.kind)
            << '"' << c.text << '"';
    }
    // Only size bytes are read: a method cut short is no method.
    EXPECT_EQ(DissectorHttp::ClassifyFirstLine("GET /", 2), K::KIND_NONE);
    // The bound counts as the end of the text, so with size 3 the word "GET" is complete and the
    // blank behind it isn't needed.
    EXPECT_EQ(DissectorHttp::ClassifyFirstLine("GET /", 3), K::KIND_REQUEST);
}

// Offsets in the rows are relative to the payload. Besides well-formed messages,
// payloads that are not: every walk stays inside the payload and ends.
TEST(DissectorHttpTest, PayloadsToListLineAndNodes) {
    REQUIRE_DISSECTOR(http, "HTTP");
    // Each expected node gives name, abbreviation, offset, length and value. Lengths include the
    // line end but values don't: "Host: x" with CR LF is 9 bytes and shows "x". A line with a bad
    // header name gets no node but is still passed over: "Bad Name: x" takes bytes 16 to 28, so
    // the data begins at 29 and includes the Host line after it. Texts with a NUL need an explicit
    // length, since a plain literal would stop there.
    const std::vector<PayloadCase> cases = {
        {"request with a header, the blank line and a body",
         "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n0123456789",
         kToServer,
         "GET /index.html HTTP/1.1",
         "Request: GET /index.html HTTP/1.1",
         {{"Request", "type", 0, 26, "GET /index.html HTTP/1.1"},
          {"Host", "header", 26, 9, "x"},
          {"Blank Line", "header", 35, 2, ""},
          {"Binary Data", "data", 37, 10, "(10 bytes)"}}},
        {"response with two headers and no body",
         "HTTP/1.1 200 OK\r\nServer: nginx\r\nContent-Length: 0\r\n\r\n",
         kFromServer,
         "HTTP/1.1 200 OK",
         "Response: HTTP/1.1 200 OK",
         {{"Response", "type", 0, 17, "HTTP/1.1 200 OK"},
          {"Server", "header", 17, 15, "nginx"},
          {"Content-Length", "header", 32, 19, "0"},
          {"Blank Line", "header", 51, 2, ""}}},
        {"continuation",
         "<html>body</html>",
         kFromServer,
         "Continuation or non-HTTP traffic",
         "Continuation or non-HTTP traffic",
         {{"Binary Data", "data", 0, 17, "(17 bytes)"}}},
        // The value used to start two bytes after the colon, which dropped the first byte of a value
        // written without a blank (SSDP's "HOST:239.255.255.250:1900").
        {"the value follows the colon and any blanks",
         "GET / HTTP/1.1\r\nHost:xy\r\nA: \t b\r\n",
         kToServer,
         "GET / HTTP/1.1",
         "Request: GET / HTTP/1.1",
         {{"Request", "type", 0, 16, "GET / HTTP/1.1"},
          {"Host", "header", 16, 9, "xy"},
          {"A", "header", 25, 8, "b"}}},
        {"a colon that ends the line leaves the value empty",
         "GET / HTTP/1.1\r\nHost:\r\nA: \r\n:\r\n",
         kToServer,
         "GET / HTTP/1.1",
         "Request: GET / HTTP/1.1",
         {{"Request", "type", 0, 16, "GET / HTTP/1.1"},
          {"Host", "header", 16, 7, ""},
          {"A", "header", 23, 5, ""},
          {"", "header", 28, 3, ""}}},
        {"the colon is the payload's last byte",
         "GET / HTTP/1.1\r\nHost:",
         kToServer,
         "GET / HTTP/1.1",
         "Request: GET / HTTP/1.1",
         {{"Request", "type", 0, 16, "GET / HTTP/1.1"}, {"Host", "header", 16, 5, ""}}},
        {"a blank inside a header name ends the header part",
         "GET / HTTP/1.1\r\nBad Name: x\r\nHost: y\r\nbody",
         kToServer,
         "GET / HTTP/1.1",
         "Request: GET / HTTP/1.1",
         {{"Request", "type", 0, 16, "GET / HTTP/1.1"}, {"Binary Data", "data", 29, 13, "(13 bytes)"}}},
        {"a separator or a byte above 0x7F in the name ends it too",
         "GET / HTTP/1.1\r\nA@B: x\r\nrest",
         kToServer,
         "GET / HTTP/1.1",
         "Request: GET / HTTP/1.1",
         {{"Request", "type", 0, 16, "GET / HTTP/1.1"}, {"Binary Data", "data", 24, 4, "(4 bytes)"}}},
        {"no line end at all",
         "GET / HTTP/1.0",
         kToServer,
         "GET / HTTP/1.0",
         "Request: GET / HTTP/1.0",
         {{"Request", "type", 0, 14, "GET / HTTP/1.0"}}},
        {"lines ended by LF alone",
         "GET / HTTP/1.1\nHost: h\n\nzz",
         kToServer,
         "GET / HTTP/1.1",
         "Request: GET / HTTP/1.1",
         {{"Request", "type", 0, 15, "GET / HTTP/1.1"},
          {"Host", "header", 15, 8, "h"},
          {"Blank Line", "header", 23, 1, ""},
          {"Binary Data", "data", 24, 2, "(2 bytes)"}}},
        {"a NUL byte is part of the shown text, not its end",
         std::string("GET /a\0b HTTP/1.1\r\nHost: h\0i\r\n", 30),
         kToServer,
         std::string("GET /a\0b HTTP/1.1", 17),
         std::string("Request: GET /a\0b HTTP/1.1", 26),
         {{"Request", "type", 0, 19, std::string("GET /a\0b HTTP/1.1", 17)},
          {"Host", "header", 19, 11, std::string("h\0i", 3)}}},
        {"a header line without a colon ends the headers at the payload's end",
         "GET / HTTP/1.1\r\nnocolon",
         kToServer,
         "GET / HTTP/1.1",
         "Request: GET / HTTP/1.1",
         {{"Request", "type", 0, 16, "GET / HTTP/1.1"}}},
    };
    // The expected offsets hold wherever the helper places the payload, as they count from its
    // first byte.
    ExpectPayloadCases(*http, cases);
}

TEST(DissectorHttpTest, LongFirstLineIsCutInTheListOnly) {
    REQUIRE_DISSECTOR(http, "HTTP");
    // 5 + 3000 + 9 = 3014 characters, well over the 1023 that the list line keeps.
    const std::string line = "GET /" + std::string(3000, 'a') + " HTTP/1.1";
    const AppDecoded d = DecodePayload(*http, line + "\r\nHost: h\r\n\r\n", kToServer);
    EXPECT_EQ(d.info.info, line.substr(0, 1023));
    // The tree holds the uncut line, and the header after it is still found, so the cut must not
    // move the position where parsing goes on.
    EXPECT_EQ(NodeValue(*d.tree, "type"), line);
    EXPECT_EQ(NodeValue(*d.tree, "header"), "h");
}

TEST(DissectorHttpTest, EmptyPayloadLeavesTheTransportSummary) {
    REQUIRE_DISSECTOR(http, "HTTP");
    // The classifier gives KIND_NONE for empty text, the same as for a continuation, so an empty
    // payload has to be told apart before a continuation summary is written over the transport's.
    ExpectEmptyPayloadIgnored(*http, kToServer);
}

TEST(DissectorHttpTest, EthernetFillIsNotPayload) {
    REQUIRE_DISSECTOR(http, "HTTP");
    // The 6 is the number of fill bytes placed behind the 16-byte payload. The dissector must take
    // its end from the payload length it is handed, not from the end of the frame.
    const AppDecoded d = DecodePayload(*http, "GET / HTTP/1.1\r\n", kToServer, 6);
    ASSERT_NE(d.Node(), nullptr);
    EXPECT_EQ(d.Node()->length, 16u);
    // Stopping right after the payload leaves the fill unclaimed for whoever closes the frame.
    EXPECT_EQ(d.offsetAfter, kPayloadAt + 16);
    // Had the fill been read as a body, it would appear as a data node.
    EXPECT_EQ(FindNode(d.Node(), "data"), nullptr);
}

TEST(DissectorHttpTest, NamesTypesAndRegistration) {
    REQUIRE_DISSECTOR(http, "HTTP");
    EXPECT_EQ(http->GetName(), "Hypertext Transfer Protocol");
    const AppDecoded d = DecodePayload(*http, "POST / HTTP/1.1\r\nHost: x\r\n\r\nbody", kToServer);
    EXPECT_EQ(FindNode(d.tree.get(), "type")->GetType(), FT_STRING);
    std::vector<const ProtocolTree*> headers;
    FindAll(d.tree.get(), "header", headers);
    // The blank line counts as a header node too, so one Host line gives two.
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0]->GetType(), FT_STRING);
    // The blank line shares the "header" abbreviation with real headers, and this type is what
    // sets it apart from a header with an empty value.
    EXPECT_EQ(headers[1]->GetType(), FT_BYTES);  // the blank line
    EXPECT_EQ(FindNode(d.tree.get(), "data")->GetType(), FT_BYTES);
    // Compares pointers: the port table must hold the very object found by name, not a second
    // instance.
    EXPECT_EQ(DissectorRegistry::Instance().FindInTable("tcp.port", 80), http);
    // Port 80 is registered for TCP alone, so a UDP datagram on port 80 finds no dissector in this
    // table.
    EXPECT_EQ(DissectorRegistry::Instance().FindInTable("udp.port", 80), nullptr);
}

// tshark decodes the same segments without reassembly: method, URI, host and
// status code must agree on every HTTP segment.
TEST(DissectorHttpTest, FieldsEqualTsharkOnCaptures) {
    REQUIRE_TRANSPORT();
    // The count is checked as well as the fields, so a run that compared nothing can't pass. It
    // belongs to this capture: replacing http.pcap means finding the number again.
    EXPECT_EQ(ExpectHttpLikeFieldsEqualReference("http.pcap", "HTTP", 80), 65u);
    // For the mixed capture it is enough that some HTTP segments were compared.
    EXPECT_GT(ExpectHttpLikeFieldsEqualReference("mixed.pcap", "HTTP", 80), 0u);
}

}  // namespace
