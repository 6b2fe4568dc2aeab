// The MAC and IP host lists, the conversation matrices and the VLAN list: what a
// frame counts, the limit, recycling after 30 s idle and Clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "probecore/stats/KeyEqual.h"
#include "probecore/stats/NetHostList.h"
#include "probecore/stats/NetMatrixList.h"
#include "probecore/stats/PhyHostList.h"
#include "probecore/stats/PhyMatrixList.h"
#include "probecore/stats/VlanList.h"

using namespace statstest;

namespace {

// Hosts.
constexpr uint8_t X = 1, Y = 2, Z = 3, W = 4;

template <class Table>
void Send(Table& table, uint8_t src, uint8_t dst, uint64_t time, uint32_t length = 64, uint32_t errors = 0) {
    ConstructFrame frame = TableFrame(src, dst, time, length, errors);
    EXPECT_TRUE(table.Process(frame));
}

// "address in/out packets, in/out bytes, errors, first-last seconds" of a MAC host.
std::string Describe(const PHY_HOST* host) {
    if (host == nullptr) {
        return "none";
    }
    return host->address.Load().ToString() + " " + std::to_string(host->packetsIn) + "/" +
           std::to_string(host->packetsOut) + " " + std::to_string(host->bytesIn) + "/" +
           std::to_string(host->bytesOut) + " e" + std::to_string(host->errors) + " " +
           std::to_string(host->firstSeen / kSecond) + "-" + std::to_string(host->lastSeen / kSecond);
}

// "A>B A-to-B/B-to-A packets, bytes, errors" of a MAC conversation.
std::string Describe(const PHY_MATRIX* pair) {
    if (pair == nullptr) {
        return "none";
    }
    return pair->a.Load().ToString().substr(15) + ">" + pair->b.Load().ToString().substr(15) + " " +
           std::to_string(pair->packetsAtoB) + "/" + std::to_string(pair->packetsBtoA) + " " +
           std::to_string(pair->bytesAtoB) + "/" + std::to_string(pair->bytesBtoA) + " e" +
           std::to_string(pair->errors) + " " + std::to_string(pair->firstSeen / kSecond) + "-" +
           std::to_string(pair->lastSeen / kSecond);
}

}  // namespace

// The tables key an address by AddressCode: two addresses a frame can hold get
// one code exactly when they are equal, and no frame's address gets the code of
// the index's empty or deleted key.
TEST(HostListTest, TheTableKeyOfAnAddressTellsApartEveryByteTheKindAndTheCount) {
    const uint8_t mac[6] = {0x00, 0x0c, 0x29, 0x12, 0x34, 0x56};
    std::vector<Address> addresses = {Address(),
                                      EmptyAddressKey(),
                                      DeletedAddressKey(),
                                      Address(Address::MAC, mac),
                                      Address(Address::IPV4, mac),
                                      Address(Address::NONE, mac)};
    for (size_t i = 0; i < 6; ++i) {
        uint8_t changed[6] = {0x00, 0x0c, 0x29, 0x12, 0x34, 0x56};
        changed[i] ^= 0x80;
        addresses.emplace_back(Address::MAC, changed);
    }
    Address shorter(Address::MAC, mac);
    shorter.bytes.assign(mac, 5);  // the same bytes, one fewer
    addresses.push_back(shorter);
    for (size_t i = 0; i < addresses.size(); ++i) {
        for (size_t j = 0; j < addresses.size(); ++j) {
            EXPECT_EQ(AddressCode(addresses[i]) == AddressCode(addresses[j]), i == j) << i << " " << j;
        }
    }
    Address copy;
    copy.SetValue(Address::MAC, mac);
    EXPECT_EQ(AddressCode(copy), AddressCode(Address(Address::MAC, mac)));
}

TEST(HostListTest, EachFrameCountsInOnItsDestinationAndOutOnItsSource) {
    PhyHostList hosts(10);
    Send(hosts, X, Y, 1 * kSecond, 100);
    Send(hosts, Y, X, 2 * kSecond, 200, 0x01);
    Send(hosts, Z, Z, 3 * kSecond, 300);  // to itself: in and out on one record
    ASSERT_EQ(hosts.GetCount(), 3u);
    // Created destination first.
    EXPECT_EQ(Describe(hosts.GetItem(0)), "02:00:00:00:00:02 1/1 100/200 e1 1-2");
    EXPECT_EQ(Describe(hosts.GetItem(1)), "02:00:00:00:00:01 1/1 200/100 e1 1-2");
    EXPECT_EQ(Describe(hosts.GetItem(2)), "02:00:00:00:00:03 1/1 300/300 e0 3-3");
    EXPECT_EQ(hosts.GetItem(3), nullptr);
    EXPECT_EQ(hosts.GetLastUpdateTime(), 3 * kSecond);
    EXPECT_EQ(hosts.GetRecycleTime(), 0u);

    hosts.Clear();
    EXPECT_EQ(hosts.GetCount(), 0u);
    EXPECT_EQ(hosts.GetLastUpdateTime(), 0u);
    Send(hosts, W, X, 4 * kSecond);
    EXPECT_EQ(Describe(hosts.GetItem(1)), "02:00:00:00:00:04 0/1 0/64 e0 4-4");
}

