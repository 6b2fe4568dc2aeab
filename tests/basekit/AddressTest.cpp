#include "basekit/Address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>

#include "basekit/AddressHash.h"

namespace {

const uint8_t kMac[6] = {0x00, 0x0c, 0x29, 0x3a, 0x51, 0x10};
const uint8_t kIp[4] = {10, 99, 1, 20};
const uint8_t kIp6[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};

Address Mac(const char* six) {
    return Address(Address::MAC, six);
}
Address Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    return Address(Address::IPV4, bytes);
}

}  // namespace

// The receive thread writes addresses the GUI thread copies: no heap behind them.
static_assert(std::is_trivially_copyable_v<Address>);
static_assert(sizeof(Address) <= 24);

TEST(AddressTest, SetValueKeepsTheBytesOfItsKind) {
    struct Case {
        int kind;
        const void* bytes;
        std::string expected;  // the bytes kept
    } cases[] = {
        {Address::NONE, "E", "E"},
        {Address::MAC, kMac, std::string(reinterpret_cast<const char*>(kMac), 6)},
        {Address::IPV4, kIp, std::string(reinterpret_cast<const char*>(kIp), 4)},
        {Address::IPV6, kIp6, std::string(reinterpret_cast<const char*>(kIp6), 16)},
        {7, kIp6, ""},
        {Address::MAC, nullptr, ""},
    };
    for (const Case& c : cases) {
        Address a;
        a.SetValue(Address::IPV6, kIp6);  // a longer value before must not show through
        a.SetValue(c.kind, c.bytes);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(std::string(a.bytes.view()), c.expected) << "kind " << c.kind;
        EXPECT_EQ(a.Size(), c.expected.size());
    }
}

TEST(AddressTest, EqualityNeedsKindAndBytes) {
    const Address ip(Address::IPV4, kIp);
    EXPECT_EQ(ip, Address(Address::IPV4, kIp));
    EXPECT_NE(ip, Ip(10, 99, 1, 21));
    // Same first bytes, another kind: unequal.
    EXPECT_NE(Address(Address::IPV4, kMac), Address(Address::MAC, kMac));
    EXPECT_NE(Address(Address::NONE, "E"), Address(Address::NONE, "D"));
    EXPECT_NE(Address(Address::NONE, "E"), Address());
    Address copy = ip;
    EXPECT_EQ(copy, ip);
    copy.Clear();
    EXPECT_EQ(copy, Address());
    EXPECT_EQ(copy.Size(), 0u);
}

TEST(AddressTest, ToStringByKind) {
    EXPECT_EQ(Address(Address::MAC, kMac).ToString(), "00:0c:29:3a:51:10");
    EXPECT_EQ(Address(Address::IPV4, kIp).ToString(), "10.99.1.20");
    EXPECT_EQ(Address(Address::IPV6, kIp6).ToString(), "");
    EXPECT_EQ(Address(Address::NONE, "E").ToString(), "");
}

