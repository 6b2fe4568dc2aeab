#include "probecore/stats/PacketProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../config/ConfigTestSupport.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/stats/Utilization.h"

namespace {

// Two processor classes, each with its own flag, answering counter 0 only.
template <int N>
class CountingClass : public PacketProcessor {
public:
    double GetStatistic(uint32_t id) const override {
        static std::atomic_flag logged;
        return (id & 0xFFFF) == 0 ? 42.0 : UnsupportedCounter(N == 1 ? "FirstClass" : "SecondClass", id, logged);
    }
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(PacketProcessorTest, AnUnsupportedCounterLogsOncePerClass) {
    configtest::LogCapture log;
    const CountingClass<1> first;
    const CountingClass<1> sameClass;
    const CountingClass<2> second;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (uint32_t counter = 1; counter < 50; ++counter) {
                EXPECT_EQ(first.GetStatistic(counter), 0.0);
                EXPECT_EQ(sameClass.GetStatistic(counter), 0.0);
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(second.GetStatistic(1 << 16 | 25), 0.0);
    EXPECT_EQ(second.GetStatistic(26), 0.0);
    EXPECT_EQ(first.GetStatistic(0), 42.0);
    const std::string text = log.Text();
    EXPECT_EQ(Count(text, "Unsupported counter ID in FirstClass::GetStatistic (id = "), 1u) << text;
    EXPECT_EQ(Count(text, "Unsupported counter ID in SecondClass::GetStatistic (id = 65561)"), 1u) << text;
    EXPECT_EQ(Count(text, "Unsupported counter ID"), 2u) << text;
}

TEST(PacketProcessorTest, TheBaseDoesNothing) {
    PacketProcessor base;
    ConstructFrame frame;
    EXPECT_FALSE(base.Process(frame));
    base.OnTimer(1, 2);
    base.Finish();
    base.Clear();
    EXPECT_EQ(base.GetStatistic(0), 0.0);
}

// CalcUtilization truncates to whole hundredths; CalcUtilizationFine keeps the
// fraction, so a stretch with a frame is above 0 on any link, and truncates to
// the same hundredths. The bytes are frame lengths with their check sequences:
// each frame costs the wire 20 bytes more (preamble and gap), a 60-byte frame
// (64 with its check sequence) 84.
TEST(UtilizationTest, HundredthsOfAPercentOfTheLink) {
    constexpr uint64_t kSecond = 1000000000;
    struct Case {
        uint64_t packets, bytes, elapsed;
        uint32_t speed;
        uint32_t expected;
        double fine;
    } cases[] = {
        // 100 Mbit/s for one second, nearly full.
        {0, 12500000, kSecond, 1000000, 9999, 9999.990000009999},
        {0, 1250000, kSecond, 1000000, 999, 999.999000001},
        {10000, 1000000, kSecond, 1000000, 959, 959.99904000096},  // 20 bytes of overhead per frame
        {0, 25000000, kSecond, 1000000, 10000, 10000},             // capped
        {0, 0, kSecond, 1000000, 0, 0},
        {1, 0, 0, 1000000, 10000, 10000},  // no time: the divisor is 1
        // A day on a 10 Gbit/s link: speed x elapsed overflows 64 bits.
        {0, 108000000000000ull / 10, 86400 * kSecond, 100000000, 999, 999.9999999998843},
        // One 60-byte frame (64 with its CRC) in a second on a 10 Gbit/s link.
        {1, 64, kSecond, 100000000, 0, 0.00067199999328},
        // 2,000 of them a second: 0.013440 % of the link, 84 bytes a frame.
        {2000, 2000 * 64, kSecond, 100000000, 1, 1.34399998656},
        // One 14-byte frame in a second on the fastest link a speed can say.
        {1, 14, kSecond, 0xFFFFFFFF, 0, 27200 / 4294967296.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.packets << " " << c.bytes << " " << c.elapsed << " " << c.speed);
        EXPECT_EQ(CalcUtilization(c.packets, c.bytes, c.elapsed, c.speed), c.expected);
        const double fine = CalcUtilizationFine(c.packets, c.bytes, c.elapsed, c.speed);
        EXPECT_NEAR(fine, c.fine, c.fine * 1e-12);
        EXPECT_EQ(uint32_t(fine), c.expected);
        EXPECT_EQ(fine > 0, c.packets + c.bytes > 0);
    }
}
