#include "probecore/stats/SeqHoleList.h"

#include <cstddef>
#include <utility>

namespace {

// Sequence order by the signed difference, across the wrap of the space.
bool Before(uint32_t x, uint32_t y) {
    return int32_t(x - y) < 0;
}
bool After(uint32_t x, uint32_t y) {
    return int32_t(x - y) > 0;
}

}  // namespace

void SeqHoleList::Reset() {
    m_holes.clear();
    m_begin = 0;
    m_next = 0;
    m_first = true;
}

void SeqHoleList::Swap(SeqHoleList& other) {
    m_holes.swap(other.m_holes);
    std::swap(m_begin, other.m_begin);
    std::swap(m_next, other.m_next);
    std::swap(m_first, other.m_first);
}

void SeqHoleList::Compact() {
    m_holes.erase(m_holes.begin(), m_holes.begin() + static_cast<std::ptrdiff_t>(m_begin));
    m_begin = 0;
}

uint32_t SeqHoleList::UpdateOlder(uint32_t begin, uint32_t end) {
    // Older data, possibly running on past the highest segment: what lies beyond it
    // is new, so the next in-order segment starts after it and opens no false hole.
    if (After(end, m_next)) {
        m_next = end;
    }
    for (std::size_t i = m_begin; i < m_holes.size();) {
        Hole& hole = m_holes[i];
        if (!Before(begin, hole.begin) && !After(end, hole.end)) {
            // Within the hole.
            if (begin == hole.begin && end == hole.end) {
                m_holes.erase(m_holes.begin() + i);
            } else if (begin == hole.begin) {
                hole.begin = end;
            } else if (end == hole.end) {
                hole.end = begin;
            } else {
                // The upper remainder goes right after the lower one: the list stays
                // ascending, which the scan relies on.
                const Hole upper{end, hole.end};
                hole.end = begin;
                m_holes.insert(m_holes.begin() + i + 1, upper);
                // The cap holds after a split too: the oldest (lowest) piece goes.
                if (Count() > kCapacity + 1) {
                    DropOldest();
                }
            }
            return SEQ_FILLS;
        }
        if (!After(end, hole.end)) {
            // Starts before the hole and ends within it: the part before was seen.
            if (!After(end, hole.begin)) {
                return SEQ_SEEN;
            }
            if (end == hole.end) {
                m_holes.erase(m_holes.begin() + i);
            } else {
                hole.begin = end;
            }
            return SEQ_SEEN;
        }
        // Ends after the hole: the part of the hole it covers is filled. A hole it
        // covers whole (or down to nothing) goes rather than standing inverted.
        if (Before(begin, hole.end)) {
            if (!After(begin, hole.begin)) {
                m_holes.erase(m_holes.begin() + i);
                continue;
            }
            hole.end = begin;
        }
        ++i;
    }
    return SEQ_SEEN;
}
