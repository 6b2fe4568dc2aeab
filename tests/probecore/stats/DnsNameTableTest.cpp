/*
 * Exercises a table that maps an address to the latest name given for it and is read by address
 * text. One test covers replacement, exact lookup, sorted listing and clearing; the other fills
 * the table to its limit, where further adds are refused.
 */
#include "probecore/stats/DnsNameTable.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

Address Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    return Address(Address::IPV4, bytes);
}

TEST(DnsNameTableTest, AnswersReplaceNamesAndReadInAddressTextOrder) {
    // Declared before the table that refers to it, so it is destroyed after it.
    std::mutex lock;
    DnsNameTable table(lock);
    EXPECT_TRUE(table.Add(Ipv4(10, 0, 0, 2), "old.test"));
    EXPECT_TRUE(table.Add(Ipv4(10, 0, 0, 10), "ten.test"));
    EXPECT_TRUE(table.Add(Ipv4(10, 0, 0, 2), "two.test"));
    EXPECT_TRUE(table.Add(Ipv4(9, 9, 9, 9), "nine.test"));
    EXPECT_FALSE(table.Add(Address(), "none"));
    EXPECT_EQ(table.Size(), 3u);

    EXPECT_EQ(table.Find("10.0.0.2"), "two.test");
    EXPECT_EQ(table.Find("10.0.0.10"), "ten.test");
    for (const char* text : {"10.0.0.3", "", "10.0.0", "10.0.0.2 ", "shop.test", "010.0.0.2"}) {
        EXPECT_EQ(table.Find(text), "") << '"' << text << '"';
    }

    // Text order, as the list of resolved addresses shows it: "10.0.0.10" < "10.0.0.2".
    std::vector<std::string> rows{"kept"};
    // Appends address and name in turn, leaving the rows already there.
    table.CopyOut(rows);
    const std::vector<std::string> expected{"kept",     "10.0.0.10", "ten.test", "10.0.0.2",
                                            "two.test", "9.9.9.9",   "nine.test"};
    EXPECT_EQ(rows, expected);

    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find("10.0.0.2"), "");
}

TEST(DnsNameTableTest, AFullTableChangesNothingAndLongNamesAreCut) {
    std::mutex lock;
    DnsNameTable table(lock);
    const std::string longName(300, 'x');
    EXPECT_TRUE(table.Add(Ipv4(192, 0, 2, 1), longName));
    EXPECT_EQ(table.Find("192.0.2.1"), longName.substr(0, DnsNameTable::kMaxName));
    // Starts at 1 because the long-named entry already takes one place.
    for (uint32_t n = 1; n < DnsNameTable::kLimit; ++n) {
        // The low three bytes of n keep addresses distinct: n = 256 gives 10.0.1.0.
        ASSERT_TRUE(table.Add(Ipv4(10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)), "h"));
    }
    EXPECT_EQ(table.Size(), DnsNameTable::kLimit);
    EXPECT_FALSE(table.Add(Ipv4(192, 0, 2, 2), "new.test"));
    // When full, even an address already present keeps its old name.
    EXPECT_FALSE(table.Add(Ipv4(192, 0, 2, 1), "renamed.test"));
    EXPECT_EQ(table.Find("192.0.2.2"), "");
    EXPECT_EQ(table.Find("192.0.2.1"), longName.substr(0, DnsNameTable::kMaxName));
}

}  // namespace
