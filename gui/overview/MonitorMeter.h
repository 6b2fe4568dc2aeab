#pragma once

// The wx-free figures of the monitor page's dashboard and trend components: one
// reading of the live monitor (zeros while it has no engine), the gauge rates
// between two refreshes over a monotonic clock, and the per-tick counter
// differences of the trends. A counter reading below the previous one is a
// restart from 0 (a statistics reset), never a wrap. GUI thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "basekit/CounterGrowth.h"

class IMonitorObj;

// Milliseconds of a clock that never goes back; injectable for tests.
using MillisClock = std::function<int64_t()>;
int64_t MonotonicMillis();

// What the dashboard and the trends read of the monitor at one refresh.
struct MonitorReading {
    uint32_t utilization = 0;  // hundredths of a percent of the last second
    uint64_t packets = 0;      // received since monitoring started or was reset
    uint32_t events = 0;       // raised by the engine's event manager
};
// The monitor's figures now; zeros for a null monitor, no events without an engine.
MonitorReading ReadMonitor(IMonitorObj* monitor);

// The rates of the dashboard's gauges between two refreshes.
struct GaugeRates {
    double packetsPerSecond = 0.0;
    double eventsPerSecond = 0.0;
};

class DashboardMeter {
public:
    explicit DashboardMeter(MillisClock clock = MonotonicMillis);

    // Takes a reading: the rates since the previous one, or nothing for the first
    // reading after construction or Reset (it only sets the baselines) and for a
    // reading in the same millisecond as the previous (kept for the next one).
    std::optional<GaugeRates> Sample(const MonitorReading& reading);
    // The monitor's statistics were cleared: the next reading is a first one.
    void Reset() { m_lastTime.reset(); }

private:
    MillisClock m_clock;
    std::optional<int64_t> m_lastTime;
    uint64_t m_lastPackets = 0;
    uint32_t m_lastEvents = 0;
};

// The packet gauge's needle: log10(rate) / 6, so 1 packet/s stands at 0 and
// 1,000,000 at full scale; below 1 (and NaN) 0, above full scale 1.
double PacketGaugeFraction(double packetsPerSecond);
// The event gauge's needle: linear, 100 events/s at full scale, clamped to 0..1.
double EventGaugeFraction(double eventsPerSecond);

// The growth of a counter from one tick to the next; a total below the previous
// one counts from 0 (CounterGrowth).
template <class Counter>
class CounterDelta {
public:
    explicit CounterDelta(Counter baseline) : m_previous(baseline) {}
    Counter Next(Counter total) {
        const Counter delta = CounterGrowth(total, m_previous);
        m_previous = total;
        return delta;
    }
    void Rebase(Counter baseline) { m_previous = baseline; }

private:
    Counter m_previous;
};
