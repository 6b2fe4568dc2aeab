#pragma once

// Frames with real payloads for the DNS, HTTP and QQ application tests, and an engine
// with those applications on their default ports.

#include <cstdint>
#include <string_view>

#include "AppTestSupport.h"
#include "NetTestSupport.h"
#include "basekit/Address.h"
#include "probecore/config/DefaultApplications.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/include/IRegisterMgr.h"

namespace prototest {

using apptest::Be16;
using apptest::Be32;
using apptest::Bytes;
using apptest::kMs;
using apptest::operator+;

constexpr uint64_t kStart = 1700000000ULL * 1000000000ULL;

inline Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// 10.0.0.n.
inline Address Host(uint8_t n) {
    const uint8_t bytes[4] = {10, 0, 0, n};
    return Address(Address::IPV4, bytes);
}

// Ethernet II and IPv4 from 10.0.0.src to 10.0.0.dst around a transport segment.
inline Bytes IpPacket(uint8_t src, uint8_t dst, uint8_t protocol, const Bytes& segment) {
    Bytes frame = frametest::Eth(0x0800) + frametest::Ipv4(5, uint16_t(20 + segment.size()), 0, protocol) + segment;
    frame[nettest::kL3 + 15] = src;
    frame[nettest::kL3 + 19] = dst;
    nettest::SealIp(frame);
    return frame;
}

inline Bytes UdpPacket(uint8_t src, uint16_t srcPort, uint8_t dst, uint16_t dstPort, const Bytes& data) {
    return IpPacket(src, dst, apptest::kUdp, frametest::Udp(srcPort, dstPort, uint16_t(8 + data.size())) + data);
}

// A segment with ACK and PSH set.
inline Bytes TcpPacket(uint8_t src, uint16_t srcPort, uint8_t dst, uint16_t dstPort, const Bytes& data) {
    return IpPacket(src, dst, apptest::kTcp, frametest::Tcp(srcPort, dstPort, 5, 0x18) + data);
}

// An engine whose application layer has DNS (UDP and TCP port 53), HTTP (TCP 80 and
// 8080) and QQ (UDP 8000), each with maxFlows flows, as a trace file's engine.
struct ProtocolEngine : apptest::AppEngine {
    explicit ProtocolEngine(uint32_t maxFlows = 100)
        : AppEngine([maxFlows](AppManager& apps) {
              apps.AddApplication(kAppDns, maxFlows, TRANSPORT_BOTH, "53");
              apps.AddApplication(kAppHttp, maxFlows, TRANSPORT_TCP, "80,8080");
              apps.AddApplication(kAppQq, maxFlows, TRANSPORT_UDP, "8000");
          }) {}

    void Feed(const Bytes& bytes, uint64_t time) {
        nettest::Parsed parsed(bytes, time);
        engine->Process(parsed.frame);
    }
    template <class App>
    App& Get(uint16_t appId) {
        return *static_cast<App*>(Application(appId));
    }
    EventInfo* Event(uint16_t appId, uint32_t number) {
        return engine->GetRegistry().FindEvent(MakeStatisticId(appId, number));
    }
};

}  // namespace prototest
