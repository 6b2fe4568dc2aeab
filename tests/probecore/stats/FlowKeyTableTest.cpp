#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "probecore/stats/FlowKeyTable.h"

namespace {

using Table = FlowKeyTable<uint32_t>;

Address FlowEnd(uint32_t n) {
    const uint8_t bytes[4] = {10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    return Address(Address::IPV4, bytes);
}

// Conversation n of a few hosts and ports, so that keys share ends and probe runs
// overlap; reversed: the same conversation seen from its other end.
FlowKey Conversation(uint32_t n, bool reversed) {
    const Address client = FlowEnd(n % 7);
    const Address server = FlowEnd(100 + n % 5);
    const uint16_t clientPort = uint16_t(40000 + n / 35);
    const uint16_t serverPort = uint16_t(80 + n % 3);
    return reversed ? FlowKey(server, client, serverPort, clientPort)
                    : FlowKey(client, server, clientPort, serverPort);
}

}  // namespace

// Random adds and erases through growth and wrapped probe runs: after every step
// each conversation is found from both ends exactly while a map holds it, with
// its value; an erase moving a later entry back must not lose or duplicate any.
TEST(FlowKeyTableTest, FindsWhatAMapHoldsThroughAddsAndErases) {
    Table table;
    std::map<uint32_t, uint32_t> reference;
    std::mt19937 random(7);
    constexpr uint32_t kConversations = 400;
    for (uint32_t step = 0; step < 20000; ++step) {
        const uint32_t n = random() % kConversations;
        const bool reversed = random() % 2 == 0;
        if (random() % 3 == 0) {
            EXPECT_EQ(table.Erase(Conversation(n, reversed)), reference.erase(n) == 1);
        } else {
            table[Conversation(n, reversed)] = step;
            reference[n] = step;
        }
        if (step % 997 == 0 || step > 19900) {
            for (uint32_t m = 0; m < kConversations; ++m) {
                const auto expected = reference.find(m);
                for (const bool end : {false, true}) {
                    const uint32_t* found = table.Find(Conversation(m, end));
                    ASSERT_EQ(found != nullptr, expected != reference.end()) << "conversation " << m;
                    if (found != nullptr) {
                        EXPECT_EQ(*found, expected->second);
                    }
                }
            }
        }
        ASSERT_EQ(table.Size(), reference.size());
    }
    // Half full at most: a miss always meets a free slot.
    EXPECT_LE(table.Size() * 2, table.BucketCount());
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(Conversation(1, false)), nullptr);
}

// The ends of a key are its addresses with their ports: swapping only the ports,
// or only the addresses, is another conversation.
TEST(FlowKeyTableTest, AConversationIsItsEndsNotItsAddressesAndPortsApart) {
    Table table;
    table[FlowKey(FlowEnd(1), FlowEnd(2), 1000, 80)] = 1;
    EXPECT_EQ(table.Find(FlowKey(FlowEnd(1), FlowEnd(2), 80, 1000)), nullptr);
    EXPECT_EQ(table.Find(FlowKey(FlowEnd(2), FlowEnd(1), 1000, 80)), nullptr);
    ASSERT_NE(table.Find(FlowKey(FlowEnd(2), FlowEnd(1), 80, 1000)), nullptr);
    // One host talking to itself between two ports.
    table[FlowKey(FlowEnd(3), FlowEnd(3), 5000, 6000)] = 2;
    ASSERT_NE(table.Find(FlowKey(FlowEnd(3), FlowEnd(3), 6000, 5000)), nullptr);
    EXPECT_EQ(*table.Find(FlowKey(FlowEnd(3), FlowEnd(3), 6000, 5000)), 2u);
    EXPECT_EQ(table.Size(), 2u);
}
