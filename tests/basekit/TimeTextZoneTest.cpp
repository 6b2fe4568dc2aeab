// Absolute time texts are local times: pinned zones, across the days daylight saving
// starts and ends in both hemispheres.
#include <gtest/gtest.h>

#include "basekit/VaeUtil.h"
#include "tests/TimeZoneSupport.h"

using namespace timezonetest;

namespace {

TEST(TimeTextZoneTest, AbsoluteTimesAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        uint64_t seconds;  // since 1970, UTC
        const char* text;
    };
    const Case cases[] = {
        {kUtc, 1774746000, "2026-03-29 01:00:00.000000"},
        {kCentralEurope, 1774742399, "2026-03-29 00:59:59.000000"},
        {kCentralEurope, 1774745999, "2026-03-29 01:59:59.000000"},
        {kCentralEurope, 1774746000, "2026-03-29 03:00:00.000000"},  // 02:00-02:59 never happens
        {kCentralEurope, 1792888200, "2026-10-25 02:30:00.000000"},  // summer time
        {kCentralEurope, 1792891800, "2026-10-25 02:30:00.000000"},  // the same hour again, winter time
        {kSydney, 1791043199, "2026-10-04 01:59:59.000000"},
        {kSydney, 1791043200, "2026-10-04 03:00:00.000000"},
        {kSydney, 1775318399, "2026-04-05 02:59:59.000000"},
        {kSydney, 1775318400, "2026-04-05 02:00:00.000000"},
    };
    for (const Case& c : cases) {
        const PinnedTimeZone zone(c.zone);
        EXPECT_EQ(VaeUtil::ToAbsTimeString(c.seconds * 1000000000ULL, TIME_RES_MICROSECOND), c.text)
            << c.zone << " " << c.seconds;
    }
}

}  // namespace
