#pragma once

#include <cstdint>
#include <optional>

#include "probecore/engine/PacketClock.h"
#include "probecore/engine/TraceClock.h"
#include "probecore/include/ProbeCoreExport.h"

// The receive thread's one-second tick. Its samples hold the frames the same way
// a trace's do (IHistoryDataMgr.h): the first frame of a generation anchors whole
// seconds counted from it, and a frame counts in the second its own time lies in.
//
// - Before that first frame the tick follows the wall clock, for the processors'
//   timers and the statistic events; these ticks sample no history.
// - The first frame makes a tick that closes the wait at its time (unsampled),
//   then its second opens.
// - From then on a frame of time t first closes every second that ended by t
//   (TraceClock: idle seconds one by one, a long gap bounded).
// - While no frame comes, a second closes once the wall clock is kHeld past its
//   end: by then the kernel has handed over every frame of it.
// - A frame older than the open second (one the kernel held longer than kHeld)
//   counts in the open second: a closed sample is never reopened, and no frame is
//   lost. One more than kStepBack older means the clock stepped back: the
//   seconds start again from it.
//
// One thread (the receive thread); allocates nothing.
class PROBECORE_API LiveClock {
public:
    static constexpr uint64_t kSecond = TraceClock::kSecond;
    // How long after its time a frame may still wait in the kernel: the ring hands
    // a block over at most one read timeout (PacketFeed::kTimeoutMs) after its first
    // frame came, and the rest is margin for the kernel's timer and the wake-up.
    static constexpr uint64_t kHeld = 500000000;
    static constexpr uint64_t kStepBack = 2 * kSecond;

    struct Tick {
        uint64_t end = 0;      // ns, where the closed stretch ends
        uint64_t elapsed = 0;  // ns it lasted
        bool sampled = false;  // a second of the generation: the history samples it
    };

    // schedule: the history's, for long gaps (TraceClock); may be null; outlives
    // the clock.
    explicit LiveClock(const TraceClock::Schedule* schedule = nullptr) : m_schedule(schedule) {}

    // A new generation from the wall clock's wall (ns): wall ticks until its first frame.
    void Restart(uint64_t wall, const TraceClock::Schedule* schedule);
    // Before a frame of time t is counted: true with the next tick to run first;
    // call again until false.
    bool OnFrame(uint64_t t, Tick& tick);
    // After a read that found no frame, at the wall clock's wall: true with the
    // next tick due; call again until false.
    bool OnIdle(uint64_t wall, Tick& tick);
    // Whether a frame anchored the generation's seconds, and where they began.
    bool IsAnchored() const { return m_grid.has_value(); }
    uint64_t GetAnchor() const { return m_anchor; }

private:
    const TraceClock::Schedule* m_schedule;
    PacketClock m_wall;                 // before the anchor
    std::optional<TraceClock> m_grid;   // from the anchor on
    uint64_t m_anchor = 0;
};
