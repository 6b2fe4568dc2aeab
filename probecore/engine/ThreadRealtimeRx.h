#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "probecore/engine/LiveClock.h"
#include "probecore/engine/PacketFeed.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/ProbeCoreExport.h"

class CaptureObjLocal;
class ConstructFrame;
class MonitorObjLocal;

// The receive thread: reads the monitor's adapter and sends each packet through
// the monitor (frame parsing, the engine, the packet events) and the attached
// capture; runs the one-second tick by the packets' time stamps, and by the clock
// while the line is quiet (LiveClock: the history's seconds start at the first
// frame after Start or NewGeneration). At most one exists in the process.
//
// Threads: GetInstance, DestroyInstance, Start, Pause, Resume, Stop and the
// setters on the GUI thread (the setters with the thread paused or not running);
// the loop on its own thread. Pause and Stop answer within PacketFeed::kTimeoutMs
// (and a second's wait after a read error is cut short too). The GUI never holds
// a lock the loop takes for a packet.
class PROBECORE_API ThreadRealtimeRx {
public:
    enum State : int { STOP = 0, RUN = 1, PAUSE = 2 };

    static ThreadRealtimeRx* GetInstance();
    // The object when one exists, else null (creates nothing).
    static ThreadRealtimeRx* FindInstance();
    // Stops the thread when it runs, then deletes the object.
    static void DestroyInstance();

    // The monitor the loop feeds: the thread's owner, which alone stops or destroys it.
    void SetMonitor(MonitorObjLocal* monitor) { m_monitor = monitor; }
    MonitorObjLocal* GetMonitor() const { return m_monitor; }
    // Opens the adapter and starts the loop; false, logged, when it cannot.
    bool Start(const AdapterInfo& adapter, const bool& promiscuous);
    // Starts the loop on an adapter the caller opened (taken over from opened).
    bool Start(PacketFeed& opened);
    // Returns once the loop has finished its packet or read and waits; nothing
    // when the thread is not running.
    void Pause();
    void Resume();
    // Ends and joins the loop, closes the adapter.
    void Stop();
    // Whether Start succeeded and Stop has not been called (running or paused).
    bool IsAlive() const { return m_thread.joinable(); }
    State GetState() const { return m_state.load(std::memory_order_acquire); }

    // With the thread paused (or not running). The kernel's drop count is read
    // afresh as the consumer changes: the capture let go ends its kernel drops on
    // that reading, the one taken starts its own on it.
    void SetConsumer(CaptureObjLocal* consumer);
    CaptureObjLocal* GetConsumer() const { return m_consumer; }

    // The engine's statistics were cleared (thread paused or not running): the
    // next frame starts the history's seconds again.
    void NewGeneration();

    // Packets the kernel dropped since Start, sampled at each tick and as a paused
    // thread resumes.
    uint64_t GetKernelDrops() const { return m_kernelDrops.load(std::memory_order_relaxed); }
    // Brings GetKernelDrops up to date now, and returns it; only while the thread is
    // paused (parked), otherwise the count as it stands (the running loop samples at
    // its ticks, and as a capture ends itself).
    uint64_t SampleKernelDrops();
    // On the receive thread itself (a consumer ending itself): brings GetKernelDrops
    // up to date now and sets reading to it, true; on any other thread false.
    bool SampleKernelDropsOnLoop(uint64_t& reading);

private:
    ThreadRealtimeRx() = default;
    ~ThreadRealtimeRx();
    void Entry();
    // One run period: packets until the state is no longer RUN.
    void Run(ConstructFrame& frame);
    void Tick(const LiveClock::Tick& tick);
    // The consumer ended itself: let go, its kernel drops ending on a reading taken now.
    void EndConsumer();
    // Sleeps up to ms while the state stays RUN.
    void Sleep(int ms);

    MonitorObjLocal* m_monitor = nullptr;
    CaptureObjLocal* m_consumer = nullptr;  // changed only while paused
    std::atomic<State> m_state{STOP};
    // State changes and the hand-shake; never held while a packet is processed.
    std::mutex m_lock;
    std::condition_variable m_runCondition;     // the loop waits: paused, or sleeping after an error
    std::condition_variable m_parkedCondition;  // Pause waits for the loop to park
    bool m_parked = false;                      // under m_lock: the loop waits paused
    PacketFeed m_feed;
    LiveClock m_clock;  // the loop's; reset with it paused or not running
    std::atomic<uint64_t> m_kernelDrops{0};
    std::thread m_thread;
};
