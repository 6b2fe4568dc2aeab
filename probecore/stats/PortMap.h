#pragma once

#include <cstdint>
#include <sparsehash/dense_hash_map>

#include "basekit/ProcessHashKey.h"
#include "basekit/TableAllocator.h"
#include "probecore/include/ProbeCoreExport.h"

// Which application a port belongs to, for which transports. A port has at most
// one entry; a later Set replaces it. Filled while the engine is configured, read
// on the packet thread.
class PROBECORE_API PortMap {
public:
    // The answer of a lookup that finds no application (the pending application's id).
    static constexpr uint16_t kNoApp = 1007;

    PortMap();

    // transMask: bit 0 admits frames that are not TCP, bit 1 TCP frames.
    void Set(uint16_t port, uint16_t appId, uint16_t transMask);
    // The entry's application when the port has one admitting mask; else kNoApp.
    uint16_t Lookup(uint16_t port, uint16_t mask) const;

private:
    struct Entry {
        uint16_t appId;
        uint16_t transMask;
    };
    // keyed: ports from a settings file
    google::dense_hash_map<uint32_t, Entry, ProcessKeyedHasher, std::equal_to<uint32_t>,
                           TableAllocator<std::pair<const uint32_t, Entry>>>
        m_ports;
};
