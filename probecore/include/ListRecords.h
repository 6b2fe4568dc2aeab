#pragma once

#include <cstdint>

#include "probecore/include/SharedValues.h"

// The records of the host, conversation and VLAN tables, read by the program
// through the list views. Times are ns of frame time; "in" counts frames to a host,
// "out" frames from it; bytes are frame lengths with the 4 check-sequence bytes.
//
// Owned by the engine's tables and written in place by its packet thread; the GUI
// reads them through the views without a lock, field by field (each field whole,
// a record possibly in the middle of an update). A record stays at its address
// until the statistics are cleared (on the GUI thread, the packet thread parked),
// which moves the list's reset generation (a reader keeping records across calls
// compares it first); a recycled one describes another host or pair.

// One MAC host.
struct PHY_HOST {
    SharedAddress address;  // kind 1
    Relaxed<uint64_t> packetsIn;
    Relaxed<uint64_t> packetsOut;
    Relaxed<uint64_t> bytesIn;
    Relaxed<uint64_t> bytesOut;
    Relaxed<uint32_t> errors;  // frames with error bits, once per side the host is on
    Relaxed<uint64_t> firstSeen;
    Relaxed<uint64_t> lastSeen;
};

// One IPv4 host.
struct NET_HOST {
    SharedAddress address;  // kind 2
    Relaxed<uint64_t> packetsIn;
    Relaxed<uint64_t> packetsOut;
    Relaxed<uint64_t> bytesIn;
    Relaxed<uint64_t> bytesOut;
    Relaxed<uint64_t> firstSeen;
    Relaxed<uint64_t> lastSeen;
};

// One MAC conversation: A sent the frame that created (or last recycled) it, to B.
struct PHY_MATRIX {
    SharedAddress a;
    SharedAddress b;
    Relaxed<uint64_t> packetsBtoA;
    Relaxed<uint64_t> packetsAtoB;
    Relaxed<uint64_t> bytesBtoA;
    Relaxed<uint64_t> bytesAtoB;
    Relaxed<uint32_t> errors;
    Relaxed<uint64_t> firstSeen;
    Relaxed<uint64_t> lastSeen;
};

// One IPv4 conversation, oriented as PHY_MATRIX.
struct NET_MATRIX {
    SharedAddress a;
    SharedAddress b;
    Relaxed<uint64_t> packetsBtoA;
    Relaxed<uint64_t> packetsAtoB;
    Relaxed<uint64_t> bytesBtoA;
    Relaxed<uint64_t> bytesAtoB;
    Relaxed<uint64_t> firstSeen;
    Relaxed<uint64_t> lastSeen;
};

// One 802.1Q VLAN.
struct VLAN_ENTRY {
    Relaxed<uint64_t> bytes;
    Relaxed<uint64_t> packets;
    Relaxed<uint32_t> multicastPackets;
    Relaxed<uint32_t> broadcastPackets;
    Relaxed<uint32_t> errors;
    Relaxed<uint64_t> firstSeen;
    Relaxed<uint64_t> lastSeen;
    Relaxed<uint16_t> vlanId;  // 12 bits
};
