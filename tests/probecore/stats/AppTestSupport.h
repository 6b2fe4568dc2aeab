#pragma once

// Hand-made TCP and UDP segments between test hosts, and an engine whose
// application layer the test configures, for the application-layer tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "../TestClock.h"
#include "../engine/FrameBytes.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/AppFlow.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/AppManager.h"
#include "probecore/stats/AppObjBase.h"
#include "probecore/stats/NetProcessor.h"

namespace apptest {

using frametest::Be16;
using frametest::Bytes;
using frametest::operator+;

using testclock::kSecond;
constexpr uint64_t kMs = 1000000ULL;
constexpr uint8_t kFin = 0x01, kSyn = 0x02, kRst = 0x04, kAck = 0x10;
constexpr uint8_t kTcp = 6, kUdp = 17;

// One segment from 10.0.0.src:srcPort to 10.0.0.dst:dstPort.
struct Segment {
    uint8_t src = 1;
    uint16_t srcPort = 1025;
    uint8_t dst = 2;
    uint16_t dstPort = 80;
    uint8_t protocol = kTcp;
    uint8_t flags = kAck;
    uint32_t payload = 0;  // bytes of data after the header
    uint64_t time = 0;     // ns
    uint32_t seq = 1;
    uint16_t window = 8192;
};

// TCP between 10.0.0.1:1025 and 10.0.0.2:port, from the client unless !toServer.
inline Segment Tcp(uint8_t flags, uint64_t time, uint32_t payload = 0, bool toServer = true,
                   uint16_t port = 80) {
    Segment s;
    s.flags = flags;
    s.time = time;
    s.payload = payload;
    s.dstPort = port;
    if (!toServer) {
        std::swap(s.src, s.dst);
        std::swap(s.srcPort, s.dstPort);
    }
    return s;
}

// UDP from 10.0.0.1, or from 10.0.0.2 when reply.
inline Segment Udp(uint16_t srcPort, uint16_t dstPort, uint32_t payload, uint64_t time = 0,
                   bool reply = false) {
    Segment s;
    s.protocol = kUdp;
    s.srcPort = srcPort;
    s.dstPort = dstPort;
    s.payload = payload;
    s.time = time;
    if (reply) {
        std::swap(s.src, s.dst);
    }
    return s;
}

inline Bytes Be32(uint32_t v) {
    return Be16(uint16_t(v >> 16)) + Be16(uint16_t(v));
}

// Ethernet II from 02:00:00:00:00:src to ...:dst, IPv4, TCP (20 bytes) or UDP.
// Checksums are not filled in: the tests that use it switch the checks off.
inline Bytes SegmentBytes(const Segment& s) {
    const Bytes transport = s.protocol == kTcp
                                ? Be16(s.srcPort) + Be16(s.dstPort) + Be32(s.seq) + Be32(0) +
                                      Bytes{0x50, s.flags} + Be16(s.window) + Bytes{0, 0, 0, 0}
                                : Be16(s.srcPort) + Be16(s.dstPort) + Be16(uint16_t(8 + s.payload)) + Be16(0);
    const uint16_t total = uint16_t(20 + transport.size() + s.payload);
    return Bytes{2, 0, 0, 0, 0, s.dst, 2, 0, 0, 0, 0, s.src} + Be16(0x0800) + Bytes{0x45, 0} + Be16(total) +
           Bytes{0, 1, 0, 0, 64, s.protocol, 0, 0, 10, 0, 0, s.src, 10, 0, 0, s.dst} + transport +
           Bytes(s.payload, 'x');
}

// What the engine wrote into a frame's record.
struct Marks {
    uint8_t direction;
    uint32_t flowSerial;
    uint16_t appId;
};

// An engine (a trace file's unless live) whose application layer configure sets
// up before Initialize; its net/transport options check no checksums.
struct AppEngine {
    explicit AppEngine(const std::function<void(AppManager&)>& configure = {}, bool traceFile = true) {
        engine = std::make_unique<VaEngine>(0, 0, traceFile ? 1 : 0, VaEngine::kCrcLength);
        engine->GetNet().options.ipChecksum = false;
        engine->GetNet().options.transChecksum = false;
        if (configure) {
            configure(engine->GetApp());
        }
        engine->Initialize();
        engine->SetEventHook(
            [](void* context, const EventInfo* event, const ConstructFrame*) {
                static_cast<AppEngine*>(context)->raised.push_back(event->id);
            },
            this);
    }

    Marks Feed(const Segment& s, uint32_t index = 0) {
        const Bytes bytes = SegmentBytes(s);
        ConstructFrame frame;
        frame.data = bytes.data();
        frame.capturedLength = frame.wireLength = uint32_t(bytes.size());
        frame.timestamp = s.time;
        frame.packetIndex = index;
        EXPECT_TRUE(frame.Construct(VaEngine::kCrcLength));
        engine->Process(frame);
        return {frame.direction, frame.flowSerial, frame.appId};
    }

    AppManager& App() { return engine->GetApp(); }
    AppObjBase* Application(uint16_t id) { return App().GetApplication(id); }
    double Stat(uint32_t module, uint32_t counter) const {
        return engine->GetStatistic(MakeStatisticId(module, counter));
    }
    // The flows of an application, in creation order.
    std::vector<AppFlow*> Flows(uint16_t id) {
        std::vector<AppFlow*> flows;
        AppObjBase* app = Application(id);
        for (uint32_t i = 0; app != nullptr && app->GetFlow(i) != nullptr; ++i) {
            flows.push_back(app->GetFlow(i));
        }
        return flows;
    }

    std::unique_ptr<VaEngine> engine;
    std::vector<uint32_t> raised;
};

// HTTP on 80 and 8080 (TCP), DNS on 53 (UDP), as the built-in table ships them.
inline void HttpAndDns(AppManager& app) {
    app.AddApplication(kAppHttp, 100, 2, "80,8080");
    app.AddApplication(kAppDns, 100, 1, "53");
}

inline uint64_t Packets(const AppFlow& flow) {
    return flow.GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_CLIENT) +
           flow.GetU64Attr(AppFlow::FLOW_U64_PACKETS_TO_SERVER);
}

}  // namespace apptest
