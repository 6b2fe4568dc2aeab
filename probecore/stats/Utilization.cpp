#include "probecore/stats/Utilization.h"

namespace {

using u128 = unsigned __int128;

// Bytes each frame costs the wire beside its own (check sequence included):
// preamble and start delimiter 8, inter-frame gap 12.
constexpr u128 kPreambleAndGap = 20;

// The utilisation as a fraction: wire bytes × 800 over the link's capacity in
// units of 100 bit/s, in hundredths of a percent (800 = 10000 / 12.5).
struct UtilizationRatio {
    u128 numerator;
    u128 denominator;
};

UtilizationRatio RatioOf(uint64_t packets, uint64_t bytes, uint64_t elapsed, uint32_t speed) {
    const u128 wire = u128(bytes) + u128(packets) * kPreambleAndGap;
    // + 1: the divisor is never 0.
    const u128 capacity = u128(speed) * elapsed / 1000000000u + 1;
    return {wire * 800, capacity};
}

}  // namespace

uint32_t CalcUtilization(uint64_t packets, uint64_t bytes, uint64_t elapsed, uint32_t speed) {
    const UtilizationRatio ratio = RatioOf(packets, bytes, elapsed, speed);
    const u128 result = ratio.numerator / ratio.denominator;
    return result > 10000 ? 10000u : static_cast<uint32_t>(result);
}

double CalcUtilizationFine(uint64_t packets, uint64_t bytes, uint64_t elapsed, uint32_t speed) {
    const UtilizationRatio ratio = RatioOf(packets, bytes, elapsed, speed);
    const double result = double(ratio.numerator) / double(ratio.denominator);
    return result > 10000.0 ? 10000.0 : result;
}
