#include "probecore/engine/PacketClock.h"

#include <chrono>

bool PacketClock::Advance(uint64_t now, uint64_t& elapsed) {
    const uint64_t since = Since(now);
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
