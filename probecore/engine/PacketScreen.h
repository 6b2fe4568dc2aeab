#pragma once

#include <cstdint>
#include <vector>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/include/ProbeCoreExport.h"

// What a frame needs for a compiled filter to match it, as far as its rules tell:
// a necessary condition, tested on every frame in a few instructions, that lets
// the event manager pass over its packet events for the frames none can match. A
// frame passes when anything goes, or it has one of the error bits, or it is a
// TCP or UDP frame with ports (as a port rule reads them) and one of its two
// ports is in the set. Built on the configuring thread; MayMatch allocates nothing.
class PROBECORE_API PacketScreen {
public:
    // Passes no frame (a filter without rules matches none).
    static PacketScreen None() { return PacketScreen(); }
    // Passes every frame: nothing is known of what matches.
    static PacketScreen Any() {
        PacketScreen screen;
        screen.m_any = true;
        return screen;
    }

    void AddAny() { m_any = true; }
    void AddErrors(uint32_t mask) { m_errorMask |= mask; }
    // ports: one bit a port, 65536 bits in 1024 words (RulePort::Operand::bits).
    void AddPorts(const std::vector<uint64_t>& ports);
    // Passes what either passes.
    void Add(const PacketScreen& other);

    bool MayMatch(const ConstructFrame& frame) const {
        if (m_any || (frame.phyErrors & m_errorMask) != 0) {
            return true;
        }
        // The ports first: most frames have none in the set. A frame without ports
        // may hold a previous frame's there, which only sends it to HasPorts.
        return !m_ports.empty() && (Holds(frame.srcPort) || Holds(frame.dstPort)) && HasPorts(frame);
    }

    bool PassesAll() const { return m_any; }

    // Parsed TCP or UDP frames whose ports are current: first IPv4 fragments with a
    // whole transport header. IPv6 frames are never parsed that far.
    static bool HasPorts(const ConstructFrame& frame) {
        return frame.status == 0 && frame.IsIpv4() && frame.FragmentOffset() == 0 &&
               (frame.ipProtocol == kIpProtocolTcp || frame.ipProtocol == kIpProtocolUdp) &&
               !frame.l4HeaderBad;
    }

private:
    static constexpr uint16_t kIpProtocolTcp = 6;
    static constexpr uint16_t kIpProtocolUdp = 17;

    bool Holds(uint16_t port) const { return (m_ports[port >> 6] >> (port & 63) & 1) != 0; }

    bool m_any = false;
    uint32_t m_errorMask = 0;
    std::vector<uint64_t> m_ports;  // empty: none
};
