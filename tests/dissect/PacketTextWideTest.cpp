// Raw packet bytes in the list line reach wide texts intact: each byte that is not
// UTF-8 becomes one U+FFFD in place, never an empty cell (the conversion used to give
// up on the whole text).
#include <gtest/gtest.h>

#include "basekit/text/Utf8Codec.h"
#include "tests/dissect/AppDissectorTestSupport.h"

using namespace dissecttest;

namespace {

TEST(PacketTextWideTest, ListLinesWithBytesThatAreNotUtf8) {
    struct Case {
        const char* dissector;
        Handover ports;
        std::string payload;
        std::wstring info;
    };
    const std::string dnsQuery = std::string("\x12\x34\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12) +
                                 "\x04"
                                 "caf\xE9"
                                 "\x04"
                                 "test" +
                                 std::string("\x00\x00\x01\x00\x01", 5);
    const Case cases[] = {
        {"HTTP",
         {1025, 80, 80},
         "GET /caf\xE9.html HTTP/1.1\r\nHost: a\r\n\r\n",
         L"GET /caf\uFFFD.html HTTP/1.1"},
        {"HTTP", {1025, 80, 80}, "GET /caf\xC3\xA9.html HTTP/1.1\r\n\r\n", L"GET /caf\u00E9.html HTTP/1.1"},
        {"SMTP", {1025, 25, 25}, "MAIL FROM:<j\xF6rg@shop.test>\r\n", L"C: MAIL FROM:<j\uFFFDrg@shop.test>"},
        {"POP3", {110, 1025, 110}, "+OK Gr\xFC\xDF Gott\r\n", L"S: +OK Gr\uFFFD\uFFFD Gott"},
        {"DNS", {1025, 53, 53}, dnsQuery, L"Query, Name=caf\uFFFD.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        REQUIRE_DISSECTOR(dissector, c.dissector);
        const AppDecoded decoded = DecodePayload(*dissector, c.payload, c.ports);
        EXPECT_EQ(Utf8ToWide(decoded.info.info), c.info);
    }
}

}  // namespace