TEST(HostListTest, AFullListRecyclesItsLeastRecentlyActiveHostInPlace) {
    struct Case {
        const char* what;
        uint64_t time;  // of a frame from Z to Y, into {X (0 s), Y (5 s)}
        const char* first;
        const char* second;
        uint64_t lastUpdate, recycle;
    } cases[] = {
        // X idle for 20 s: Y counts, Z does not, and nothing else changes.
        {"too young", 20, "02:00:00:00:00:01 0/1 0/64 e0 0-0", "02:00:00:00:00:02 2/0 128/0 e0 0-20", 20, 0},
        {"exactly 30 s", 30, "02:00:00:00:00:03 0/1 0/64 e0 30-30", "02:00:00:00:00:02 2/0 128/0 e0 0-30", 30, 30},
        {"31 s", 31, "02:00:00:00:00:03 0/1 0/64 e0 31-31", "02:00:00:00:00:02 2/0 128/0 e0 0-31", 31, 31},
    };
    for (const Case& c : cases) {
        PhyHostList hosts(2);
        Send(hosts, X, Y, 0);
        Send(hosts, Z, Y, c.time * kSecond);
        ASSERT_EQ(hosts.GetCount(), 2u) << c.what;
        EXPECT_EQ(Describe(hosts.GetItem(1)), c.first) << c.what;
        EXPECT_EQ(Describe(hosts.GetItem(0)), c.second) << c.what;
        EXPECT_EQ(hosts.GetLastUpdateTime(), c.lastUpdate * kSecond) << c.what;
        EXPECT_EQ(hosts.GetRecycleTime(), c.recycle * kSecond) << c.what;
    }
}

TEST(HostListTest, TheFullListWhoseOldestIsYoungCountsNothingNew) {
    PhyHostList hosts(2);
    Send(hosts, X, Y, kSecond);
    ConstructFrame frame = TableFrame(Z, W, 11 * kSecond);
    EXPECT_TRUE(hosts.Process(frame));  // neither Z nor W is counted
    EXPECT_EQ(Describe(hosts.GetItem(0)), "02:00:00:00:00:02 1/0 64/0 e0 1-1");
    EXPECT_EQ(Describe(hosts.GetItem(1)), "02:00:00:00:00:01 0/1 0/64 e0 1-1");
    EXPECT_EQ(hosts.GetLastUpdateTime(), kSecond);
    EXPECT_EQ(hosts.GetRecycleTime(), 0u);
}

TEST(HostListTest, TheLeastRecentlyActiveGoesFirstNotTheOldest) {
    PhyHostList hosts(3);
    Send(hosts, X, X, 0);           // X created first
    Send(hosts, Y, Y, 1 * kSecond);
    Send(hosts, Z, Z, 2 * kSecond);
    Send(hosts, X, X, 3 * kSecond);  // X active again: Y is now the least recent
    Send(hosts, W, W, 40 * kSecond);
    EXPECT_EQ(Describe(hosts.GetItem(0)), "02:00:00:00:00:01 2/2 128/128 e0 0-3");
    EXPECT_EQ(Describe(hosts.GetItem(1)), "02:00:00:00:00:04 1/1 64/64 e0 40-40");
    EXPECT_EQ(Describe(hosts.GetItem(2)), "02:00:00:00:00:03 1/1 64/64 e0 2-2");
    // Y's old address no longer finds its record: Y comes back in Z's place.
    Send(hosts, Y, Y, 80 * kSecond);
    EXPECT_EQ(Describe(hosts.GetItem(2)), "02:00:00:00:00:02 1/1 64/64 e0 80-80");
    EXPECT_EQ(hosts.GetCount(), 3u);
}

