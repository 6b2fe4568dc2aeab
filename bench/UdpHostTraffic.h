#pragma once

// A live engine with the IP host and conversation tables on, fed frame by frame
// with synthetic UDP frames between numbered hosts (host h is 10.h.h.h, the three
// low bytes of h): what the host views' benches read.

#include <cstdint>
#include <cstring>

#include "basekit/FrameData.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/engine/VaEngineLocal.h"
#include "probecore/stats/NetProcessor.h"

class UdpHostTraffic {
public:
    // Tables with room for hostRoom hosts and pairRoom conversations.
    UdpHostTraffic(uint32_t hostRoom, uint32_t pairRoom) : m_engine(0, 0, 0) {
        NetOptions& options = m_engine.GetCore().GetNet().options;
        options = NetOptions{true, false, false, true, true, hostRoom, true, pairRoom};
        m_engine.GetCore().Initialize();
    }

    // One 60-byte UDP frame from host a to host b, 1 ms after the previous one.
    void Send(uint32_t a, uint32_t b) {
        uint8_t frame[60] = {};
        std::memcpy(frame, "\x02\x00\x00\x00\x00\x02\x02\x00\x00\x00\x00\x01\x08\x00", 14);
        uint8_t* ip = frame + 14;
        ip[0] = 0x45;
        ip[3] = 46;  // total length: 20 + 8 + 18
        ip[8] = 64;
        ip[9] = 17;
        HostAddress(a, ip + 12);
        HostAddress(b, ip + 16);
        uint8_t* udp = ip + 20;
        udp[0] = 0x30;
        udp[2] = 0x30;
        udp[5] = 26;
        FrameData record;
        record.data = frame;
        record.capturedLength = record.wireLength = sizeof frame;
        record.timestamp = m_time += 1000000;
        ConstructFrame parsed;
        parsed.SetPacket(record, m_index++);
        if (parsed.ConstructLogged(0)) {
            m_engine.Process(parsed);
        }
    }

    VaEngineLocal& Engine() { return m_engine; }

    // 10.h.h.h for host h.
    static void HostAddress(uint32_t host, uint8_t* out) {
        out[0] = 10;
        out[1] = static_cast<uint8_t>(host >> 16);
        out[2] = static_cast<uint8_t>(host >> 8);
        out[3] = static_cast<uint8_t>(host);
    }

private:
    VaEngineLocal m_engine;
    uint64_t m_time = 1700000000000000000ull;
    uint32_t m_index = 0;
};
