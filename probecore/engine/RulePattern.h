#pragma once

#include <cstdint>
#include <string>

#include "probecore/engine/BoyerMooreSearcher.h"
#include "probecore/engine/Rule.h"
#include "probecore/include/RuleData.h"

// Bytes searched for in a window of the captured frame that starts `start` bytes
// after the base (frame, IPv4 header, transport header or transport payload) and,
// when end > start, is at most end - start bytes long. An empty pattern (one that did
// not parse) matches no frame.
class PROBECORE_API RulePattern : public Rule {
public:
    RulePattern(bool isNot, OffsetFrom from, uint32_t start, uint32_t end, const std::string& bytes,
                bool ignoreCase)
        : Rule(isNot), m_from(from), m_start(start), m_end(end), m_searcher(bytes, ignoreCase) {}

private:
    bool DoMatch(const ConstructFrame& frame) const override;

    OffsetFrom m_from;
    uint32_t m_start;
    uint32_t m_end;
    BoyerMooreSearcher m_searcher;
};
