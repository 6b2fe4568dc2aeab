#pragma once

#include <cstdint>

#include "basekit/Address.h"
#include "basekit/AddressHash.h"
#include "probecore/stats/KeyEqual.h"

// The key of a flow: both directions of a conversation have one key. The IP
// protocol is not part of it, so a TCP and a UDP conversation on the same
// addresses and ports share a flow. Each end's address is held as its
// AddressCode (a frame's IPv4 address), so that the flow table, asked for every
// TCP and UDP frame, compares and hashes words.
struct FlowKey {
    uint64_t a = 0;
    uint64_t b = 0;
    uint16_t portA = 0;
    uint16_t portB = 0;

    FlowKey() = default;
    FlowKey(const Address& addressA, const Address& addressB, uint16_t portA, uint16_t portB)
        : a(AddressCode(addressA)), b(AddressCode(addressB)), portA(portA), portB(portB) {}

    // (a, b, portA, portB) equals itself and (b, a, portB, portA).
    bool operator==(const FlowKey& other) const {
        return (a == other.a && b == other.b && portA == other.portA && portB == other.portB) ||
               (a == other.b && b == other.a && portA == other.portB && portB == other.portA);
    }
};

// Symmetric like the equality: the ends' codes and ports summed, then spread over
// all bits, since the table picks buckets by the low bits and the sums of one
// subnet's addresses differ in their high bytes.
struct FlowKeyHash {
    size_t operator()(const FlowKey& key) const noexcept {
        const uint64_t sum = key.a + key.b + (uint64_t(key.portA) + key.portB) * 0x10001ULL;
        const uint64_t mixed = (sum ^ sum >> 32) * 0x9E3779B97F4A7C15ULL;
        return static_cast<size_t>(mixed ^ mixed >> 29);
    }
};

// The two reserved keys of the flow table: addresses of kind 0, which no frame has.
inline FlowKey EmptyFlowKey() {
    return {EmptyAddressKey(), EmptyAddressKey(), 0, 0};
}
inline FlowKey DeletedFlowKey() {
    return {DeletedAddressKey(), DeletedAddressKey(), 0, 0};
}
