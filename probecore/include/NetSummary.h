#pragma once

#include <cstdint>

// The net/transport layer's counters, copied out at once (IVaEngine::GetNetSummary).
// Bytes are frame lengths with the 4 check-sequence bytes.
struct NetSummary {
    uint64_t ipBytes = 0;
    uint64_t ipPackets = 0;
    uint64_t multicastPackets = 0;  // by destination IP
    uint64_t broadcastPackets = 0;
    uint64_t tcpPackets = 0;
    uint64_t udpPackets = 0;
    uint64_t icmpPackets = 0;
    uint64_t otherPackets = 0;
    uint64_t synPackets = 0;
    uint64_t finPackets = 0;
    uint64_t rstPackets = 0;
    uint32_t fragmentPackets = 0;
    uint32_t uncompletedFragments = 0;  // datagrams the reassembly gave up
    uint32_t tcpRetries = 0;
    uint32_t badIpChecksums = 0;
    uint32_t badTcpChecksums = 0;
    uint32_t badUdpChecksums = 0;
};
