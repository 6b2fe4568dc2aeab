#pragma once

// IPv4 frames with right (or deliberately wrong) checksums for the net/transport
// and reassembly tests, on the frame tests' byte builders, and an engine whose
// raised events the test can read.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "../engine/FrameBytes.h"
#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/stats/NetProcessor.h"

namespace nettest {

using frametest::Be16;
using frametest::Bytes;
using frametest::operator+;

constexpr uint32_t kL3 = 14;  // Ethernet II
constexpr uint8_t kIcmp = 1, kTcp = 6, kUdp = 17;

inline void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// Writes the IP header checksum of an Ethernet II frame (20-byte header).
inline void SealIp(Bytes& frame) {
    Put16(frame, kL3 + 10, 0);
    Put16(frame, kL3 + 10, VaeUtil::CalcCheckSum(frame.data() + kL3, 20));
}

// The TCP or UDP checksum of segment (header first) from 10.0.0.1 to 10.0.0.2,
// written into its field.
inline void SealSegment(Bytes& segment, uint8_t protocol) {
    const size_t field = protocol == kTcp ? 16 : 6;
    Put16(segment, field, 0);
    const uint8_t src[4] = {10, 0, 0, 1}, dst[4] = {10, 0, 0, 2};
    const uint8_t pseudo[4] = {0, protocol, uint8_t(segment.size() >> 8), uint8_t(segment.size())};
    const vec_t pieces[] = {{src, 4}, {dst, 4}, {pseudo, 4}, {segment.data(), uint32_t(segment.size())}};
    uint16_t sum = VaeUtil::CalcCheckSum(pieces, 4);
    Put16(segment, field, protocol == kUdp && sum == 0 ? 0xFFFF : sum);
}

// Ethernet II, a 20-byte IPv4 header 10.0.0.1 > 10.0.0.(dst) with a right
// checksum, then payload. The total length covers the payload.
inline Bytes IpFrame(uint8_t protocol, const Bytes& payload, uint16_t fragmentWord = 0, uint16_t id = 0x1234,
                     uint8_t dst = 2) {
    Bytes frame = frametest::Eth(0x0800) +
                  frametest::Ipv4(5, uint16_t(20 + payload.size()), fragmentWord, protocol) + payload;
    Put16(frame, kL3 + 4, id);
    frame[kL3 + 19] = dst;
    SealIp(frame);
    return frame;
}

// A UDP datagram 1000 > 2000 with data, its checksum right.
inline Bytes UdpSegment(const Bytes& data) {
    Bytes segment = frametest::Udp(1000, 2000, uint16_t(8 + data.size())) + data;
    SealSegment(segment, kUdp);
    return segment;
}

// A TCP segment 1000 > 80 with flags and data, its checksum right.
inline Bytes TcpSegment(uint8_t flags, const Bytes& data = {}) {
    Bytes segment = frametest::Tcp(1000, 80, 5, flags) + data;
    SealSegment(segment, kTcp);
    return segment;
}

// data.size() bytes counting up from seed.
inline Bytes Counting(size_t n, uint8_t seed = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = uint8_t(seed + i * 7);
    }
    return b;
}

// The fragment of datagram (IP payload) holding bytes [offset, offset + length).
inline Bytes Fragment(uint8_t protocol, const Bytes& datagram, size_t offset, size_t length, bool more,
                      uint16_t id = 0x1234) {
    const Bytes piece(datagram.begin() + ptrdiff_t(offset), datagram.begin() + ptrdiff_t(offset + length));
    return IpFrame(protocol, piece, uint16_t((more ? 0x2000 : 0) | offset / 8), id);
}

// A record over its own copy of bytes, parsed as a trace file's engine does.
struct Parsed {
    explicit Parsed(Bytes b, uint64_t time = 0, uint32_t index = 0, uint32_t captured = 0)
        : bytes(std::move(b)) {
        frame.data = bytes.data();
        frame.capturedLength = captured != 0 ? captured : uint32_t(bytes.size());
        frame.wireLength = uint32_t(bytes.size());
        frame.timestamp = time;
        frame.packetIndex = index;
        frame.Construct(VaEngine::kCrcLength);
    }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    const Bytes bytes;
    ConstructFrame frame;
};

// An engine with the given net/transport options, recording every raised event.
struct NetEngine {
    explicit NetEngine(const NetOptions& options = AllOn()) {
        engine = std::make_unique<VaEngine>(0, 0, 1, VaEngine::kCrcLength);
        engine->GetNet().options = options;
        engine->Initialize();
        engine->SetEventHook(
            [](void* context, const EventInfo* event, const ConstructFrame* frame) {
                static_cast<NetEngine*>(context)->raised.push_back(
                    {event->id, frame ? frame->packetIndex : ~0u});
            },
            this);
    }
    static NetOptions AllOn() { return NetOptions{true, true, true, true, true, 5000, true, 5000}; }

    void Feed(const Bytes& bytes, uint64_t time = 0, uint32_t index = 0, uint32_t captured = 0) {
        Parsed parsed(bytes, time, index, captured);
        engine->Process(parsed.frame);
    }
    NetProcessor& Net() { return engine->GetNet(); }
    double Counter(uint32_t counter) const {
        return engine->GetStatistic(MakeStatisticId(kModuleNetGeneral, counter));
    }

    struct Raised {
        uint32_t event;
        uint32_t packet;
        bool operator==(const Raised&) const = default;
    };
    std::unique_ptr<VaEngine> engine;
    std::vector<Raised> raised;
};

constexpr uint32_t EventOf(uint32_t number) {
    return MakeStatisticId(kModuleNetAdvanced, number);
}

}  // namespace nettest
