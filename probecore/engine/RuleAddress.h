#pragma once

#include "basekit/Address.h"
#include "probecore/engine/Rule.h"
#include "probecore/include/RuleData.h"

// A pair of link or IPv4 addresses. The kind of the first address chooses which pair
// of the frame is compared; an empty second address stands for any address, and an
// empty first one matches no frame.
class PROBECORE_API RuleAddress : public Rule {
public:
    RuleAddress(bool isNot, PairDirection direction, const Address& first, const Address& second)
        : Rule(isNot), m_direction(direction), m_first(first), m_second(second) {}

private:
    bool DoMatch(const ConstructFrame& frame) const override;

    PairDirection m_direction;
    Address m_first;
    Address m_second;
};
