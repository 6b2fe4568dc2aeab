#pragma once

#include <cstdint>

// The physical layer's counters, copied out at once (IVaEngine::GetPhysicalSummary).
// Bytes are frame lengths with the 4 check-sequence bytes; utilisations in
// hundredths of a percent (0-10000); times in ns since 1970.
struct PhysicalSummary {
    uint64_t totalBytes = 0;
    uint64_t totalPackets = 0;
    uint32_t multicastPackets = 0;
    uint32_t broadcastPackets = 0;
    uint32_t currentUtilization = 0;
    uint32_t maxUtilization = 0;
    uint32_t averageUtilization = 0;
    // Frame lengths <= 64, 65-127, 128-255, 256-511, 512-1023, 1024-1517, >= 1518.
    uint64_t sizeBands[7] = {};
    uint32_t totalErrors = 0;
    uint32_t crcErrors = 0;
    uint32_t alignmentErrors = 0;
    uint32_t runtErrors = 0;
    uint32_t fragmentErrors = 0;
    uint32_t oversizeErrors = 0;
    uint32_t jabberErrors = 0;
    uint32_t symbolErrors = 0;
    uint32_t cvErrors = 0;
    uint64_t firstFrameTime = 0;
    uint64_t lastFrameTime = 0;
};
