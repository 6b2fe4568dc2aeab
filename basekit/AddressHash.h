#pragma once

#include <cstdint>
#include <cstring>

#include "basekit/Address.h"
#include "basekit/ProcessHashKey.h"

// Hashes and keys of the host, conversation, ARP and fragment tables. Inline:
// they run for every frame on the receive thread.

// An address's hash under the process's key (ProcessKeyedMix) over its kind and its
// whole byte block (the count and the bytes, those past the count zero): the wire
// cannot choose addresses that crowd a table. A MAC or an IPv4 address is one word.
struct AddressHash {
    uint32_t operator()(const Address& a) const noexcept {
        static_assert(sizeof(Address::Bytes) == 17, "the byte block is two words and a byte");
        const auto* block = reinterpret_cast<const unsigned char*>(&a.bytes);
        uint64_t head;
        std::memcpy(&head, block, 8);
        if (a.Size() <= 7) {
            return static_cast<uint32_t>(ProcessKeyedMix(head, uint64_t(a.kind)));
        }
        uint64_t middle;
        std::memcpy(&middle, block + 8, 8);
        return static_cast<uint32_t>(
            ProcessKeyedMix(ProcessKeyedMix(head, middle), uint64_t(a.kind) << 8 | block[16]));
    }
};

// An unordered pair of addresses, the key of the conversation tables and of the
// ARP request table: (A, B) equals (B, A) and hashes the same.
struct AddressPair {
    Address first;
    Address second;

    bool operator==(const AddressPair& other) const {
        return (first == other.first && second == other.second) ||
               (first == other.second && second == other.first);
    }
};

// min(h1, h2) + 3 * max(h1, h2) of the two AddressHash values, wrapping at 32 bits:
// keyed as they are.
struct AddressPairHash {
    uint32_t operator()(const AddressPair& pair) const noexcept {
        const uint32_t h1 = AddressHash()(pair.first);
        const uint32_t h2 = AddressHash()(pair.second);
        return h1 < h2 ? h1 + 3 * h2 : h2 + 3 * h1;
    }
};

// The empty and deleted keys of open-addressing tables: kind 0 with the byte "E"
// or "D". No frame gives them (frames give kinds 1 and 2 only).
inline Address EmptyAddressKey() {
    return Address(Address::NONE, "E");
}
inline Address DeletedAddressKey() {
    return Address(Address::NONE, "D");
}
inline AddressPair EmptyAddressPairKey() {
    return {EmptyAddressKey(), EmptyAddressKey()};
}
inline AddressPair DeletedAddressPairKey() {
    return {DeletedAddressKey(), DeletedAddressKey()};
}
