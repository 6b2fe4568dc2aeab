#pragma once

#include <cstdint>

#include "basekit/Address.h"
#include "basekit/AddressHash.h"
#include "probecore/stats/KeyEqual.h"

// The key of a flow: both directions of a conversation have one key. The IP
// protocol is not part of it, so a TCP and a UDP conversation on the same
// addresses and ports share a flow.
struct FlowKey {
    Address a;
    Address b;
    uint16_t portA = 0;
    uint16_t portB = 0;

    // (a, b, portA, portB) equals itself and (b, a, portB, portA).
    bool operator==(const FlowKey& other) const {
        return (portA == other.portA && portB == other.portB && SameAddress(a, other.a) && SameAddress(b, other.b)) ||
               (portA == other.portB && portB == other.portA && SameAddress(a, other.b) && SameAddress(b, other.a));
    }
};

// portA + portB + 4 * (hash(a) + hash(b)), symmetric like the equality, then
// spread over all bits: the sums of one subnet's addresses run in sequence, and
// the table picks buckets by the low bits.
struct FlowKeyHash {
    size_t operator()(const FlowKey& key) const noexcept {
        const uint32_t sum =
            uint32_t(key.portA) + key.portB + 4u * (AddressHash()(key.a) + AddressHash()(key.b));
        return static_cast<size_t>((uint64_t(sum) * 0x9E3779B97F4A7C15ULL) >> 32);
    }
};

// The two reserved keys of the flow table: addresses of kind 0, which no frame has.
inline FlowKey EmptyFlowKey() {
    return {EmptyAddressKey(), EmptyAddressKey(), 0, 0};
}
inline FlowKey DeletedFlowKey() {
    return {DeletedAddressKey(), DeletedAddressKey(), 0, 0};
}
