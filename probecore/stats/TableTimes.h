#pragma once

#include <cstdint>

// Idle limits of the host, conversation and ARP tables, in ns of frame time.

// A host or conversation record may be reused after this long without a frame.
constexpr uint64_t kRecycleIdle = 30000000000ULL;

// now - then, 0 when now is earlier (frame times may step back; ages never wrap).
constexpr uint64_t Age(uint64_t then, uint64_t now) {
    return now > then ? now - then : 0;
}

// True when a record last seen at lastSeen may be reused at now: idle for at
// least kRecycleIdle (exactly 30 s is enough).
constexpr bool IdleLongEnough(uint64_t lastSeen, uint64_t now) {
    return Age(lastSeen, now) >= kRecycleIdle;
}

// Ages of records at the one-second tick when the clock may step back (a live
// clock set back, merged files out of order, one far-future packet): a record
// stamped well after the tick's time was last seen before the step, so it has been
// idle at least since the step. Fed with every tick by its owner's OnTimer; one
// per processor, packet thread only.
class TickAges {
public:
    // A stamp at most this far after the tick is simply young (a packet stamped a
    // little after the wall clock that made the tick).
    static constexpr uint64_t kAhead = 2000000000ULL;

    void OnTick(uint64_t now, uint64_t elapsed) {
        if (now < m_lastTick) {
            // The tick's reference restarted at now - elapsed, where the clock stepped.
            m_steppedBackAt = now > elapsed ? now - elapsed : 0;
            m_steppedBack = true;
        }
        m_lastTick = now;
    }
    // now - then; for a record stamped after now, the time since the step back.
    uint64_t Age(uint64_t then, uint64_t now) const {
        if (then <= now) {
            return now - then;
        }
        if (then - now <= kAhead || !m_steppedBack) {
            return 0;
        }
        return now > m_steppedBackAt ? now - m_steppedBackAt : 0;
    }
    void Clear() { *this = TickAges(); }

private:
    uint64_t m_lastTick = 0;
    uint64_t m_steppedBackAt = 0;
    bool m_steppedBack = false;
};
