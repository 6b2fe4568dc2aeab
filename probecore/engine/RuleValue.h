#pragma once

#include <cstdint>

#include "probecore/engine/Rule.h"
#include "probecore/include/RuleData.h"

// A number of 1, 2, 4 or 8 bytes at a signed offset from a base (frame, network
// header, transport header or transport payload), masked and compared with a value.
// Both sides are cut to the width and compared as signed or unsigned numbers of that
// width. A number not wholly inside the captured bytes matches nothing.
class PROBECORE_API RuleValue : public Rule {
public:
    struct Format {
        int32_t width = 1;
        bool isSigned = false;
        bool bigEndian = true;
        uint64_t mask = 0xFF;
    };

    RuleValue(bool isNot, const Format& format, OffsetFrom from, int32_t offset, Operator op, uint64_t value)
        : Rule(isNot), m_format(format), m_from(from), m_offset(offset), m_operator(op), m_value(value) {}

private:
    bool DoMatch(const ConstructFrame& frame) const override;
    // The frame's base for m_from, or -1 when the frame lacks that header.
    int64_t Base(const ConstructFrame& frame) const;

    Format m_format;
    OffsetFrom m_from;
    int32_t m_offset;
    Operator m_operator;
    uint64_t m_value;
};
