/*
 * Checks three text helpers that report odd input through ordinary return values: a table drives
 * the number parsing, and direct checks cover the space and header lookups.
 */
#include "probecore/stats/HttpMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

namespace {

struct NumberCase {
    // May be shorter than its literal: ("404", 1) holds just "4", so 4 is expected.
    std::string_view text;
    int32_t expected;
};

// Payload bytes are not NUL-terminated: digits beyond the view must not be read.
const NumberCase kNumberCases[] = {
    {" 404 Not Found", 404},
    {"200", 200},
    {std::string_view("404", 1), 4},
    {std::string_view(" 5", 1), 0},
    {"  \t302", 302},
    {" +201 Created", 201},
    {" -5", -5},
    {" 2x5", 2},
    {"", 0},
    {" ", 0},
    {" OK", 0},
    {" 99999999999999999999", INT32_MAX},
    {" -99999999999999999999", INT32_MIN},
};

TEST(HttpMessageTest, NumbersAreReadOnlyWithinTheText) {
    for (const NumberCase& c : kNumberCases) {
        EXPECT_EQ(HttpParseNumber(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(HttpMessageTest, FirstSpaceAndHeaderValues) {
    EXPECT_EQ(HttpFirstSpace("GET / HTTP/1.1"), 3u);
    // With no space the result is the text's length, here 8, not an npos marker.
    EXPECT_EQ(HttpFirstSpace("HTTP/1.1"), 8u);
    EXPECT_EQ(HttpFirstSpace(""), 0u);

    EXPECT_EQ(HttpHeaderValue("Host: h1", "Host: "), "h1");
    // An empty value reads the same as a header that doesn't match.
    EXPECT_EQ(HttpHeaderValue("Host: ", "Host: "), "");
    EXPECT_EQ(HttpHeaderValue("host: h1", "Host: "), "");
    EXPECT_EQ(HttpHeaderValue("Hostname: h1", "Host: "), "");
    EXPECT_EQ(HttpHeaderValue("Ho", "Host: "), "");
}

}  // namespace
