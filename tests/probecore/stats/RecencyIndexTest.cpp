#include "probecore/stats/RecencyIndex.h"

#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "basekit/AddressHash.h"

using namespace statstest;

namespace {

using Index = RecencyIndex<Address, AddressHash>;

Address Host(uint32_t n) {
    const uint8_t bytes[6] = {0, 0x0c, 0x29, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    return Address(Address::MAC, bytes);
}

}  // namespace

// A full table that keeps rekeying its least recent slot, as a recycling host
// table does, used to double its hash table at every purge of deleted marks.
TEST(RecencyIndexTest, RekeyingAFullIndexKeepsItsSize) {
    Index index(EmptyAddressKey(), DeletedAddressKey());
    index.Reserve(5000);
    for (uint32_t n = 0; n < 5000; ++n) {
        EXPECT_EQ(index.Add(Host(n)), n);
    }
    const size_t buckets = index.BucketCount();
    for (uint32_t n = 5000; n < 200000; ++n) {
        const uint32_t slot = index.Front();
        ASSERT_EQ(slot, n % 5000);
        index.Rekey(slot, Host(n));
    }
    EXPECT_EQ(index.BucketCount(), buckets);
    EXPECT_EQ(index.Size(), 5000u);
    EXPECT_EQ(index.Find(Host(199999)), 199999u % 5000);
    EXPECT_EQ(index.Find(Host(194999)), Index::kNone);
}

TEST(RecencyIndexTest, RemovedSlotsAreReusedAndOrderFollowsTouches) {
    Index index(EmptyAddressKey(), DeletedAddressKey());
    for (uint32_t n = 0; n < 4; ++n) {
        index.Add(Host(n));
    }
    index.Touch(0);                      // order: 1 2 3 0
    index.Remove(2);                     // order: 1 3 0
    EXPECT_EQ(index.Add(Host(9)), 2u);   // the freed slot; order: 1 3 0 2
    EXPECT_EQ(index.Front(), 1u);
    index.Remove(1);
    index.Remove(3);
    EXPECT_EQ(index.Front(), 0u);
    EXPECT_EQ(index.Find(Host(2)), Index::kNone);
    EXPECT_EQ(index.KeyOf(index.Find(Host(9))), Host(9));
    EXPECT_EQ(index.Size(), 2u);
    index.Clear();
    EXPECT_EQ(index.Front(), Index::kNone);
    EXPECT_EQ(index.Add(Host(5)), 0u);
}
