#pragma once

#include <cstdint>

#include "probecore/engine/Rule.h"
#include "probecore/include/RuleData.h"

// The frame's Ethernet type (behind a VLAN tag or SNAP header) or the IPv4 protocol.
class PROBECORE_API RuleProtocol : public Rule {
public:
    RuleProtocol(bool isNot, ProtocolType type, uint32_t value) : Rule(isNot), m_type(type), m_value(value) {}

private:
    bool DoMatch(const ConstructFrame& frame) const override;

    ProtocolType m_type;
    uint32_t m_value;
};
