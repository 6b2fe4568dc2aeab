/*
 * Turns port texts into 65536-bit tables once, so that matching a frame costs a few bit tests
 * whatever the length of the list. Parse fills the table of each operand, and DoMatch pairs the
 * two operands with the source and destination port as the direction asks.
 */
#include "probecore/engine/RulePort.h"

#include <algorithm>
#include <optional>

#include "basekit/VaeUtil.h"
#include "probecore/engine/ConstructFrame.h"

namespace {

// A decimal number between optional blanks, cut to its low 16 bits; nothing for a
// text without digits or with any other character.
std::optional<uint16_t> ParseRangeSide(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t last = text.find_last_not_of(" \t");
    uint16_t value = 0;
    for (size_t i = first; i <= last; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        // For "65616" the last step gives 65616, which is kept as 80.
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));  // wraps: keeps the low 16 bits
    }
    return value;
}

}  // namespace

RulePort::Operand RulePort::Operand::Parse(PortType type, const std::string& text) {
    Operand operand;
    operand.type = type;
    if (type == PORT_ANY) {
        return operand;  // every bit set
    }
    // The default table passes every port, so it is cleared before single ports are set.
    operand.bits.assign(kPortWords, 0);
    if (type == PORT_LIST) {
        VaeUtil::ExtractPorts(text, operand.ports);
        std::sort(operand.ports.begin(), operand.ports.end());
        operand.ports.erase(std::unique(operand.ports.begin(), operand.ports.end()), operand.ports.end());
        for (const uint16_t port : operand.ports) {
            operand.Set(port);
        }
    } else if (type == PORT_RANGE) {
        const size_t minus = text.find('-');
        const std::optional<uint16_t> a = ParseRangeSide(text.substr(0, minus));
        // Without a minus sign, substr(0, npos) above took the whole text, and both ends are that
        // port.
        const std::optional<uint16_t> b = minus == std::string::npos ? a : ParseRangeSide(text.substr(minus + 1));
        if (a && b) {
            operand.low = std::min(*a, *b);
            operand.high = std::max(*a, *b);
            // The counter is wider than a port: a 16-bit one would wrap after 65535 and never end
            // the loop.
            for (uint32_t port = operand.low; port <= operand.high; ++port) {
                operand.Set(static_cast<uint16_t>(port));
            }
        }
    }
    return operand;
}

bool RulePort::DoMatch(const ConstructFrame& frame) const {
    if (!IsTransportFrame(frame)) {
        return false;
    }
    switch (m_direction) {
        case PAIR_EITHER:
            // The two ports must pass different operands: with 80 and 443, 80 to 443 and 443 to 80
            // match, but 80 to 80 does not.
            return (m_first.Passes(frame.srcPort) && m_second.Passes(frame.dstPort)) ||
                   (m_second.Passes(frame.srcPort) && m_first.Passes(frame.dstPort));
        case PAIR_FIRST_TO_SECOND:
            return m_first.Passes(frame.srcPort) && m_second.Passes(frame.dstPort);
        case PAIR_SECOND_TO_FIRST:
            return m_second.Passes(frame.srcPort) && m_first.Passes(frame.dstPort);
    }
    return false;
}
