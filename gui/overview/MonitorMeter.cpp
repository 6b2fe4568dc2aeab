/*
 * Turns running packet and event totals into rates per second and gauge positions from 0 to 1.
 * ReadMonitor() takes a snapshot, DashboardMeter::Sample() compares it with the one it stored
 * before, and the fraction functions scale the resulting rates.
 */
#include "gui/overview/MonitorMeter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "probecore/include/IEventManager.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IVaEngine.h"

// A steady clock, so changes to the system time cannot disturb the measured spans.
int64_t MonotonicMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MonitorReading ReadMonitor(IMonitorObj* monitor) {
    MonitorReading reading;
    if (monitor == nullptr) {
        return reading;
    }
    reading.utilization = monitor->GetUtilization();
    reading.packets = monitor->GetTotalPackets();
    IVaEngine* engine = monitor->GetVaEngine();
    IEventManager* events = engine != nullptr ? engine->GetEventManager() : nullptr;
    reading.events = events != nullptr ? events->GetTotalEventCount() : 0;
    return reading;
}

DashboardMeter::DashboardMeter(MillisClock clock) : m_clock(std::move(clock)) {}

std::optional<GaugeRates> DashboardMeter::Sample(const MonitorReading& reading) {
    const int64_t now = m_clock();
    // The first sample only sets the baseline; there is no span to divide by yet.
    if (!m_lastTime) {
        m_lastTime = now;
        m_lastPackets = reading.packets;
        m_lastEvents = reading.events;
        return std::nullopt;
    }
    if (now <= *m_lastTime) {
        // No time passed: the counts wait for the next refresh.
        return std::nullopt;
    }
    // Milliseconds to seconds: a growth of 1500 packets in 500 ms makes 3000 per second.
    const double seconds = static_cast<double>(now - *m_lastTime) / 1000.0;
    GaugeRates rates;
    rates.packetsPerSecond = static_cast<double>(CounterGrowth(reading.packets, m_lastPackets)) / seconds;
    rates.eventsPerSecond = static_cast<double>(CounterGrowth(reading.events, m_lastEvents)) / seconds;
    m_lastTime = now;
    m_lastPackets = reading.packets;
    m_lastEvents = reading.events;
    return rates;
}

double PacketGaugeFraction(double packetsPerSecond) {
    // Written as a negation so that NaN gives 0 too.
    if (!(packetsPerSecond > 1.0)) {
        return 0.0;
    }
    // Logarithmic: 1000 packets per second give 3 / 6 = 0.5, and a million or more fill the gauge.
    return std::min(1.0, std::log10(packetsPerSecond) / 6.0);
}

double EventGaugeFraction(double eventsPerSecond) {
    if (!(eventsPerSecond > 0.0)) {
        return 0.0;
    }
    // Linear: 25 events per second give 0.25.
    return std::min(1.0, eventsPerSecond / 100.0);
}
