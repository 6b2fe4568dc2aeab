#pragma once

#include <cstdint>

#include "basekit/Address.h"

// Hashes and keys of the host, conversation, ARP and fragment tables. Inline:
// they run for every frame on the receive thread.

// MAC: the first four bytes as a little-endian u32 plus bytes 4-5 as a big-endian
// u16; IPv4: the address in host order; IPv6: the sum of its four little-endian
// words; any other kind: its first byte. Sums wrap at 32 bits.
struct AddressHash {
    uint32_t operator()(const Address& a) const noexcept {
        const uint8_t* b = a.Data();
        switch (a.kind) {
            case Address::MAC:
                return LittleEndian(b) + (uint32_t(b[4]) << 8 | b[5]);
            case Address::IPV4:
                return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
            case Address::IPV6:
                return LittleEndian(b) + LittleEndian(b + 4) + LittleEndian(b + 8) + LittleEndian(b + 12);
            default:
                return b[0];
        }
    }

private:
    static uint32_t LittleEndian(const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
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

// min(h1, h2) + 3 * max(h1, h2) of the two AddressHash values, wrapping at 32 bits.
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
