#pragma once

// The growth of a count-up counter between two readings, for every per-tick
// difference, rate and gauge. A reading below the previous one means the counter
// started again from 0 (its statistics were reset, or a new source counts it): the
// growth is then the new reading itself, never a difference modulo the counter's
// width (which would read as a count near 2^64 or 2^32) nor a negative one.
// Counter: an unsigned integer or a floating-point count. Pure; any thread.
template <class Counter>
constexpr Counter CounterGrowth(Counter now, Counter previous) {
    return now >= previous ? static_cast<Counter>(now - previous) : now;
}
