#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

// The sequence ranges not yet seen in one direction of a TCP connection: tells
// in-order data, retransmitted data, data that fills a gap and data that opens
// one. Sequence numbers are compared by their signed 32-bit difference, so the
// list works across the wrap of the sequence space.
//
// Packet thread only. The holes live in a vector that keeps its capacity when the
// list is reset, so a re-used flow does not allocate again. The oldest hole leaves
// a full list by moving its start on; the vector is compacted once per
// kCapacity / 4 of them, not moved per hole.
class PROBECORE_API SeqHoleList {
public:
    enum Result : uint32_t {
        SEQ_IN_ORDER = 0,  // the first segment, or the one right after the highest
        SEQ_SEEN = 1,      // data seen before: a retransmission
        SEQ_FILLS = 2,     // fills (part of) a hole
        SEQ_GAP = 3,       // lies beyond the highest: a hole opened before it
    };
    static constexpr uint32_t kCapacity = 100;

    struct Hole {
        uint32_t begin;  // [begin, end) skipped
        uint32_t end;
    };

    // Back to "no segment seen", holes gone.
    void Reset();
    // Classifies the segment [begin, end) and updates the holes. Inline for the
    // per-packet cases (first, in order, a new gap); older data goes to UpdateOlder.
    uint32_t Update(uint32_t begin, uint32_t end) {
        if (m_first) {
            m_next = end;
            m_first = false;
            return SEQ_IN_ORDER;
        }
        if (begin == m_next) {
            m_next = end;
            return SEQ_IN_ORDER;
        }
        if (int32_t(begin - m_next) > 0) {
            if (Count() > kCapacity) {
                DropOldest();
            }
            m_holes.push_back({m_next, begin});
            m_next = end;
            return SEQ_GAP;
        }
        return UpdateOlder(begin, end);
    }

    // Oldest first, ascending; valid until the next change.
    std::span<const Hole> GetHoles() const { return {m_holes.data() + m_begin, m_holes.size() - m_begin}; }
    // Moves the holes and position of other here (other's capacity comes with them).
    void Swap(SeqHoleList& other);

private:
    size_t Count() const { return m_holes.size() - m_begin; }
    // Drops the oldest hole.
    void DropOldest() {
        // Compacted every quarter of the capacity: a full list holds at most a quarter more.
        if (++m_begin == kCapacity / 4) {
            Compact();
        }
    }
    // Moves the holes from m_begin to the front.
    void Compact();
    // Update for a segment that starts before the highest one seen.
    uint32_t UpdateOlder(uint32_t begin, uint32_t end);

    std::vector<Hole> m_holes;  // the holes from m_begin on
    size_t m_begin = 0;
    uint32_t m_next = 0;  // just after the highest segment seen
    bool m_first = true;
};
