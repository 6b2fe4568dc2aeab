#include "probecore/engine/LiveClock.h"

namespace {

// a + b, or UINT64_MAX where the sum would wrap.
uint64_t SaturatingSum(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

}  // namespace

void LiveClock::Restart(uint64_t wall, const TraceClock::Schedule* schedule) {
    m_schedule = schedule;
    m_wall.Start(wall);
    m_grid.reset();
    m_shift = 0;
    m_newest = 0;
}

uint64_t LiveClock::Shifted(uint64_t t) {
    const uint64_t shifted = SaturatingSum(t, m_shift);
    if (shifted >= m_newest || m_newest - shifted <= kStepBack) {
        return shifted;
    }
    // The clock stepped back: its times go on from the newest one seen.
    m_shift = SaturatingSum(m_shift, m_newest - shifted);
    return m_newest;
}

bool LiveClock::OnFrame(uint64_t t, Tick& tick) {
    if (!m_grid) {
        // A first frame stamped past the wall clock would anchor the seconds in the
        // future: they begin at the wall clock's time instead.
        if (const uint64_t wall = m_wallNow(); t > wall && t - wall > kAhead) {
            t = wall;
        }
        m_grid.emplace(t, m_schedule);
        m_newest = t;
        if (t <= m_wall.GetLast()) {
            return false;
        }
        // The wait before the first frame ends where it came.
        tick = Tick{t, t - m_wall.GetLast(), false};
        m_wall.Start(t);
        return true;
    }
    const uint64_t s = Shifted(t);
    const uint64_t start = m_grid->GetStart();
    if (s < start) {
        return false;  // late: it counts in the open second
    }
    if (s - start > kSecond + kAhead) {
        // Far past the open second: after a pause, or stamped in the future.
        if (const uint64_t wall = SaturatingSum(m_wallNow(), m_shift); s > wall && s - wall > kAhead) {
            return false;  // it counts in the open second
        }
    }
    if (s > m_newest) {
        m_newest = s;
    }
    TraceClock::Tick closed;
    if (!m_grid->Next(s, closed)) {
        return false;
    }
    tick = Tick{closed.end, closed.elapsed, true};
    return true;
}

bool LiveClock::OnIdle(uint64_t wall, Tick& tick) {
    if (!m_grid) {
        // Frames up to kHeld old may still be in the kernel: only what lies before
        // that is surely over.
        const uint64_t now = wall > kHeld ? wall - kHeld : 0;
        // A wall clock behind the last tick is one stepped back: Advance restarts there.
        const bool behind = now < m_wall.GetLast() && wall >= m_wall.GetLast();
        uint64_t elapsed = 0;
        if (behind || !m_wall.Advance(now, elapsed)) {
            return false;
        }
        tick = Tick{now, elapsed, false};
        return true;
    }
    const uint64_t shifted = Shifted(wall);
    if (shifted > m_newest) {
        m_newest = shifted;
    }
    const uint64_t now = shifted > kHeld ? shifted - kHeld : 0;
    if (now < m_grid->GetStart()) {
        return false;  // the open second is not over yet
    }
    TraceClock::Tick closed;
    if (!m_grid->Next(now, closed)) {
        return false;
    }
    tick = Tick{closed.end, closed.elapsed, true};
    return true;
}