// Frames of one conversation in a row find both hosts among the two most recent;
// the order they leave decides which host a new one later replaces.
TEST(HostListTest, AConversationInARowKeepsItsHostsInFrameOrder) {
    constexpr uint8_t V = 5;
    struct Case {
        const char* what;
        bool reply;            // the last frame goes Y to X, else X to Y again
        const char* replaced;  // the host V replaces
    } cases[] = {
        {"same direction again: Y then X, X most recent", false, "02:00:00:00:00:02"},
        {"the reply: X then Y, Y most recent", true, "02:00:00:00:00:01"},
    };
    for (const Case& c : cases) {
        PhyHostList hosts(3);
        Send(hosts, X, Y, 0);            // Y (slot 0) then X (slot 1)
        Send(hosts, Z, Z, 1 * kSecond);  // slot 2; order Y X Z
        Send(hosts, Y, X, 2 * kSecond);  // Z X Y
        Send(hosts, X, Y, 3 * kSecond);  // Z Y X
        if (c.reply) {
            Send(hosts, Y, X, 4 * kSecond);  // Z X Y
        } else {
            Send(hosts, X, Y, 4 * kSecond);  // Z Y X
        }
        Send(hosts, W, W, 40 * kSecond);  // replaces Z
        Send(hosts, V, V, 41 * kSecond);
        ASSERT_EQ(hosts.GetCount(), 3u) << c.what;
        EXPECT_EQ(Describe(hosts.GetItem(2)), "02:00:00:00:00:04 1/1 64/64 e0 40-40") << c.what;
        const PHY_HOST* replaced = hosts.GetItem(c.reply ? 1 : 0);
        const PHY_HOST* kept = hosts.GetItem(c.reply ? 0 : 1);
        EXPECT_EQ(Describe(replaced), "02:00:00:00:00:05 1/1 64/64 e0 41-41") << c.what << " " << c.replaced;
        EXPECT_EQ(Describe(kept),
                  c.reply ? "02:00:00:00:00:02 2/2 128/128 e0 0-4" : "02:00:00:00:00:01 1/3 64/192 e0 0-4")
            << c.what;
    }
}

// A host of another conversation after a reply: the reply's order holds for what
// a new host later replaces.
TEST(HostListTest, AnotherHostAfterAReplyFindsTheRepliedOrder) {
    PhyHostList hosts(3);
    Send(hosts, X, Y, 0);
    Send(hosts, Z, Z, 1 * kSecond);
    Send(hosts, Y, X, 2 * kSecond);  // Z X Y
    Send(hosts, X, Y, 3 * kSecond);  // the reply: Z Y X
    Send(hosts, Z, Z, 4 * kSecond);  // Y X Z
    Send(hosts, W, W, 40 * kSecond);  // replaces Y
    EXPECT_EQ(Describe(hosts.GetItem(0)), "02:00:00:00:00:04 1/1 64/64 e0 40-40");
    EXPECT_EQ(Describe(hosts.GetItem(1)), "02:00:00:00:00:01 1/2 64/128 e0 0-3");
}

TEST(HostListTest, TheIpListCountsIpAddresses) {
    NetHostList hosts(1);
    Send(hosts, X, Y, kSecond, 80);
    ASSERT_EQ(hosts.GetCount(), 1u);
    EXPECT_EQ(hosts.GetItem(0)->address.Load().ToString(), "10.0.0.2");
    EXPECT_EQ(hosts.GetItem(0)->bytesIn, 80u);
}

TEST(MatrixListTest, AConversationIsOrientedByTheFrameThatCreatedIt) {
    PhyMatrixList matrix(10);
    Send(matrix, X, Y, 1 * kSecond, 100);
    Send(matrix, Y, X, 2 * kSecond, 200, 0x40);  // the same pair, B to A
    Send(matrix, X, Y, 3 * kSecond, 300);
    Send(matrix, Z, Z, 4 * kSecond, 50);  // to itself: B to A
    ASSERT_EQ(matrix.GetCount(), 2u);
    EXPECT_EQ(Describe(matrix.GetItem(0)), "01>02 2/1 400/200 e1 1-3");
    EXPECT_EQ(Describe(matrix.GetItem(1)), "03>03 0/1 0/50 e0 4-4");
    EXPECT_EQ(matrix.GetLastUpdateTime(), 4 * kSecond);
    matrix.Clear();
    EXPECT_EQ(matrix.GetCount(), 0u);
    EXPECT_EQ(matrix.GetLastUpdateTime(), 0u);
}

