#pragma once

#include <cstdint>

#include "basekit/Address.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/stats/KeyEqual.h"

// The host table and the conversation table of one layer count a frame from
// source to destination; either may be null (disabled). Each address's code is
// made once for both tables. Packet thread.
template <class Hosts, class Matrix>
void CountLayerTables(Hosts* hosts, Matrix* matrix, const Address& source, const Address& destination,
                      const ConstructFrame& frame) {
    const uint64_t sourceCode = AddressCode(source);
    const uint64_t destinationCode = AddressCode(destination);
    if (hosts != nullptr) {
        hosts->Count(destination, source, destinationCode, sourceCode, frame);
    }
    if (matrix != nullptr) {
        matrix->Count(source, destination, sourceCode, destinationCode, frame);
    }
}
