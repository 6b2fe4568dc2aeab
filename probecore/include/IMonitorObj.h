#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/AdapterInfo.h"
#include "probecore/include/ProbeCoreExport.h"

class IVaEngine;

// The receive thread's last closed second, as the engine's tick closed it.
struct MonitorTick {
    uint64_t serial = 0;   // moves on with each tick; 0: no tick yet (no receive thread)
    uint64_t end = 0;      // ns since 1970: where the stretch ends
    uint64_t elapsed = 0;  // ns the stretch lasted
    uint64_t packets = 0;  // GetTotalPackets as it stood at the end
    // Of the stretch, in hundredths of a percent, unrounded (0.0-10000.0): above 0
    // whenever it carried a frame. GetUtilization is the same truncated.
    double utilization = 0.0;
    // The engine's GetTotalEventCount as it stood at the end, the events its tick
    // raised for the stretch included; 0 without an engine.
    uint32_t events = 0;
};

// The live monitor: one adapter watched for the program's life by the receive
// thread, with its analysis engine. GUI thread; counters are read without a lock.
class PROBECORE_API IMonitorObj {
public:
    virtual ~IMonitorObj() = default;

    // Appends the adapters of this machine to out; false when the capture library
    // is missing or fails (logged).
    virtual bool GetAdapterList(std::vector<AdapterInfo>& out) = 0;
    // Makes the engine and starts receiving (not for the loopback pseudo adapter).
    virtual bool Start(const AdapterInfo& adapter, const bool& promiscuous) = 0;
    // Stops and joins the receive thread. Call before the monitor is deleted.
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Zeroes the engine and the counters (after Start).
    virtual void ResetStatistics() = 0;
    // Watches another adapter with the same engine, reset (after Start; no capture
    // running). False when the adapter could not be opened (nothing changed) or the
    // receive thread could not be started on it (the engine was reset all the same:
    // GetResetCount tells).
    virtual bool SwitchAdapter(const AdapterInfo& adapter, const bool& promiscuous) = 0;
    // How many times ResetStatistics or SwitchAdapter cleared the engine (its
    // records freed), whatever followed: the program tells a failed switch that
    // reset the engine from one that changed nothing by it.
    virtual uint32_t GetResetCount() const = 0;
    // Null before Start.
    virtual IVaEngine* GetVaEngine() = 0;
    virtual uint64_t GetTotalPackets() = 0;
    virtual bool IsLinkUp() = 0;
    // Of the last whole second, in hundredths of a percent (0-10000).
    virtual uint32_t GetUtilization() = 0;
    // Why the last Start or SwitchAdapter failed, for the user (UTF-8, English);
    // empty after one that worked.
    virtual std::string GetLastErrorText() const = 0;
    // Packets the kernel dropped before the receive thread could read them, since
    // the monitor started on its adapter or its statistics were last reset (the
    // kernel's count at the moment it cleared them); sampled once a second while the
    // thread runs, read afresh while it is paused and as it resumes. 0 without a
    // receive thread (the loopback pseudo adapter).
    virtual uint64_t GetKernelDrops() = 0;
    // The last tick of the receive thread: the figures a chart draws over the
    // stretch the engine's samples cover. None without a receive thread.
    virtual MonitorTick GetLastTick() { return MonitorTick{}; }
    // The ticks after the one numbered serial, oldest first, into out (replaced):
    // the last kTicksKept of them at most, so a reader that looks once a refresh
    // misses none of the seconds closed meanwhile. Empty when serial is the last.
    static constexpr uint32_t kTicksKept = 64;
    virtual void GetTicksSince(uint64_t serial, std::vector<MonitorTick>& out) {
        out.clear();
        const MonitorTick last = GetLastTick();
        if (last.serial > serial) {
            out.push_back(last);
        }
    }
};
