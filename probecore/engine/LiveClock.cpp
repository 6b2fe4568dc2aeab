#include "probecore/engine/LiveClock.h"

void LiveClock::Restart(uint64_t wall, const TraceClock::Schedule* schedule) {
    m_schedule = schedule;
    m_wall.Start(wall);
    m_grid.reset();
    m_anchor = 0;
}

bool LiveClock::OnFrame(uint64_t t, Tick& tick) {
    if (!m_grid) {
        m_grid.emplace(t, m_schedule);
        m_anchor = t;
        if (t <= m_wall.GetLast()) {
            return false;
        }
        // The wait before the first frame ends where it came.
        tick = Tick{t, t - m_wall.GetLast(), false};
        m_wall.Start(t);
        return true;
    }
    const uint64_t start = m_grid->GetStart();
    if (t < start && start - t <= kStepBack) {
        return false;  // late: it counts in the open second
    }
    TraceClock::Tick closed;
    if (!m_grid->Next(t, closed)) {
        return false;
    }
    tick = Tick{closed.end, closed.elapsed, true};
    return true;
}

bool LiveClock::OnIdle(uint64_t wall, Tick& tick) {
    // Frames up to kHeld old may still be in the kernel: only what lies before
    // that is surely over.
    const uint64_t now = wall > kHeld ? wall - kHeld : 0;
    if (!m_grid) {
        // A wall clock behind the last tick is one stepped back: Advance restarts there.
        const bool behind = now < m_wall.GetLast() && wall >= m_wall.GetLast();
        uint64_t elapsed = 0;
        if (behind || !m_wall.Advance(now, elapsed)) {
            return false;
        }
        tick = Tick{now, elapsed, false};
        return true;
    }
    const uint64_t start = m_grid->GetStart();
    if (now < start && start - now <= kStepBack) {
        return false;  // the open second is not over yet
    }
    TraceClock::Tick closed;
    if (!m_grid->Next(now, closed)) {
        return false;
    }
    tick = Tick{closed.end, closed.elapsed, true};
    return true;
}
