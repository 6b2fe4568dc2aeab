/*
 * Compares the link or IPv4 addresses of a parsed frame with the rule's pair, in the chosen
 * direction.
 */
#include "probecore/engine/RuleAddress.h"

#include "probecore/engine/ConstructFrame.h"

bool RuleAddress::DoMatch(const ConstructFrame& frame) const {
    if (frame.status != 0 || m_first.kind == Address::NONE) {
        return false;
    }
    const bool mac = m_first.kind == Address::MAC;
    if (!mac && !IsIpv4Frame(frame)) {
        return false;
    }
    const Address& source = mac ? frame.srcMac : frame.srcIp;
    const Address& destination = mac ? frame.dstMac : frame.dstIp;
    const bool anySecond = m_second.kind == Address::NONE;
    switch (m_direction) {
        case PAIR_EITHER:
            if (anySecond) {
                return m_first == source || m_first == destination;
            }
            // The two addresses must sit at opposite ends: A and B pass for A to B and B to A, but
            // not for A to C.
            return (m_first == source && m_second == destination) ||
                   (m_first == destination && m_second == source);
        case PAIR_FIRST_TO_SECOND:
            return m_first == source && (anySecond || m_second == destination);
        case PAIR_SECOND_TO_FIRST:
            return m_first == destination && (anySecond || m_second == source);
    }
    // Reached only when the direction is none of the three above.
    return false;
}
