#pragma once

// A live engine with the IP host and conversation tables on, fed frame by frame
// with synthetic UDP frames between numbered hosts (host h is 10.h.h.h, the three
// low bytes of h): what the host views' benches read.

#include <cstdint>

#include "UdpFeed.h"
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
        uint8_t source[4];
        uint8_t destination[4];
        HostAddress(a, source);
        HostAddress(b, destination);
        m_feed.Send(reinterpret_cast<const uint8_t*>("\x02\x00\x00\x00\x00\x02"),
                    reinterpret_cast<const uint8_t*>("\x02\x00\x00\x00\x00\x01"), source, destination);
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
    UdpFeed m_feed{m_engine};
};
