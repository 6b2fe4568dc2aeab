#pragma once

// Local time in tests is that of a zone the test names, never the machine's: texts of
// absolute times and the Sniffer format's local-midnight base depend on it.

#include <cstdlib>
#include <ctime>
#include <string>

namespace timezonetest {

// POSIX rules, so no zone database is needed. Central Europe: summer time from the last
// Sunday of March 02:00 (clocks go to 03:00) to the last Sunday of October 03:00
// (back to 02:00). Sydney, southern hemisphere: from the first Sunday of October 02:00
// to the first Sunday of April 03:00.
constexpr char kUtc[] = "UTC0";
constexpr char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr char kSydney[] = "AEST-10AEDT,M10.1.0,M4.1.0/3";

// Sets TZ for the object's life, then restores what it was.
class PinnedTimeZone {
public:
    explicit PinnedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        m_hadZone = old != nullptr;
        m_oldZone = old != nullptr ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedTimeZone() {
        if (m_hadZone) {
            setenv("TZ", m_oldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    PinnedTimeZone(const PinnedTimeZone&) = delete;
    PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;

private:
    bool m_hadZone = false;
    std::string m_oldZone;
};

}  // namespace timezonetest