TEST(AddressTest, BroadcastAndMulticast) {
    struct Case {
        Address address;
        bool broadcast;
        bool multicast;
    } cases[] = {
        {Mac("\xff\xff\xff\xff\xff\xff"), true, false},
        {Mac("\x01\x00\x5e\x00\x00\x01"), false, true},
        {Mac("\x01\x00\x5e\x7f\xff\xfa"), false, true},
        {Mac("\x33\x33\x00\x00\x00\x01"), false, false},  // group bit, other prefix
        {Mac("\x01\x80\xc2\x00\x00\x00"), false, false},
        {Address(Address::MAC, kMac), false, false},
        {Ip(255, 255, 255, 255), true, false},
        {Ip(239, 255, 255, 250), false, true},
        {Ip(224, 0, 0, 1), false, true},
        {Ip(240, 0, 0, 1), false, false},
        {Ip(223, 255, 255, 255), false, false},
        {Ip(10, 99, 1, 255), false, false},
        {Address(Address::IPV6, kIp6), false, false},
        {Address(Address::NONE, "\xff"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.address.IsBroadcast(), c.broadcast) << c.address.kind << " " << c.address.ToString();
        EXPECT_EQ(c.address.IsMulticast(), c.multicast) << c.address.kind << " " << c.address.ToString();
    }
}

// The hash is keyed by the process's key over the kind and every byte: equal
// addresses hash alike, and addresses a sum of their words or their low bits would
// confuse (chosen by the wire to crowd a table) hash apart.
TEST(AddressTest, HashIsKeyedOverTheWholeAddress) {
    const struct {
        Address a;
        Address b;
    } apart[] = {
        // Equal sums of the first four bytes and the last two.
        {Mac("\x00\x00\x00\x01\x00\x00"), Mac("\x00\x00\x00\x00\x00\x01")},
        // Equal sums of the four words.
        {Address(Address::IPV6, "\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"),
         Address(Address::IPV6, "\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00")},
        // Only the last byte differs.
        {Address(Address::IPV6, kIp6),
         Address(Address::IPV6, "\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\xff\xff\xff\xfe")},
        // Same bytes, another kind.
        {Address(Address::NONE, "E"), Address(Address::NONE, "D")},
        {Ip(10, 0, 0, 1), Address(Address::MAC, "\x0a\x00\x00\x01\x00\x00")},
    };
    const AddressHash hash;
    for (const auto& c : apart) {
        EXPECT_EQ(hash(c.a), hash(Address(c.a))) << c.a.ToString();
        EXPECT_NE(hash(c.a), hash(c.b)) << c.a.ToString() << " " << c.b.ToString();
    }
    EXPECT_EQ(hash(Address()), hash(Address()));

    // IPv4 addresses the identity hash puts into one slot of 4,096 (they differ only
    // above the low 12 bits) spread over the slots as addresses at random do.
    std::set<uint32_t> slots;
    for (uint32_t i = 0; i < 2000; ++i) {
        slots.insert(hash(Ip(10, uint8_t(i >> 4), uint8_t(i << 4), 0)) & 4095);
    }
    EXPECT_GT(slots.size(), 1400u);  // about 1,560 at random
}

TEST(AddressTest, PairIsUnordered) {
    const AddressPair ab{Ip(10, 99, 1, 10), Ip(10, 99, 1, 20)};
    const AddressPair ba{ab.second, ab.first};
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(AddressPairHash()(ab), AddressPairHash()(ba));
    // min + 3 * max of the two address hashes.
    const uint32_t h1 = AddressHash()(ab.first);
    const uint32_t h2 = AddressHash()(ab.second);
    EXPECT_EQ(AddressPairHash()(ab), std::min(h1, h2) + 3u * std::max(h1, h2));

    const AddressPair macs{Mac("\x00\x0c\x29\x3a\x51\x10"), Mac("\x52\x54\x00\x6b\x12\x20")};
    EXPECT_EQ(AddressPairHash()(macs), AddressPairHash()(AddressPair{macs.second, macs.first}));

    EXPECT_FALSE((ab == AddressPair{ab.first, ab.first}));
    EXPECT_FALSE((ab == AddressPair{ab.first, Ip(10, 99, 1, 21)}));
}

TEST(AddressTest, TableKeysComeFromNoFrame) {
    EXPECT_NE(EmptyAddressKey(), DeletedAddressKey());
    EXPECT_EQ(EmptyAddressKey().kind, Address::NONE);
    EXPECT_EQ(EmptyAddressKey().bytes, "E");
    EXPECT_EQ(DeletedAddressKey().bytes, "D");
    EXPECT_FALSE(EmptyAddressPairKey() == DeletedAddressPairKey());
    EXPECT_FALSE((EmptyAddressPairKey() == AddressPair{Address(Address::MAC, kMac), Address(Address::MAC, kMac)}));
}
