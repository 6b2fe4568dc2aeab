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
// - From then on a frame of time t first closes every second that ended by t.
// - While no frame comes, a second closes once the wall clock is kHeld past its
//   end: by then the kernel has handed over every frame of it.
// - A gap the loop did not see go by second by second (the thread was paused or
//   busy, or the clock stepped forward) closes as a trace's does (TraceClock): its
//   first idle seconds one by one, then a bounded number of ticks, the last
//   covering the rest of the gap.
// - A frame older than the open second by up to kStepBack behind the newest time
//   the clock has seen (one the kernel held) counts in the open second: a closed
//   sample is never reopened, and no frame is lost.
// - A frame or wall clock further back means the clock stepped back: the clock
//   shifts the times it is given from then on so that they go on from the newest
//   one seen. The open second goes on and no tick runs: ticks never go back in
//   time and do not wait for the old time to come again.
// - A frame stamped more than kAhead past the wall clock (a clock about to step
//   back, or a bad stamp) counts in the open second and moves no second.
//
// Restart with the receive thread parked or not running (the GUI thread calls it
// then); the rest on the receive thread. Allocates nothing.
class PROBECORE_API LiveClock {
public:
    static constexpr uint64_t kSecond = TraceClock::kSecond;
    // How long after its time a frame may still wait in the kernel: the ring hands
    // a block over at most one read timeout (PacketFeed::kTimeoutMs) after its first
    // frame came, and the rest is margin for the kernel's timer and the wake-up.
    static constexpr uint64_t kHeld = 500000000;
    // Twice the hold: how far behind the newest time seen a frame may be and still
    // be one the kernel held.
    static constexpr uint64_t kStepBack = 2 * kHeld;
    // How far past the wall clock a frame may be stamped (the wall clock is read in
    // whole ms, and only for frames past the open second by more than this).
    static constexpr uint64_t kAhead = kSecond;

    struct Tick {
        uint64_t end = 0;      // ns, where the closed stretch ends
        uint64_t elapsed = 0;  // ns it lasted
        bool sampled = false;  // a second of the generation: the history samples it
    };

    // The wall clock (ns since 1970), read for frames far past the open second.
    using WallSource = uint64_t (*)();

    // schedule: the history's, for long gaps (TraceClock); may be null; outlives
    // the clock.
    explicit LiveClock(const TraceClock::Schedule* schedule = nullptr,
                       WallSource wall = &PacketClock::WallNow)
        : m_schedule(schedule), m_wallNow(wall) {}

    // A new generation from the wall clock's wall (ns): wall ticks until its first frame.
    void Restart(uint64_t wall, const TraceClock::Schedule* schedule);
    // Before a frame of time t is counted: true with the next tick to run first;
    // call again until false.
    bool OnFrame(uint64_t t, Tick& tick);
    // After a read that found no frame, at the wall clock's wall: true with the
    // next tick due; call again until false.
    bool OnIdle(uint64_t wall, Tick& tick);

private:
    // t in the clock's time: shifted by the steps back seen so far; a step back
    // found in it (behind the newest time seen by more than kStepBack) is added to
    // the shift.
    uint64_t Shifted(uint64_t t);

    const TraceClock::Schedule* m_schedule;
    WallSource m_wallNow;
    PacketClock m_wall;                // before the anchor
    std::optional<TraceClock> m_grid;  // from the anchor on
    uint64_t m_shift = 0;              // ns added to the times given, for the steps back
    uint64_t m_newest = 0;             // the newest shifted time seen since the anchor
};
