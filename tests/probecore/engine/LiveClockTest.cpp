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

// One input: a frame at time, or a quiet read at the wall clock's time. The wall
// clock a frame finds is its own time unless wall says otherwise.
struct Input {
    bool frame;
    uint64_t time;
    uint64_t wall = 0;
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
        // A clock that jumps: the seconds go on from the newest time seen, without
        // a run of ticks, a stall, or a tick that goes back.
        {"a clock stepped back far goes on from the newest time: the open second goes on",
         {{true, first}, {true, first - 10 * kS}, {true, first - 9 * kS}, {true, first - 8 * kS - 1}},
         {{first, first - kT0, false}, {first + kS, kS, true}}},
        {"a clock stepped back by 1.4 s ticks on at once with frames",
         {{true, first},
          {false, first + 800 * kMs},
          {true, first - 600 * kMs},
          {true, first - 400 * kMs},
          {true, first + 500 * kMs}},
         {{first, first - kT0, false}, {first + kS, kS, true}}},
        {"a quiet wall clock stepped back by an hour ticks on with the newest time",
         {{true, first},
          {false, first + 800 * kMs},
          {false, first - 3600 * kS},
          {false, first - 3600 * kS + 1100 * kMs + LiveClock::kHeld}},
         {{first, first - kT0, false}, {first + kS, kS, true}}},
        {"a frame stamped an hour past the wall clock counts in the open second",
         {{true, first},
          {true, first + 3600 * kS, first + 600 * kMs},
          {true, first + 900 * kMs},
          {true, first + kS},
          {true, first + 2 * kS}},
         {{first, first - kT0, false}, {first + kS, kS, true}, {first + 2 * kS, kS, true}}},
        {"a first frame stamped an hour past the wall clock anchors the seconds at the wall clock",
         {{false, kT0 + 1400 * kMs}, {true, kT0 + 3600 * kS, kT0 + 1700 * kMs}, {true, first + kS}},
         {{first, 1700 * kMs, false}, {first + kS, kS, true}}},
        {"a clock stepped forward an hour closes the gap as a pause does",
         {{true, first}, {true, first + 3600 * kS + 5}, {true, first + 3601 * kS}},
         {{first, first - kT0, false},
          {first + kS, kS, true},
          {first + 2 * kS, kS, true},
          {first + 3 * kS, kS, true},
          {first + 3600 * kS, 3597 * kS, true},
          {first + 3601 * kS, kS, true}}},
    };
}

uint64_t g_wall = 0;  // what the clock under test reads as the wall clock

}  // namespace

TEST(LiveClockTest, TicksCloseTheSecondsOfTheFirstFrame) {
    for (const ClockCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        LiveClock clock(nullptr, [] { return g_wall; });
        g_wall = kT0;
        clock.Restart(kT0, nullptr);
        std::vector<Expected> got;
        LiveClock::Tick tick;
        for (const Input& input : c.inputs) {
            g_wall = input.wall != 0 ? input.wall : input.time;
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
