#include "probecore/engine/TraceClock.h"

bool TraceClock::Advance(uint64_t t, Tick& tick) {
    tick = Tick{m_end, m_end - m_start};
    // Whole seconds between the stretch just closed and the one t falls in: idle.
    const uint64_t idle = (t - m_end) / kSecond;
    m_start = m_end;
    if (idle == 0) {
        m_idle = 0;
        m_end = m_start + kSecond;
    } else if (m_idle < m_idleTicks) {
        ++m_idle;
        m_end = m_start + kSecond;
    } else {
        // The rest of the gap in one stretch; t's second opens after it.
        m_idle = 0;
        m_end = m_start + idle * kSecond;
    }
    return true;
}
