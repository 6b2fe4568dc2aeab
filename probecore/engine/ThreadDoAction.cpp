#include "probecore/engine/ThreadDoAction.h"

#include <system_error>

#include "basekit/VaeLogger.h"

namespace {

// The running flag of the action thread that runs the calling code.
thread_local const std::atomic<bool>* t_running = nullptr;

}  // namespace

ThreadDoAction::ThreadDoAction(int capacity) : m_ring(capacity < 1 ? 1 : capacity) {}

ThreadDoAction::~ThreadDoAction() {
    Stop();
}

bool ThreadDoAction::Start() {
    try {
        m_thread = std::thread(&ThreadDoAction::Entry, this);
    } catch (const std::system_error& error) {
        VaeLogger::AddLineV("Action thread: %s", error.what());
        return false;
    }
    return true;
}

bool ThreadDoAction::Enqueue(const std::shared_ptr<const ActionBase>& action, const EventLog* record) {
    if (action == nullptr || !m_running.load()) {
        return false;
    }
    {
        // The consumer frees a slot only after its action has finished, so a free
        // count means the slot at the write position is not in use.
        std::lock_guard<std::mutex> lock(m_countLock);
        if (m_pending >= GetCapacity()) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
    }
    ActionRequest& slot = m_ring[m_write];
    slot.action = action;
    slot.hasRecord = action->NeedEventLog() && record != nullptr;
    if (slot.hasRecord) {
        slot.record = *record;
    }
    m_write = (m_write + 1) % GetCapacity();
    {
        std::lock_guard<std::mutex> lock(m_countLock);
        ++m_pending;
    }
    m_wakeUp.release();
    return true;
}

void ThreadDoAction::Stop() {
    m_running.store(false);
    m_wakeUp.release();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    LogDrops();
    // What is still queued is not run: it is on record as a full ring's drops are.
    int queued = 0;
    {
        std::lock_guard<std::mutex> lock(m_countLock);
        queued = m_pending;
        m_pending = 0;
    }
    if (queued != 0) {
        VaeLogger::AddLineV("Action thread stopped: %d queued action request(s) dropped", queued);
    }
    for (ActionRequest& slot : m_ring) {
        slot.action.reset();
    }
}

void ThreadDoAction::LogDrops() {
    if (const uint64_t dropped = m_dropped.exchange(0, std::memory_order_relaxed); dropped != 0) {
        VaeLogger::AddLineV("Action queue full: %llu action request(s) dropped", static_cast<unsigned long long>(dropped));
    }
}

bool ThreadDoAction::OnActionThread() {
    return t_running != nullptr;
}

bool ThreadDoAction::StopRequested() {
    return t_running != nullptr && !t_running->load();
}

void ThreadDoAction::Entry() {
    t_running = &m_running;
    while (m_running.load()) {
        m_wakeUp.acquire();
        int pending = 0;
        {
            std::lock_guard<std::mutex> lock(m_countLock);
            pending = m_pending;
        }
        if (pending == 0 || !m_running.load()) {
            continue;
        }
        ActionRequest& slot = m_ring[m_read];
        slot.action->DoAction(slot.hasRecord ? &slot.record : nullptr);
        // Drop the action now: its owner may have let it go while it ran.
        slot.action.reset();
        m_read = (m_read + 1) % GetCapacity();
        // The requests that found the ring full while this action ran: a burst,
        // told before its slot takes requests again.
        LogDrops();
        {
            std::lock_guard<std::mutex> lock(m_countLock);
            --m_pending;
        }
    }
    t_running = nullptr;
}
