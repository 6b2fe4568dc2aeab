#pragma once

// Synthetic 60-byte UDP/IPv4 frames handed straight to an engine, 1 ms apart, for
// the benches of the host views.

#include <cstdint>
#include <cstring>

#include "basekit/FrameData.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngineLocal.h"

class UdpFeed {
public:
    explicit UdpFeed(VaEngineLocal& engine) : m_engine(engine) {}

    // One frame from (sourceMac, sourceIp) to (destinationMac, destinationIp): 6
    // and 4 bytes each.
    void Send(const uint8_t* destinationMac, const uint8_t* sourceMac, const uint8_t* sourceIp,
              const uint8_t* destinationIp) {
        uint8_t frame[60] = {};
        std::memcpy(frame, destinationMac, 6);
        std::memcpy(frame + 6, sourceMac, 6);
        frame[12] = 0x08;
        uint8_t* ip = frame + 14;
        ip[0] = 0x45;
        ip[3] = 46;  // total length: 20 + 8 + 18
        ip[8] = 64;
        ip[9] = 17;
        std::memcpy(ip + 12, sourceIp, 4);
        std::memcpy(ip + 16, destinationIp, 4);
        uint8_t* udp = ip + 20;
        udp[0] = 0x30;
        udp[2] = 0x30;
        udp[5] = 26;
        FrameData record;
        record.data = frame;
        record.capturedLength = record.wireLength = sizeof frame;
        record.timestamp = m_time += 1000000;
        ConstructFrame parsed;
        ConstructFailures failures;
        parsed.SetPacket(record, m_index++);
        if (parsed.ConstructLogged(0, failures)) {
            m_engine.Process(parsed);
        }
    }

private:
    VaEngineLocal& m_engine;
    uint64_t m_time = 1700000000000000000ull;
    uint32_t m_index = 0;
};
