#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

// One series of the history: a statistic sampled every interval seconds, kept
// for duration minutes. Series are found by the whole key.
struct HistoryKey {
    uint32_t id = 0;        // StatisticId
    uint32_t interval = 1;  // seconds between samples
    uint32_t duration = 0;  // minutes kept

    bool operator<(const HistoryKey& other) const {
        return std::tie(id, interval, duration) < std::tie(other.id, other.interval, other.duration);
    }
    bool operator==(const HistoryKey&) const = default;
};

// Which frames a sample holds, the same for a live source and a trace file. A
// generation (a trace's analysis; live: from the monitor's start, or from a Reset
// All) counts its seconds from its first frame: sample k covers
// [first + k s, first + (k + 1) s) and holds the frames whose own time stamps lie
// in it. A second without frames is a sample of 0 over that second. A long idle
// gap closes in a bounded number of samples: its first idle seconds one by one,
// then the seconds some series wants, the last sample covering the rest up to the
// second the next frame falls in. Live, a second closes at the first frame
// stamped at or after its end, or once the wall clock is past its end by the time
// the kernel may still hold its frames, so the seconds of a line watched without
// a break close one by one; a gap the receive thread did not watch (it was paused
// or busy, or the clock stepped forward) closes as a trace's does. A frame handed
// over after its second closed counts in the open one, so no frame is lost and no
// published sample changes.
//
// Live, sample times never run backwards: a clock stepped back (a frame or the
// wall clock more than a second behind the newest time seen) does not restart the
// seconds, the times that follow are shifted to go on from the newest one; and a
// frame stamped more than a second past the wall clock counts in the open second.
// (A trace's time is its packets': one older than the open second opens a second
// there.)
// A series of interval n samples every n-th of these ticks.
//
// A sample covers the stretch of time from the end of the sample before it (the
// first of a generation: from HistoryChunk::start, the first frame's time) to its
// own end, time + nanos.
struct HistorySample {
    double value = 0.0;
    uint32_t time = 0;   // where the stretch ends: whole seconds since 1970-01-01 00:00 UTC
    uint32_t nanos = 0;  // and the end's fraction of a second, ns (below 10^9)
};

// Where a reader's copy of one series stands, for GetHistorySince. Samples of a
// series are numbered from 0 in the order they were taken; the numbering restarts
// at every ResetHistory (a new generation).
struct HistoryCursor {
    uint64_t generation = 0;  // 0: nothing read yet
    uint64_t next = 0;        // number of the next sample to read
};

// What one GetHistorySince call handed out.
struct HistoryChunk {
    // The reader's copy is void (first read, a reset, or the ring overwrote samples
    // the reader had not read yet): empty it before appending.
    bool restart = false;
    // Number of the oldest sample the series still holds: the reader drops the
    // samples of its copy numbered below it (the ring overwrote them).
    uint64_t oldest = 0;
    // More new samples wait than the call handed out: call again.
    bool more = false;
    // Where the stretch of the generation's first sample (number 0) begins, ns
    // since 1970; 0 when unknown (it then covers one interval).
    uint64_t start = 0;
};

// The sampled series of one engine, as the graphs read them. Owned by the engine
// facade. GUI thread; reads take the manager's lock for the copy.
class PROBECORE_API IHistoryDataMgr {
public:
    virtual ~IHistoryDataMgr() = default;

    // The series index of key, -1 when no series has it.
    virtual int FindHistory(const HistoryKey& key) const = 0;
    // Copies series index, oldest sample first, into out and its version into
    // version, unless version already equals the series' version (nothing new:
    // false, out untouched). An index past the last series: false.
    virtual bool GetHistoryData(uint32_t index, std::vector<HistorySample>& out, uint32_t& version) = 0;
    // The samples of series index taken since cursor, at most maxCount of them,
    // oldest first, in out (replaced; its capacity is reused); moves cursor past
    // them and says in chunk how the reader's copy follows. The lock is held only
    // while at most maxCount samples are copied, whatever the series' length, so a
    // reader never stalls the packet thread for a whole series. False, touching
    // nothing, when nothing changed since cursor or index is past the last series.
    virtual bool GetHistorySince(uint32_t index, HistoryCursor& cursor, std::vector<HistorySample>& out,
                                 HistoryChunk& chunk, uint32_t maxCount) = 0;
    // Empties every series; keys, capacities and types stay.
    virtual void ResetHistory() = 0;
};
