#pragma once

#include <cstring>

#include "basekit/Address.h"
#include "basekit/AddressHash.h"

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
