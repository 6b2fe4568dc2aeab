#include "probecore/stats/Utilization.h"

uint32_t CalcUtilization(uint64_t packets, uint64_t bytes, uint64_t elapsed, uint32_t speed, uint32_t extra) {
    using u128 = unsigned __int128;
    const u128 wire = u128(bytes) + u128(packets) * (u128(extra) + 20);
    // + 1: the divisor is never 0.
    const u128 capacity = u128(speed) * elapsed / 1000000000u + 1;
    // 800: bytes over 100 bit/s units, in hundredths of a percent (10000 / 12.5).
    const u128 result = wire * 800 / capacity;
    return result > 10000 ? 10000u : static_cast<uint32_t>(result);
}
