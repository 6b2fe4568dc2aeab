#pragma once

#include <cstdint>

// Largest stored frame any reader or writer accepts (libpcap's own limit; Linux
// loopback and offloaded captures exceed 65535).
constexpr uint32_t MAX_FRAME_BYTES = 262144;

// One stored packet, as a trace file hands it out.
struct FrameData {
    uint64_t timestamp = 0;          // ns since 1970-01-01 00:00 UTC
    const uint8_t* data = nullptr;   // set only when read into a DataBuffer; points into it
    uint32_t capturedLength = 0;     // bytes stored
    uint32_t wireLength = 0;         // length on the wire
    uint32_t phyErrors = 0;          // PhysicalErrorFlags
    uint32_t status = 0;             // 0 ordinary frame; non-zero auto-negotiation frame
};

// Physical-layer errors recorded with a frame (FrameData::phyErrors).
enum PhysicalErrorFlags : uint32_t {
    PHY_ERR_CRC = 0x01,
    PHY_ERR_ALIGNMENT = 0x02,
    PHY_ERR_RUNT = 0x04,
    PHY_ERR_FRAGMENT = 0x08,
    PHY_ERR_OVERSIZE = 0x10,
    PHY_ERR_JABBER = 0x20,
    PHY_ERR_SYMBOL = 0x40,
    PHY_ERR_CODE_VIOLATION = 0x80,
};

// The medium of every frame of one trace file.
enum MediumType : uint32_t {
    MEDIUM_ETHERNET = 0,
    MEDIUM_TOKEN_RING = 1,
    MEDIUM_FDDI = 2,
    MEDIUM_PPP = 5,
    MEDIUM_CISCO_HDLC = 8,
    MEDIUM_UNKNOWN = 1000,
};

// One piece of a checksummed area (VaeUtil::CalcCheckSum).
struct vec_t {
    const uint8_t* ptr;
    uint32_t len;
};
