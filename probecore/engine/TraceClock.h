#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

// The engine's tick over a trace file, whose clock is the packets' own time. Each
// tick closes one whole second counted from the first packet, so a sample holds
// the packets of the second it is stamped with, whatever the gaps: a packet that
// comes after idle seconds is counted after their ticks, not before. Of a run of
// idle seconds the first idleTicks tick one by one (each statistic samples them
// as idle) and the rest close in one tick, so a gap of hours costs a few ticks.
//
// Post analysis thread only. Before counting a packet of time t, call Next(t)
// until it says no more, running each tick; after the last packet, Close runs the
// tick of the second the trace ends in.
class PROBECORE_API TraceClock {
public:
    static constexpr uint64_t kSecond = 1000000000;

    struct Tick {
        uint64_t now = 0;      // ns, the end of the stretch the tick closes
        uint64_t elapsed = 0;  // ns the stretch lasted: a second, or a run of idle ones
    };

    // first: the first packet's time (ns). idleTicks: idle seconds ticked one by one.
    TraceClock(uint64_t first, uint32_t idleTicks) : m_start(first), m_end(first + kSecond), m_idleTicks(idleTicks) {}

    // The next tick due before a packet of time t is counted: true with tick filled,
    // false when t lies in the open second. A time before the open second (a clock
    // stepped back, merged files out of order) makes no tick and opens the second
    // there, so ticks go on a second later instead of waiting for the old time.
    bool Next(uint64_t t, Tick& tick) {
        if (t < m_end) {
            if (t < m_start) {
                m_start = t;
                m_end = t + kSecond;
            }
            return false;
        }
        return Advance(t, tick);
    }
    // The tick that closes the open second, the trace's last.
    Tick Close() const { return Tick{m_end, m_end - m_start}; }

private:
    bool Advance(uint64_t t, Tick& tick);

    uint64_t m_start;        // the open stretch [m_start, m_end), ns
    uint64_t m_end;
    uint32_t m_idleTicks;
    uint32_t m_idle = 0;     // idle seconds ticked one by one in this gap so far
};
