#pragma once

#include <cstdint>

#include "probecore/engine/Rule.h"

// Any of the masked physical error bits (PhysicalErrorFlags). Tests unparsed frames too.
class PROBECORE_API RuleError : public Rule {
public:
    RuleError(bool isNot, uint32_t mask) : Rule(isNot), m_mask(mask) {}

private:
    bool DoMatch(const ConstructFrame& frame) const override;
    void DoScreen(PacketScreen& screen) const override { screen.AddErrors(m_mask); }

    uint32_t m_mask;
};
