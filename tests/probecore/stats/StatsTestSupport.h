#pragma once

// Frames for the physical statistics, ARP and table tests, and the replay of a
// shared capture through a real engine.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "../../CaptureReference.h"
#include "basekit/DataBuffer.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/stats/PhysicalProcessor.h"

namespace statstest {

constexpr uint64_t kSecond = 1000000000ULL;

// 02:00:00:00:00:n, a host of the tests.
inline Address Mac(uint8_t n) {
    const uint8_t bytes[6] = {2, 0, 0, 0, 0, n};
    return Address(Address::MAC, bytes);
}

// 10.0.0.n.
inline Address Ip(uint8_t n) {
    const uint8_t bytes[4] = {10, 0, 0, n};
    return Address(Address::IPV4, bytes);
}

inline Address MacOf(const char* text) {
    uint8_t bytes[6];
    unsigned values[6];
    std::sscanf(text, "%x:%x:%x:%x:%x:%x", &values[0], &values[1], &values[2], &values[3], &values[4], &values[5]);
    for (int i = 0; i < 6; ++i) {
        bytes[i] = static_cast<uint8_t>(values[i]);
    }
    return Address(Address::MAC, bytes);
}

// A parsed frame record as the tables read it: MAC and IPv4 addresses of hosts
// src and dst, its time, its frame length (check sequence included) and error bits.
inline ConstructFrame TableFrame(uint8_t src, uint8_t dst, uint64_t time, uint32_t length = 64,
                                 uint32_t errors = 0) {
    ConstructFrame frame;
    frame.srcMac = Mac(src);
    frame.dstMac = Mac(dst);
    frame.srcIp = Ip(src);
    frame.dstIp = Ip(dst);
    frame.etherType = 0x0800;
    frame.timestamp = time;
    frame.frameLength = length;
    frame.phyErrors = errors;
    return frame;
}

// An engine with every physical processor on, at the default limits unless given.
inline std::unique_ptr<VaEngine> PhysicalEngine(uint32_t hostLimit = 5000, uint32_t matrixLimit = 5000,
                                                uint32_t vlanLimit = 500) {
    auto engine = std::make_unique<VaEngine>(0, 0, 1, VaEngine::kCrcLength);
    PhysicalOptions& options = engine->GetPhysical().options;
    options = PhysicalOptions{true, true, true, vlanLimit, true, hostLimit, true, matrixLimit};
    engine->Initialize();
    return engine;
}

// Replays a shared capture into engine as a trace file's post analysis does: each
// packet parsed and processed; a tick whenever a packet is more than a second
// after the last one, and once more at the last packet. Returns the last packet's
// time. Finish is the caller's.
inline uint64_t Replay(const std::string& name, VaEngine& engine) {
    DiskTraceFile* raw = nullptr;
    EXPECT_EQ(TraceFileFactory::CreateTraceFile(capturetest::CapturePath(name).c_str(), raw), RESULT_OK) << name;
    const std::unique_ptr<DiskTraceFile> file(raw);
    if (!file || file->BuildIndex(nullptr, nullptr) != RESULT_OK) {
        ADD_FAILURE() << "cannot index " << name;
        return 0;
    }
    DataBuffer buffer;
    ConstructFrame frame;
    PacketClock clock;
    uint64_t last = 0;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        FrameData record;
        EXPECT_EQ(file->GetPacket(i, &buffer, &record), RESULT_OK) << name << " packet " << i;
        if (i == 0) {
            clock.Start(record.timestamp);
        }
        frame.SetPacket(record, i);
        if (frame.ConstructLogged(engine.GetCrcLength())) {
            engine.Process(frame);
        }
        uint64_t elapsed = 0;
        if (clock.Advance(record.timestamp, elapsed)) {
            engine.OnTimer(record.timestamp, elapsed);
        }
        last = record.timestamp;
    }
    if (last > clock.GetLast()) {
        engine.OnTimer(last, last - clock.GetLast());
    }
    return last;
}

}  // namespace statstest
