#pragma once

#include <cstdint>
#include <string>

#include "basekit/BaseKitExport.h"

// A link or network address: a kind and its raw bytes in network order.
// Shared by dissect and probecore; the packet summary, frame records, tables,
// rules and name resolution all keep and compare these.
class BASEKIT_API Address {
public:
    enum Kind { NONE = 0, MAC = 1, IPV4 = 2, IPV6 = 3 };

    Address() = default;
    Address(int kind, const void* bytes) { SetValue(kind, bytes); }

    // Copies 1, 6, 4 or 16 bytes for kinds 0, 1, 2, 3; any other kind keeps no bytes.
    void SetValue(int kind, const void* bytes);
    // Bytes a kind holds: 1, 6, 4, 16, else 0.
    static unsigned SizeOf(int kind);

    bool operator==(const Address& other) const { return kind == other.kind && bytes == other.bytes; }
    bool operator!=(const Address& other) const { return !(*this == other); }

    // MAC text for kind 1, dotted IPv4 for kind 2, "" for every other kind.
    std::string ToString() const;

    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(bytes.data()); }
    unsigned Size() const { return static_cast<unsigned>(bytes.size()); }

    int kind = NONE;
    std::string bytes;
};
