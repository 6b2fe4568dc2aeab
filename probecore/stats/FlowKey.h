#pragma once

#include <cstdint>

#include "basekit/Address.h"
#include "probecore/stats/KeyEqual.h"

// The key of a flow: both directions of a conversation have one key. The IP
// protocol is not part of it, so a TCP and a UDP conversation on the same
// addresses and ports share a flow. Each end's address is held as its
// AddressCode (a frame's IPv4 address), so that the flow table, asked for every
// TCP and UDP frame, compares and hashes words (FlowKeyTable).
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
