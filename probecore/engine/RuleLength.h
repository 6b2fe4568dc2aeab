#pragma once

#include <cstdint>

#include "probecore/engine/Rule.h"

// Bounds of the frame length on the wire with its check sequence; 0 is no bound.
// Tests unparsed frames too.
class PROBECORE_API RuleLength : public Rule {
public:
    RuleLength(bool isNot, uint32_t minimum, uint32_t maximum)
        : Rule(isNot), m_minimum(minimum), m_maximum(maximum) {}

private:
    bool DoMatch(const ConstructFrame& frame) const override;

    uint32_t m_minimum;
    uint32_t m_maximum;
};
