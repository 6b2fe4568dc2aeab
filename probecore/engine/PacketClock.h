#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

// A tick more than one second after the last, by whatever times it is given: the
// live clock's wall-clock ticks before a generation's first frame (LiveClock),
// whose seconds then follow the frames. Start with a reference time, then Advance
// with each later time; when Advance says so, the owner runs the tick with now and
// elapsed.
class PROBECORE_API PacketClock {
public:
    static constexpr uint64_t kSecond = 1000000000;

    explicit PacketClock(uint64_t start = 0) : m_last(start) {}

    // Restarts from t (a new run period, a new trace file).
    void Start(uint64_t t) { m_last = t; }
    // True, with elapsed = now - last tick, when now is more than one second after
    // the last tick; the tick then counts from now. A time before the last tick (the
    // system clock stepped back, merged files out of order, after one far-future
    // packet) makes no tick and restarts the reference there, so ticks go on a
    // second later instead of waiting for the old reference.
    bool Advance(uint64_t now, uint64_t& elapsed);
    // ns since the last tick, 0 for a time before it (never wraps).
    uint64_t Since(uint64_t now) const { return now > m_last ? now - m_last : 0; }
    uint64_t GetLast() const { return m_last; }

    // The wall clock in the packets' units: ns since 1970-01-01 00:00 UTC, to the ms.
    static uint64_t WallNow();

private:
    uint64_t m_last;
};
