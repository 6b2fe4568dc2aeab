#pragma once

#include <atomic>
#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

class ConstructFrame;

// One statistics processor of an engine: handed each analysed frame, woken once a
// second of packet time, told when a trace file's input has ended, and reset.
// Every method runs on the engine's packet thread (the receive thread or the
// post-analysis caller); the GUI thread reads the processor's counters without a
// lock. Process allocates nothing, formats nothing and takes no lock the GUI may
// hold.
class PROBECORE_API PacketProcessor {
public:
    virtual ~PacketProcessor();

    // One frame; the result is the processor's own (the physical layer ignores it).
    virtual bool Process(ConstructFrame& frame);
    // The one-second tick: now and elapsed since the last tick, ns of frame time.
    // Only processors in the engine's timer list receive it.
    virtual void OnTimer(uint64_t now, uint64_t elapsed);
    // End of a trace file's post analysis (timer-list processors only).
    virtual void Finish();
    // Back to zero counts and empty tables; registrations stay.
    virtual void Clear();
    // The value of one of its statistics, by the counter part (id & 0xFFFF). An
    // unsupported counter gives 0.0 and one log line per process and class
    // (UnsupportedCounter). Any thread; reads plain counters.
    virtual double GetStatistic(uint32_t id) const;

    // 0.0, and "Unsupported counter ID in <className>::GetStatistic (id = %u)"
    // logged the first time flag is set in the process (flag: a function-local or
    // class static, one per class). Also for the layers that are not processors.
    static double UnsupportedCounter(const char* className, uint32_t id, std::atomic_flag& flag);
};
