// Sniffer times count from local midnight of the date in the file, so a file means
// different instants in different zones. Pinned zones, on the days daylight saving
// starts (23 hours) and ends (25 hours) in both hemispheres: the writer must count
// from the local midnight that began the day, and the reader in the same zone must
// give back the same instants.
#include <gtest/gtest.h>

#include "TraceFileTestSupport.h"
#include "dissect/SnifferTraceFile.h"
#include "tests/TimeZoneSupport.h"

using namespace tracetest;
using namespace timezonetest;

namespace {

// One tick of the unit our writer uses, rounded up.
constexpr uint64_t kTick = 839;
constexpr uint64_t kNs = 1000000000;
// Signature and version record header before the version record's DOS date.
constexpr size_t kDateOffset = 17 + 6 + 6;

struct ChangeDay {
    const char* what;
    const char* zone;
    uint64_t localMidnight;         // UTC seconds of 00:00 local time that day
    uint64_t utcMidnight;           // UTC seconds of 00:00 UTC on the same date
    uint16_t dosDate;               // years since 1980 << 9 | month << 5 | day
    std::vector<uint64_t> elapsed;  // seconds since local midnight of each packet
};

TEST(SnifferTimeZoneTest, TimesCountFromLocalMidnightOnDaylightSavingDays) {
    const ChangeDay days[] = {
        // 00:30 CET; 03:30 CEST; 23:59:59 CEST, the day's last second.
        {"Central Europe, 2026-03-29",
         kCentralEurope,
         1774738800,
         1774742400,
         46 << 9 | 3 << 5 | 29,
         {1800, 9000, 82799}},
        // 00:30 CEST; 02:30 CEST; 02:30 CET; 23:59:59 CET.
        {"Central Europe, 2026-10-25",
         kCentralEurope,
         1792879200,
         1792886400,
         46 << 9 | 10 << 5 | 25,
         {1800, 9000, 12600, 89999}},
        {"Sydney, 2026-10-04", kSydney, 1791036000, 1791072000, 46 << 9 | 10 << 5 | 4, {1800, 9000, 82799}},
        {"Sydney, 2026-04-05",
         kSydney,
         1775307600,
         1775347200,
         46 << 9 | 4 << 5 | 5,
         {1800, 9000, 12600, 89999}},
    };
    ScratchDir dir;
    for (const ChangeDay& day : days) {
        SCOPED_TRACE(day.what);
        const std::string path = dir / "day.enc";
        std::vector<Packet> packets;
        std::vector<Packet> asUtc;  // the same file read in UTC: the date's UTC midnight + elapsed
        for (const uint64_t elapsed : day.elapsed) {
            packets.push_back(MakePacket((day.localMidnight + elapsed) * kNs, 60, uint8_t(elapsed)));
            asUtc.push_back(MakePacket((day.utcMidnight + elapsed) * kNs, 60, uint8_t(elapsed)));
        }
        {
            const PinnedTimeZone zone(day.zone);
            MemorySource source(packets);
            ExpectSamePackets(packets, SaveAndRead(SnifferTraceFile::SaveAs, source, path), kTick);
        }
        const std::vector<uint8_t> bytes = ReadBytes(path);
        ASSERT_GT(bytes.size(), kDateOffset + 1);
        EXPECT_EQ(bytes[kDateOffset] | bytes[kDateOffset + 1] << 8, day.dosDate);
        const PinnedTimeZone utc(kUtc);
        ExpectSamePackets(asUtc, ReadAll(path), kTick);
    }
}

}  // namespace
