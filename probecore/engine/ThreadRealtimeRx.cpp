#include "probecore/engine/ThreadRealtimeRx.h"

#include <chrono>
#include <exception>

#include "basekit/VaeLogger.h"
#include "probecore/engine/CaptureObjLocal.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/MonitorObjLocal.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/HistoryDataMgrLocal.h"
#include "probecore/engine/VaEngineLocal.h"

namespace {
ThreadRealtimeRx* g_instance = nullptr;  // GUI thread
}

ThreadRealtimeRx* ThreadRealtimeRx::GetInstance() {
    if (g_instance == nullptr) {
        g_instance = new ThreadRealtimeRx();
    }
    return g_instance;
}

ThreadRealtimeRx* ThreadRealtimeRx::FindInstance() {
    return g_instance;
}

void ThreadRealtimeRx::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

ThreadRealtimeRx::~ThreadRealtimeRx() {
    Stop();
}

bool ThreadRealtimeRx::Start(const AdapterInfo& adapter, const bool& promiscuous) {
    PacketFeed feed;
    if (!feed.Open(adapter, promiscuous)) {
        VaeLogger::AddLine("Start packet feed failed!");
        return false;
    }
    return Start(feed);
}

bool ThreadRealtimeRx::Start(PacketFeed& opened) {
    Stop();
    if (m_monitor == nullptr) {
        VaeLogger::AddLine("Can't create thread for receiving real-time traffic!");
        return false;
    }
    m_feed.TakeFrom(opened);
    NewGeneration();
    m_kernelDrops.store(0, std::memory_order_relaxed);
    m_state.store(RUN, std::memory_order_release);
    try {
        m_thread = std::thread(&ThreadRealtimeRx::Entry, this);
    } catch (const std::system_error&) {
        VaeLogger::AddLine("Can't create thread for receiving real-time traffic!");
        m_state.store(STOP, std::memory_order_release);
        m_feed.Close();
        return false;
    }
    return true;
}

void ThreadRealtimeRx::Pause() {
    std::unique_lock<std::mutex> lock(m_lock);
    if (!IsAlive() || GetState() != RUN) {
        return;
    }
    m_state.store(PAUSE, std::memory_order_release);
    m_runCondition.notify_all();  // cuts short a sleep after a read error
    m_feed.Wake();                // and a wait for packets
    // A loop still parked from a pause that a Resume has not yet woken answers at once.
    m_parkedCondition.wait(lock, [this] { return m_parked; });
}

void ThreadRealtimeRx::Resume() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!IsAlive() || GetState() != PAUSE) {
            return;
        }
        if (m_parked) {
            // The kernel may have dropped frames while the loop was held: counted
            // now, not at the next tick, which may come after a reset.
            m_kernelDrops.store(m_feed.GetDrops(), std::memory_order_relaxed);
        }
        m_state.store(RUN, std::memory_order_release);
    }
    m_runCondition.notify_all();
}

void ThreadRealtimeRx::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_state.store(STOP, std::memory_order_release);
    }
    m_runCondition.notify_all();
    m_feed.Wake();
    if (m_thread.joinable()) {
        m_thread.join();
        const uint64_t drops = m_feed.GetDrops();
        m_kernelDrops.store(drops, std::memory_order_relaxed);
        if (drops != 0) {
            VaeLogger::AddLineV("Receive thread stopped: the kernel dropped %llu packets",
                                static_cast<unsigned long long>(drops));
        }
    }
    m_feed.Close();
}

uint64_t ThreadRealtimeRx::SampleKernelDrops() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (IsAlive() && m_parked) {
        // The loop waits on m_lock before it reads again: the handle is ours meanwhile.
        m_kernelDrops.store(m_feed.GetDrops(), std::memory_order_relaxed);
    }
    return GetKernelDrops();
}

bool ThreadRealtimeRx::SampleKernelDropsOnLoop(uint64_t& reading) {
    if (std::this_thread::get_id() != m_thread.get_id()) {
        return false;
    }
    reading = m_feed.GetDrops();
    m_kernelDrops.store(reading, std::memory_order_relaxed);
    return true;
}

void ThreadRealtimeRx::SetConsumer(CaptureObjLocal* consumer) {
    if (consumer == m_consumer) {
        return;
    }
    const uint64_t drops = SampleKernelDrops();
    if (m_consumer != nullptr) {
        m_consumer->OnKernelDropsDetached(drops);
    }
    m_consumer = consumer;
    if (consumer != nullptr) {
        consumer->OnKernelDropsAttached(drops);
    }
}

void ThreadRealtimeRx::EndConsumer() {
    const uint64_t drops = m_feed.GetDrops();
    m_kernelDrops.store(drops, std::memory_order_relaxed);
    m_consumer->OnKernelDropsDetached(drops);
    m_consumer = nullptr;
    m_monitor->SetAnalysisOff(false);
}

void ThreadRealtimeRx::Entry() {
    while (GetState() != STOP) {
        // A new run period: a new frame record and reference time.
        ConstructFrame frame;
        Run(frame);
        std::unique_lock<std::mutex> lock(m_lock);
        if (GetState() == PAUSE) {
            // Parked: the GUI may now change what the loop uses.
            m_parked = true;
            m_parkedCondition.notify_all();
            m_runCondition.wait(lock, [this] { return GetState() != PAUSE; });
            m_parked = false;
        }
    }
}

void ThreadRealtimeRx::NewGeneration() {
    VaEngineLocal* engine = m_monitor != nullptr ? m_monitor->GetEngine() : nullptr;
    m_clock.Restart(PacketClock::WallNow(), engine != nullptr ? &engine->GetHistory() : nullptr);
}

void ThreadRealtimeRx::Run(ConstructFrame& frame) {
    // The clock goes on across a pause: the seconds of a generation stay whole.
    LiveClock::Tick tick;
    while (GetState() == RUN) {
        const int r = m_feed.Next(frame);
        if (r >= 1) {
            // The ticks of the seconds before this frame's come first: it counts in
            // the second its own time lies in, as on a trace.
            while (m_clock.OnFrame(frame.timestamp, tick)) {
                Tick(tick);
            }
            try {
                m_monitor->OnPacket(frame);
                if (m_consumer != nullptr && !m_consumer->OnPacket(frame)) {
                    // The capture ended itself (full buffer, last file, failed save).
                    EndConsumer();
                }
            } catch (const std::exception& e) {
                VaeLogger::AddLineV("An exception occurred during Process(%s)!", e.what());
            }
        } else {
            if (r < 0) {
                // The device went away or failed: once a second, until paused or stopped.
                VaeLogger::AddLine("Failed to get packet from packet feed.");
                Sleep(1000);
            }
            // A quiet line: the seconds the kernel can no longer hold frames of close.
            while (m_clock.OnIdle(PacketClock::WallNow(), tick)) {
                Tick(tick);
            }
        }
    }
}

void ThreadRealtimeRx::Tick(const LiveClock::Tick& tick) {
    m_monitor->OnSecondTick(tick.end, tick.elapsed, tick.sampled);
    if (m_consumer != nullptr && !m_consumer->OnTick(tick.elapsed)) {
        EndConsumer();
    }
    m_kernelDrops.store(m_feed.GetDrops(), std::memory_order_relaxed);
}

void ThreadRealtimeRx::Sleep(int ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_runCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return GetState() != RUN; });
}
