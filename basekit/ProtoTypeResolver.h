#pragma once

#include <cstdint>

#include "basekit/BaseKitExport.h"
#include "basekit/HeaderFieldInfo.h"

// Names of EtherTypes and IP protocol numbers. A process-wide table built on
// first use; lookups are O(1) and thread-safe after that.
class BASEKIT_API ProtoTypeResolver {
public:
    static ProtoTypeResolver& Instance();

    // The name, or null when the value has none.
    const char* GetEthTypeName(uint16_t type) const;
    const char* GetIpProtoName(uint16_t protocol) const;

    // The same names as value tables for header fields ({0, nullptr} ends them).
    static const ValueString* EthTypeNames();
    static const ValueString* IpProtoNames();

private:
    ProtoTypeResolver();
    const char* m_ipNames[256];
    uint8_t m_ethIndex[65536];  // row + 1 of each EtherType's name; 0 = none
};
