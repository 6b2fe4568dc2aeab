/*
 * Compares each time given with one stored reference to decide when a tick is due, and reads the
 * system clock.
 */
#include "probecore/engine/PacketClock.h"

#include <chrono>

bool PacketClock::Advance(uint64_t now, uint64_t& elapsed) {
    if (now < m_last) {
        m_last = now;
        return false;
    }
    const uint64_t since = now - m_last;
    // m_last stays put here, so calls 0.6 s apart tick on the second with elapsed 1.2 s.
    if (since <= kSecond) {
        return false;
    }
    elapsed = since;
    m_last = now;
    return true;
}

uint64_t PacketClock::WallNow() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<uint64_t>(ms) * 1000000u;
}
