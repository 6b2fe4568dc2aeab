#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

// The engine's tick over a trace file, whose clock is the packets' own time. Each
// tick closes one whole second counted from the first packet, so a sample holds
// the packets of the second it is stamped with, whatever the gaps: a packet that
// comes after idle seconds is counted after their ticks, not before.
//
// A gap (whole idle seconds before the next packet's second) costs a bounded
// number of ticks, whatever its length and the history's intervals: the first
// kIdleTicks idle seconds tick one by one; then only the seconds the schedule
// (the history) wants a tick at, at most kMaxScheduledTicks of them; the rest of
// the gap closes in one tick. Times are any u64: the clock saturates at the end
// of its range instead of wrapping, and its last stretch runs to UINT64_MAX.
//
// Post analysis thread only. Before counting a packet of time t, call Next(t)
// until it says no more, running each tick; after the last packet, Close runs the
// tick of the second the trace ends in.
class PROBECORE_API TraceClock {
public:
    static constexpr uint64_t kSecond = 1000000000;
    static constexpr uint32_t kIdleTicks = 2;
    static constexpr uint32_t kMaxScheduledTicks = 64;

    // Which idle seconds of a gap a tick is wanted at, besides the first ones.
    class Schedule {
    public:
        // The first second (since 1970) after afterSecond at which a tick is wanted
        // in the gap whose last ticked second before the idle ones is gapSecond;
        // UINT64_MAX when none. Called on the clock's thread between ticks.
        virtual uint64_t NextWanted(uint64_t gapSecond, uint64_t afterSecond) const = 0;

    protected:
        ~Schedule() = default;
    };

    struct Tick {
        uint64_t end = 0;      // ns, where the stretch the tick closes ends
        uint64_t elapsed = 0;  // ns the stretch lasted: a second, or a run of idle ones
    };

    // first: the first packet's time (ns). schedule: may be null (no tick wanted in
    // gaps beyond the first idle seconds); outlives the clock.
    explicit TraceClock(uint64_t first, const Schedule* schedule = nullptr);

    // The next tick due before a packet of time t is counted: true with tick filled,
    // false when t lies in the open stretch. A time before the open stretch (a clock
    // stepped back, merged files out of order) makes no tick and opens a second
    // there, so ticks go on a second later instead of waiting for the old time.
    bool Next(uint64_t t, Tick& tick) {
        // The packets of the open stretch, nearly every call: answered inline, as
        // post analysis asks before every record.
        if (m_open && t >= m_start && t < m_end) {
            return false;
        }
        return Advance(t, tick);
    }
    // The tick that closes the open stretch, the trace's last.
    Tick Close();
    // Where the open stretch begins (between ticks: where the next one begins), ns.
    uint64_t GetStart() const { return m_start; }

private:
    // Next for a time outside the open stretch, or with none open.
    bool Advance(uint64_t t, Tick& tick);
    // Decides where the stretch from m_start ends, t being the next packet's time.
    void Open(uint64_t t);

    const Schedule* m_schedule;
    uint64_t m_start;        // the open stretch [m_start, m_end), ns
    uint64_t m_end = 0;      // UINT64_MAX: the stretch runs to the end of time, included
    bool m_open = false;     // m_end is decided
    bool m_inGap = false;    // the stretches since m_gapSecond's tick are idle
    uint64_t m_gapSecond = 0;
    uint32_t m_idle = 0;       // idle seconds ticked one by one in this gap so far
    uint32_t m_scheduled = 0;  // ticks the schedule asked for in this gap so far
};
