// The receive thread's clock, fed times as the loop feeds it: frames and quiet
// reads at given times, the ticks it asks for checked against the seconds the
// first frame anchors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probecore/engine/LiveClock.h"

namespace {

constexpr uint64_t kS = LiveClock::kSecond;
constexpr uint64_t kMs = 1000000;
constexpr uint64_t kT0 = 1700000000 * kS;  // the wall clock at the start

// One input: a frame at time, or a quiet read at the wall clock's time.
struct Input {
    bool frame;
    uint64_t time;
};
// A tick: where it ends, how long it lasted, whether the history samples it.
struct Expected {
    uint64_t end;
    uint64_t elapsed;
    bool sampled;
};

struct ClockCase {
    const char* name;
    std::vector<Input> inputs;
    std::vector<Expected> ticks;
};

std::vector<ClockCase> Cases() {
    const uint64_t first = kT0 + 1700 * kMs;  // the first frame: anchors the seconds
    return {
        {"wall ticks before the first frame sample nothing; the first frame closes the wait",
         {{false, kT0 + 1400 * kMs}, {false, kT0 + 1600 * kMs}, {true, first}},
         {{kT0 + 1100 * kMs, 1100 * kMs, false}, {first, 600 * kMs, false}}},
        {"a frame at or past a second's end closes it; idle seconds one by one",
         {{true, first}, {true, first + kS - 1}, {true, first + kS}, {true, first + 3 * kS + 5}},
         {{first, first - kT0, false},
          {first + kS, kS, true},
          {first + 2 * kS, kS, true},
          {first + 3 * kS, kS, true}}},
        {"a quiet line closes a second once the wall clock is the kernel's hold past its end",
         {{true, first}, {false, first + kS + LiveClock::kHeld - 1}, {false, first + kS + LiveClock::kHeld},
          {false, first + 2 * kS + LiveClock::kHeld + 300 * kMs}},
         {{first, first - kT0, false}, {first + kS, kS, true}, {first + 2 * kS, kS, true}}},
        {"a frame handed over after its second closed counts in the open one: no tick, no new grid",
         {{true, first}, {false, first + kS + LiveClock::kHeld}, {true, first + kS - 10 * kMs},
          {true, first + 2 * kS}},
         {{first, first - kT0, false}, {first + kS, kS, true}, {first + 2 * kS, kS, true}}},
        {"a line quiet through a long pause closes its gap in a bounded number of ticks, on the seconds",
         {{true, first}, {false, first + 10 * kS + 300 * kMs + LiveClock::kHeld}, {true, first + 10 * kS + 400 * kMs},
          {true, first + 11 * kS}},
         {{first, first - kT0, false},
          {first + kS, kS, true},
          {first + 2 * kS, kS, true},
          {first + 3 * kS, kS, true},
          {first + 10 * kS, 7 * kS, true},
          {first + 11 * kS, kS, true}}},
        {"a clock stepped back by more than the late bound starts the seconds there",
         {{true, first}, {true, first - 10 * kS}, {true, first - 9 * kS}},
         {{first, first - kT0, false}, {first - 9 * kS, kS, true}}},
    };
}

}  // namespace

TEST(LiveClockTest, TicksCloseTheSecondsOfTheFirstFrame) {
    for (const ClockCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        LiveClock clock;
        clock.Restart(kT0, nullptr);
        std::vector<Expected> got;
        LiveClock::Tick tick;
        for (const Input& input : c.inputs) {
            for (int n = 0; n < 100 && (input.frame ? clock.OnFrame(input.time, tick) : clock.OnIdle(input.time, tick));
                 ++n) {
                got.push_back(Expected{tick.end, tick.elapsed, tick.sampled});
            }
        }
        ASSERT_EQ(got.size(), c.ticks.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].end, c.ticks[i].end) << "tick " << i;
            EXPECT_EQ(got[i].elapsed, c.ticks[i].elapsed) << "tick " << i;
            EXPECT_EQ(got[i].sampled, c.ticks[i].sampled) << "tick " << i;
        }
    }
}
