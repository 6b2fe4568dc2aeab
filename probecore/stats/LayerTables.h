#pragma once

#include <cstdint>

#include "basekit/Address.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/stats/KeyEqual.h"

// What CountLayerTables leaves to the tables' own lookups (a null table: none).
// Out of line, and called last with few arguments, so that the frequent path
// jumps to it rather than calls it.
template <class Hosts, class Matrix>
[[gnu::noinline]] void CountLayerTablesApart(Hosts* hosts, Matrix* matrix, const Address& source,
                                             const Address& destination, const ConstructFrame& frame) {
    const uint64_t sourceCode = AddressCode(source);
    const uint64_t destinationCode = AddressCode(destination);
    if (hosts != nullptr) {
        hosts->CountApart(destination, source, destinationCode, sourceCode, frame);
    }
    if (matrix != nullptr) {
        matrix->CountApart(source, destination, sourceCode, destinationCode, frame);
    }
}

// The host table and the conversation table of one layer count a frame from
// source to destination; either may be null (disabled). Each address's code is
// made once for both tables. The two tables are apart: the conversation may count
// before the hosts do. Packet thread. Inline in the layer's own step, which saves
// the registers once for both.
template <class Hosts, class Matrix>
[[gnu::always_inline]] inline void CountLayerTables(Hosts* hosts, Matrix* matrix, const Address& source, const Address& destination,
                      const ConstructFrame& frame) {
    const uint64_t sourceCode = AddressCode(source);
    const uint64_t destinationCode = AddressCode(destination);
    // Mostly a conversation's frames follow each other: its hosts are the two most
    // recent of their table and its pair the most recent of its own.
    Hosts* hostsLeft =
        hosts != nullptr && !hosts->CountRecent(destinationCode, sourceCode, frame) ? hosts : nullptr;
    Matrix* matrixLeft =
        matrix != nullptr && !matrix->CountLatest(sourceCode, destinationCode, frame) ? matrix : nullptr;
    if (hostsLeft != nullptr || matrixLeft != nullptr) {
        CountLayerTablesApart(hostsLeft, matrixLeft, source, destination, frame);
    }
}
