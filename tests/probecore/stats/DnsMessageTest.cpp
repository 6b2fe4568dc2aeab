/*
 * Runs two DNS helpers through tables of cases: one measures how many bytes an encoded name
 * occupies, the other turns a reverse-lookup name into an IPv4 address. Each row pairs an input
 * with its expected result, and a failure prints the row's description or name, so a new case
 * needs only a new row.
 */
#include "probecore/stats/DnsMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SkipCase {
    const char* what;
    // Built with an explicit length, because a name contains zero bytes and a plain literal would
    // end at the first one.
    std::string bytes;
    int32_t offset;
    // A byte count from offset, not an end position: "from an offset" starts at 2 of 5 bytes and
    // expects 3.
    int32_t expected;
};

// The lengths a name occupies, and that nothing is counted past the message.
const SkipCase kSkipCases[] = {
    {"labels up to the zero byte", std::string("\3www\4test\0rest", 14), 0, 10},
    {"a pointer alone", std::string("\xc0\x0c", 2), 0, 2},
    {"labels then a pointer", std::string("\3www\xc0\x0c\0", 7), 0, 6},
    {"from an offset", std::string("xx\1a\0", 5), 2, 3},
    {"a label cut by the end", std::string("\5ab", 3), 0, 3},
    {"no zero byte: the rest", std::string("\1a\1b", 4), 0, 4},
    {"a pointer's first byte last", std::string("\3abc\xc0", 5), 0, 5},
    {"a reserved label type", std::string("\1a\x40zz", 5), 0, 3},
    {"offset at the end", std::string("\0", 1), 1, 0},
    {"offset past the end", std::string("\0", 1), 7, 0},
    {"negative offset", std::string("\0", 1), -1, 0},
};

TEST(DnsMessageTest, SkipNameStaysInsideTheMessage) {
    for (const SkipCase& c : kSkipCases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(DnsSkipName(bytes, int32_t(c.bytes.size()), c.offset), c.expected) << c.what;
    }
}

struct ReverseCase {
    const char* name;
    const char* address;  // null: not a reverse name
};

const ReverseCase kReverseCases[] = {
    {"7.2.0.192.in-addr.arpa", "192.0.2.7"},
    {"7.2.0.192.IN-ADDR.ARPA", "192.0.2.7"},
    {"255.0.0.10.in-addr.arpa", "10.0.0.255"},
    {"007.2.0.192.in-addr.arpa", "192.0.2.7"},
    {"2.0.192.in-addr.arpa", nullptr},      // three labels: a network, not a host
    {"1.7.2.0.192.in-addr.arpa", nullptr},  // five labels
    {"256.2.0.192.in-addr.arpa", nullptr},
    {"1000.2.0.192.in-addr.arpa", nullptr},
    {"a.2.0.192.in-addr.arpa", nullptr},
    {"7..0.192.in-addr.arpa", nullptr},
    {".7.2.0.192.in-addr.arpa", nullptr},
    {"7.2.0.192.in-addr.arpa.shop.test", nullptr},
    {"7.2.0.192.ip6.arpa", nullptr},
    {"7.2.0.192", nullptr},
    {"in-addr.arpa", nullptr},
    {".in-addr.arpa", nullptr},
    {"-7.2.0.192.in-addr.arpa", nullptr},
};

TEST(DnsMessageTest, ReverseNamesGiveAddressesOnlyInTheirExactShape) {
    for (const ReverseCase& c : kReverseCases) {
        Address address;
        const bool parsed = ParseReverseName(c.name, address);
        EXPECT_EQ(parsed, c.address != nullptr) << c.name;
        // EXPECT_EQ does not stop the test, so a null address must be kept out of the string
        // comparison here.
        if (parsed && c.address != nullptr) {
            EXPECT_EQ(address.ToString(), c.address) << c.name;
        }
    }
}

}  // namespace
