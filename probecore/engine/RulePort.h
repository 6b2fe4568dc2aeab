#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/engine/Rule.h"
#include "probecore/include/RuleData.h"

// Source and destination ports of TCP and UDP frames, each tested by one operand.
// Only first fragments carry ports.
class PROBECORE_API RulePort : public Rule {
public:
    // One side: any port, a port list, or an inclusive range.
    struct Operand {
        static constexpr size_t kPortWords = 65536 / 64;

        // PORT_LIST: the ports of the list text, sorted ("80,109-110"; a text that does
        // not parse keeps the ports read before the fault). PORT_RANGE: "low-high" in
        // either order, decimal, each side's low 16 bits kept; a text without a minus
        // sign is that one port; a side without digits makes an operand that passes
        // no port. Any other type passes no port.
        static Operand Parse(PortType type, const std::string& text);
        // One bit test, whatever the type: Parse has made the lookup.
        bool Passes(uint16_t port) const { return (bits[port >> 6] >> (port & 63) & 1) != 0; }

        PortType type = PORT_ANY;
        std::vector<uint16_t> ports;  // sorted, PORT_LIST only
        uint16_t low = 1;             // PORT_RANGE only; low > high passes nothing
        uint16_t high = 0;
        // What Passes reads: one bit per port (8 KiB), set for the ports that pass.
        std::vector<uint64_t> bits = std::vector<uint64_t>(kPortWords, ~uint64_t(0));

    private:
        void Set(uint16_t port) { bits[port >> 6] |= uint64_t(1) << (port & 63); }
    };

    RulePort(bool isNot, PairDirection direction, Operand first, Operand second)
        : Rule(isNot), m_direction(direction), m_first(std::move(first)), m_second(std::move(second)) {}

private:
    bool DoMatch(const ConstructFrame& frame) const override;
    // In every direction, a matching frame has a port that passes each operand.
    void DoScreen(PacketScreen& screen) const override {
        screen.AddPorts(m_first.type != PORT_ANY ? m_first.bits : m_second.bits);
    }

    PairDirection m_direction;
    Operand m_first;
    Operand m_second;
};
