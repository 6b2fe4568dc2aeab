#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "probecore/engine/ConstructFailures.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/IMonitorObj.h"

class CaptureObjLocal;
class ConstructFrame;
class IConfigManager;
class PacketFeed;
class ThreadRealtimeRx;
class VaEngineLocal;

// The live monitor: the adapter in use, its analysis engine and the per-second
// counters, fed by the receive thread.
//
// Threads: the IMonitorObj slots, the setters and the capture link on the GUI
// thread; OnPacket and OnSecondTick on the receive thread. The GUI reads the
// counters (atomics) without a lock; everything the receive thread uses is changed
// with it paused. The destructor stops and joins the thread before the engine goes.
class PROBECORE_API MonitorObjLocal final : public IMonitorObj {
public:
    MonitorObjLocal();
    ~MonitorObjLocal() override;
    MonitorObjLocal(const MonitorObjLocal&) = delete;
    MonitorObjLocal& operator=(const MonitorObjLocal&) = delete;

    // The configuration Start applies to the engine (the module root's; not owned).
    // Without one the engine runs with the layers' defaults.
    void SetConfigManager(IConfigManager* config) { m_config = config; }

    // IMonitorObj.
    bool GetAdapterList(std::vector<AdapterInfo>& out) override;
    bool Start(const AdapterInfo& adapter, const bool& promiscuous) override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void ResetStatistics() override;
    bool SwitchAdapter(const AdapterInfo& adapter, const bool& promiscuous) override;
    uint32_t GetResetCount() const override { return m_resets; }
    IVaEngine* GetVaEngine() override;
    uint64_t GetTotalPackets() override;
    bool IsLinkUp() override;
    uint32_t GetUtilization() override { return m_utilisation.load(std::memory_order_relaxed); }
    std::string GetLastErrorText() const override { return m_lastError; }
    uint64_t GetKernelDrops() override;
    MonitorTick GetLastTick() override;
    void GetTicksSince(uint64_t serial, std::vector<MonitorTick>& out) override;

    // The MAC address, link speed, carrier and MTU of the device adapter.name, from
    // the kernel; fields that cannot be read stay as they were. False when the
    // device is not there.
    static bool QueryAdapter(AdapterInfo& adapter);
    // Of a libpcap description: the text between the first and the last single
    // quote (with one quote: what follows it; with none: the whole).
    static std::string CutDescription(const std::string& description);

    // The capture object the receive thread feeds (GUI thread). Link: the capture
    // that may attach (its SetMonitor calls this); the monitor forgets it, and makes
    // it forget the monitor, when either goes.
    void LinkCapture(CaptureObjLocal* capture) { m_linkedCapture = capture; }
    // Hands the packets to capture from the next one, with the engine's analysis
    // off when asked; nothing when no receive thread runs.
    void AttachCapture(CaptureObjLocal* capture, bool analysisOff);
    // Detaches capture when it is attached; analysis on again.
    void DetachCapture(CaptureObjLocal* capture);

    // Receive thread. Parses frame and runs the engine (unless the analysis is off)
    // and counts it; a frame too short to parse is counted unparsed.
    void OnPacket(ConstructFrame& frame);
    // Receive thread: closes the second: utilisation, totals, then the engine's tick
    // (unless the analysis is off), which samples the history when sampled; then
    // publishes the second's MonitorTick, its events counted up to here.
    void OnSecondTick(uint64_t now, uint64_t elapsed, bool sampled = true);
    // Receive thread, or the GUI thread with the thread paused.
    void SetAnalysisOff(bool off) { m_analysisOff.store(off, std::memory_order_relaxed); }
    bool IsAnalysisOff() const { return m_analysisOff.load(std::memory_order_relaxed); }

    // What the generation the last ResetStatistics closed held: its packets and the
    // kernel's drops, up to the one reading of the drops that also opened the next.
    struct Generation {
        uint64_t packets = 0;
        uint64_t kernelDrops = 0;
    };
    const Generation& GetLastGeneration() const { return m_lastGeneration; }
    // Runs in ResetStatistics with the receive thread held, once the old generation
    // is closed and before the engine is cleared (tests hold the reset with it);
    // none by default. GUI thread.
    void SetResetHold(std::function<void()> hold);

    const AdapterInfo& GetAdapter() const { return m_adapter; }
    VaEngineLocal* GetEngine() { return m_engine.get(); }
    // Null when no receive thread runs for this monitor.
    ThreadRealtimeRx* GetThread() { return m_thread; }

private:
    // Opens adapter into feed; false with the reason kept for GetLastErrorText.
    bool OpenFeed(const AdapterInfo& adapter, const bool& promiscuous, PacketFeed& feed);
    // Takes the process's receive thread (from another monitor too) and starts it on feed.
    bool StartThread(PacketFeed& feed);
    // Stops this monitor's thread; destroys the process's thread object only when
    // this monitor owns it.
    void StopThread();
    void ZeroCounters();

    AdapterInfo m_adapter;
    std::unique_ptr<VaEngineLocal> m_engine;
    ThreadRealtimeRx* m_thread = nullptr;
    IConfigManager* m_config = nullptr;
    std::string m_lastError;  // GUI thread
    CaptureObjLocal* m_linkedCapture = nullptr;
    std::atomic<bool> m_analysisOff{false};
    std::atomic<uint64_t> m_totalPackets{0};  // every packet, the current second's included
    std::atomic<uint64_t> m_secondBytes{0};
    std::atomic<uint64_t> m_secondPackets{0};
    std::atomic<uint32_t> m_utilisation{0};
    ConstructFailures m_constructFailures;  // receive thread; across its run periods
    // The receive thread's kernel drop count at the last statistics reset (GUI thread).
    uint64_t m_dropsAtReset = 0;
    uint32_t m_resets = 0;  // engine resets; GUI thread
    Generation m_lastGeneration;         // GUI thread
    std::function<void()> m_resetHold;  // GUI thread
    // Written by the receive thread once a second, copied by the GUI.
    std::mutex m_tickLock;
    MonitorTick m_lastTick;  // guarded by m_tickLock
    // The last kTicksKept ticks, tick n at n % kTicksKept; guarded by m_tickLock.
    std::array<MonitorTick, kTicksKept> m_ticks{};
    void KeepTick(const MonitorTick& tick);  // under m_tickLock
};