TEST(MatrixListTest, AFullMatrixRecyclesItsLeastRecentlyActivePair) {
    PhyMatrixList matrix(2);
    Send(matrix, X, Y, 0);
    Send(matrix, Y, Z, 10 * kSecond);
    Send(matrix, Y, X, 12 * kSecond);          // X-Y active again
    Send(matrix, W, Z, 39 * kSecond);          // Y-Z idle for 29 s: W-Z not counted
    EXPECT_EQ(matrix.GetLastUpdateTime(), 12 * kSecond);
    Send(matrix, W, Z, 40 * kSecond, 70, 1);  // idle for exactly 30 s: recycled
    EXPECT_EQ(Describe(matrix.GetItem(0)), "01>02 1/1 64/64 e0 0-12");
    EXPECT_EQ(Describe(matrix.GetItem(1)), "04>03 1/0 70/0 e1 40-40");
    // The old pair is gone from the index; the new one answers either way.
    Send(matrix, Z, W, 41 * kSecond);
    EXPECT_EQ(Describe(matrix.GetItem(1)), "04>03 1/1 70/64 e1 40-41");
}

TEST(MatrixListTest, TheIpMatrixCountsIpPairs) {
    NetMatrixList matrix(1);
    Send(matrix, X, Y, kSecond, 80);
    Send(matrix, Y, Z, kSecond, 80);  // full and young: refused
    ASSERT_EQ(matrix.GetCount(), 1u);
    EXPECT_EQ(matrix.GetItem(0)->a.Load().ToString(), "10.0.0.1");
    EXPECT_EQ(matrix.GetItem(0)->b.Load().ToString(), "10.0.0.2");
    EXPECT_EQ(matrix.GetItem(0)->bytesAtoB, 80u);
}

TEST(VlanListTest, CountsEachVlanUpToTheLimitForever) {
    VlanList vlans(1);
    ConstructFrame frame = TableFrame(X, Y, kSecond);
    frame.vlanId = 5;
    frame.dstMac = MacOf("ff:ff:ff:ff:ff:ff");
    EXPECT_TRUE(vlans.Process(frame));
    frame.dstMac = MacOf("01:00:5e:7f:ff:fa");
    frame.timestamp = 2 * kSecond;
    frame.frameLength = 100;
    frame.phyErrors = 0x02;
    EXPECT_TRUE(vlans.Process(frame));
    // A second VLAN is refused however long the first stays idle.
    frame.vlanId = 6;
    frame.timestamp = 1000 * kSecond;
    EXPECT_FALSE(vlans.Process(frame));
    ASSERT_EQ(vlans.GetCount(), 1u);
    const VLAN_ENTRY* entry = vlans.GetItem(0);
    EXPECT_EQ(entry->vlanId, 5u);
    EXPECT_EQ(entry->bytes, 164u);
    EXPECT_EQ(entry->packets, 2u);
    EXPECT_EQ(entry->broadcastPackets, 1u);
    EXPECT_EQ(entry->multicastPackets, 1u);
    EXPECT_EQ(entry->errors, 1u);
    EXPECT_EQ(entry->firstSeen, kSecond);
    EXPECT_EQ(entry->lastSeen, 2 * kSecond);
    EXPECT_EQ(vlans.GetLastUpdateTime(), 2 * kSecond);
    EXPECT_EQ(vlans.GetItem(1), nullptr);

    vlans.Clear();
    EXPECT_EQ(vlans.GetCount(), 0u);
    EXPECT_EQ(vlans.GetLastUpdateTime(), 0u);
    EXPECT_TRUE(vlans.Process(frame));
    EXPECT_EQ(vlans.GetItem(0)->vlanId, 6u);
}

// The tables find a conversation's records among the last acquired ones without
// their index: a record recycled there answers for its new addresses only, the
// old ones finding no record (the full table refuses them while it is young).
TEST(HostListTest, ARecycledRecentRecordAnswersForItsNewAddressesOnly) {
    PhyHostList hosts(2);
    Send(hosts, X, Y, 0);
    Send(hosts, Z, W, 40 * kSecond);  // both records recycled: W in Y's, Z in X's
    Send(hosts, X, Y, 41 * kSecond);  // refused
    Send(hosts, W, Z, 42 * kSecond);
    ASSERT_EQ(hosts.GetCount(), 2u);
    EXPECT_EQ(Describe(hosts.GetItem(0)), "02:00:00:00:00:04 1/1 64/64 e0 40-42");
    EXPECT_EQ(Describe(hosts.GetItem(1)), "02:00:00:00:00:03 1/1 64/64 e0 40-42");

    PhyMatrixList matrix(1);
    Send(matrix, X, Y, 0);
    Send(matrix, Z, W, 40 * kSecond);  // recycled
    Send(matrix, Y, X, 41 * kSecond);  // refused
    Send(matrix, W, Z, 42 * kSecond);
    ASSERT_EQ(matrix.GetCount(), 1u);
    EXPECT_EQ(Describe(matrix.GetItem(0)), "03>04 1/1 64/64 e0 40-42");
    EXPECT_EQ(matrix.GetLastUpdateTime(), 42 * kSecond);
}
