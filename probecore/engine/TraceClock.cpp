#include "probecore/engine/TraceClock.h"

namespace {

// a + b, or UINT64_MAX where the sum would wrap.
uint64_t SaturatingSum(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

}  // namespace

TraceClock::TraceClock(uint64_t first, const Schedule* schedule)
    : m_schedule(schedule), m_start(first), m_end(SaturatingSum(first, kSecond)), m_open(true) {}

bool TraceClock::Advance(uint64_t t, Tick& tick) {
    if (t < m_start) {
        m_start = t;
        m_end = SaturatingSum(t, kSecond);
        m_open = true;
        m_inGap = false;
        return false;
    }
    if (!m_open) {
        Open(t);
    }
    if (t < m_end || m_end == UINT64_MAX) {
        return false;
    }
    tick = Tick{m_end, m_end - m_start};
    m_start = m_end;
    // The next stretch is decided when it is needed: after this tick has run, so
    // that the schedule sees what the tick sampled.
    m_open = false;
    return true;
}

TraceClock::Tick TraceClock::Close() {
    if (!m_open) {
        // Stopped between the ticks of a gap: the second after the last tick closes.
        m_end = SaturatingSum(m_start, kSecond);
        m_open = true;
    }
    return Tick{m_end, m_end - m_start};
}

void TraceClock::Open(uint64_t t) {
    m_open = true;
    const uint64_t idle = (t - m_start) / kSecond;
    if (idle == 0) {
        // t lies in the second from m_start: the gap, if any, is over.
        m_inGap = false;
        m_end = SaturatingSum(m_start, kSecond);
        return;
    }
    if (!m_inGap) {
        m_inGap = true;
        m_gapSecond = m_start / kSecond;
        m_idle = 0;
        m_scheduled = 0;
    }
    // Where t's second begins; at most t, so neither this nor m_start + kSecond wraps.
    const uint64_t packetSecond = m_start + idle * kSecond;
    if (m_idle < kIdleTicks) {
        ++m_idle;
        m_end = m_start + kSecond;
        return;
    }
    m_end = packetSecond;
    if (m_schedule == nullptr || m_scheduled >= kMaxScheduledTicks) {
        return;
    }
    const uint64_t wanted = m_schedule->NextWanted(m_gapSecond, m_start / kSecond);
    // Stretches keep the first packet's fraction of a second: the tick whose second
    // is wanted ends at that second plus the fraction.
    uint64_t end = 0;
    if (wanted > m_start / kSecond && !__builtin_mul_overflow(wanted, kSecond, &end) &&
        !__builtin_add_overflow(end, m_start % kSecond, &end) && end < packetSecond) {
        m_end = end;
        ++m_scheduled;
    }
}
