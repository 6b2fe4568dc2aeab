/*
 * Checks the table of QQ numbers: how a repeated number updates its entry, which number is
 * refused, and what happens once the table is full. Entries are read back by position, in the
 * order they were first added.
 */
#include "probecore/stats/QqAccountTable.h"

#include <gtest/gtest.h>

#include "StatsTestSupport.h"

using statstest::Ip;

namespace {

// Adding a known number again succeeds but moves only lastTime: 777 keeps its first client,
// version and time 100.
TEST(QqAccountTableTest, AccountsKeepWhereTheyWereFirstSeen) {
    QqAccountTable table;
    EXPECT_TRUE(table.Add(777, Ip(1), 0x0F4B, 100));
    EXPECT_TRUE(table.Add(5, Ip(1), 0x0F4B, 150));
    EXPECT_TRUE(table.Add(777, Ip(2), 0x0F15, 200));
    ASSERT_EQ(table.GetCount(), 2u);
    const QQAccount* account = table.GetItem(0);
    EXPECT_EQ(account->number, 777u);
    EXPECT_EQ(account->client, Ip(1));
    EXPECT_EQ(account->clientVersion, 0x0F4Bu);
    EXPECT_EQ(account->firstTime, 100u);
    EXPECT_EQ(account->lastTime, 200u);
    EXPECT_EQ(table.GetItem(1)->number, 5u);
    EXPECT_EQ(table.GetItem(2), nullptr);

    // The number the index reserves is never recorded.
    EXPECT_FALSE(table.Add(0xFFFFFFFF, Ip(1), 1, 300));
    EXPECT_TRUE(table.Add(0, Ip(1), 1, 300));
    EXPECT_EQ(table.GetCount(), 3u);

    table.Clear();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.GetItem(0), nullptr);
}

TEST(QqAccountTableTest, AFullTableRecordsNoNewNumber) {
    QqAccountTable table;
    for (uint32_t n = 1; n <= QqAccountTable::kLimit; ++n) {
        ASSERT_TRUE(table.Add(n, Ip(1), 1, n));
    }
    EXPECT_FALSE(table.Add(QqAccountTable::kLimit + 1, Ip(1), 1, 1));
    // A full table still accepts a known number and updates its time; the count stays at the
    // limit.
    EXPECT_TRUE(table.Add(1, Ip(1), 1, 99999));
    EXPECT_EQ(table.GetItem(0)->lastTime, 99999u);
    EXPECT_EQ(table.GetCount(), QqAccountTable::kLimit);
}

}  // namespace
