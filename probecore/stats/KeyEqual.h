#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "basekit/Address.h"
#include "basekit/AddressHash.h"
#include "basekit/ProcessHashKey.h"

// Key equality of the engine's tables, run for every frame on the packet thread.
// An address compares its kind and its whole fixed-size byte block (the count and
// the bytes, those past the count zero) at once; Address's own == compares a
// variable length through a call of memcmp.
inline bool SameAddress(const Address& a, const Address& b) {
    static_assert(sizeof(Address::Bytes) == 1 + Address::kMaxBytes, "the byte block has no padding");
    return a.kind == b.kind && std::memcmp(&a.bytes, &b.bytes, sizeof(Address::Bytes)) == 0;
}

// The equality a table's index uses for Key: Key's own ==, but for addresses and
// unordered address pairs SameAddress's.
template <class Key>
struct KeyEqual {
    bool operator()(const Key& a, const Key& b) const { return a == b; }
};

template <>
struct KeyEqual<Address> {
    bool operator()(const Address& a, const Address& b) const { return SameAddress(a, b); }
};

template <>
struct KeyEqual<AddressPair> {
    bool operator()(const AddressPair& a, const AddressPair& b) const {
        return (SameAddress(a.first, b.first) && SameAddress(a.second, b.second)) ||
               (SameAddress(a.first, b.second) && SameAddress(a.second, b.first));
    }
};

// The host and conversation tables key an address by one word: the first of its
// byte block, its byte count and first seven bytes, those past the count zero.
// For the addresses a frame holds (MAC, IPv4 or empty: at most 6 bytes, the count
// telling the kind) it is one-to-one, and it is read, not made: one load for every
// lookup of every frame, and nothing kept beside the address to go stale.
inline uint64_t AddressCode(const Address& address) {
    static_assert(offsetof(Address, bytes) == 0, "the byte block is the address's first word");
    // The count tells the kind: at most one byte none, two to four IPv4, five or six MAC.
    assert(address.Size() <= 6 && address.kind == (address.Size() <= 1   ? Address::NONE
                                                   : address.Size() <= 4 ? Address::IPV4
                                                                         : Address::MAC));
    uint64_t head;
    std::memcpy(&head, &address.bytes, sizeof head);
    return head;
}

// Keyed by the process's hash key: the wire cannot choose addresses that crowd a table.
struct AddressCodeHash {
    uint64_t operator()(uint64_t code) const noexcept { return ProcessKeyedMix(code); }
};

// An unordered pair of address codes, oriented as its table started it: (A, B)
// equals (B, A) and hashes the same.
struct AddressCodePair {
    uint64_t first;
    uint64_t second;

    bool operator==(const AddressCodePair& other) const {
        return (first == other.first && second == other.second) ||
               (first == other.second && second == other.first);
    }
};

struct AddressCodePairHash {
    uint64_t operator()(const AddressCodePair& pair) const noexcept {
        const AddressCodeHash hash;
        return hash(pair.first) + hash(pair.second);
    }
};
