#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "probecore/include/ActionBase.h"
#include "probecore/include/EventLog.h"
#include "probecore/include/ProbeCoreExport.h"

// The action thread of one event manager: runs queued actions one at a time, in
// queue order, so that a slow action never holds up the analysis of frames. The
// queue is a ring of fixed capacity; a request that finds it full is dropped, and
// counted: the action thread logs one line for the requests dropped while each
// action ran (a burst ends when a slot frees), and Stop for those since, so a
// missed action is on record without a line per drop. Stop runs no request still
// queued: it logs their number in one line the same way. One producer (the engine
// thread) and one consumer (the action thread).
class PROBECORE_API ThreadDoAction {
public:
    // capacity: the ring's size; below 1 it is 1.
    explicit ThreadDoAction(int capacity);
    // Stops and joins the thread.
    ~ThreadDoAction();
    ThreadDoAction(const ThreadDoAction&) = delete;
    ThreadDoAction& operator=(const ThreadDoAction&) = delete;

    // Starts the thread; false when it cannot be created (then nothing runs).
    bool Start();

    // Engine thread. Queues action with a copy of record when the action reads one
    // (record may then be null, as the action gets it). The request shares the
    // action, so its owner may drop it at once. False when the ring is full or the
    // thread is stopping: the request is dropped (a full ring's drop is counted for
    // the log). Allocates nothing once every slot has held a record.
    bool Enqueue(const std::shared_ptr<const ActionBase>& action, const EventLog* record);

    // Asks the thread to end, drops the requests still queued (logged with their
    // number) and joins it. Bounded: the running action's waits give up once
    // StopRequested is true. Idempotent.
    void Stop();

    int GetCapacity() const { return static_cast<int>(m_ring.size()); }

    // Whether the action thread that runs the calling code has been asked to stop;
    // false on any other thread. Actions poll it in their waits.
    static bool StopRequested();
    // Whether the calling code runs on an action thread.
    static bool OnActionThread();

private:
    struct ActionRequest {
        std::shared_ptr<const ActionBase> action;
        EventLog record;
        bool hasRecord = false;  // record holds the event's copy
    };

    void Entry();
    // Action thread, or after it has ended: logs the drops counted since the last line.
    void LogDrops();

    std::vector<ActionRequest> m_ring;
    int m_write = 0;  // engine thread only
    int m_read = 0;   // action thread only
    std::mutex m_countLock;
    int m_pending = 0;  // requests queued and not yet finished; under m_countLock
    std::counting_semaphore<> m_wakeUp{0};  // one release per request and one for Stop
    std::atomic<bool> m_running{true};
    std::atomic<uint64_t> m_dropped{0};  // full-ring drops not yet logged
    std::thread m_thread;
};
