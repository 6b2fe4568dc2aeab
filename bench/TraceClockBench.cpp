// The trace clock alone, as post analysis asks it before every packet: 4 million
// packet times 50 ns to 2 us apart (a busy trace, no idle second), made before the
// timing; each Next that closes a second counts a tick. Per packet: the clock's
// own cost, which post analysis pays on every record.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "probecore/engine/TraceClock.h"

namespace {

constexpr size_t kTimes = 4u << 20;

const std::vector<uint64_t>& DenseTimes() {
    static const std::vector<uint64_t> times = [] {
        std::vector<uint64_t> made(kTimes);
        uint64_t t = 1700000000ull * TraceClock::kSecond;
        uint32_t random = 12345;
        for (uint64_t& time : made) {
            random = random * 1664525u + 1013904223u;
            t += 50 + (random >> 8) % 1950;
            time = t;
        }
        return made;
    }();
    return times;
}

void BM_TraceClockDense(benchmark::State& state) {
    const std::vector<uint64_t>& times = DenseTimes();
    uint64_t ticks = 0;
    uint64_t ended = 0;
    for (auto _ : state) {
        TraceClock clock(times.front());
        TraceClock::Tick tick;
        for (const uint64_t t : times) {
            while (clock.Next(t, tick)) {
                ++ticks;
                ended += tick.end;
            }
        }
    }
    benchmark::DoNotOptimize(ended);
    state.counters["ticks"] = benchmark::Counter(double(ticks), benchmark::Counter::kAvgIterations);
    state.counters["packets/s"] =
        benchmark::Counter(double(times.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TraceClockDense)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
