/*
 * Compares the rule's value with the Ethernet type or the IPv4 protocol, and matches no frame
 * whose status is not 0.
 */
#include "probecore/engine/RuleProtocol.h"

#include "probecore/engine/ConstructFrame.h"

bool RuleProtocol::DoMatch(const ConstructFrame& frame) const {
    if (frame.status != 0) {
        return false;
    }
    switch (m_type) {
        case PROTOCOL_ETHERNET:
            return frame.etherType == m_value;
        case PROTOCOL_IPV4:
            return IsIpv4Frame(frame) && frame.ipProtocol == m_value;
    }
    return false;
}
