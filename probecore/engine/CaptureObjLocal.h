#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "probecore/engine/CaptureBuffer.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IGeneralConfig.h"

class ConstructFrame;
class Filter;
class IConfigManager;
class MonitorObjLocal;

// The live capture: packets the receive thread hands over pass the capture filter
// into the capture buffer, which the dissection front end reads like a trace file.
// A full buffer is written as the next numbered file ("<prefix><n>.pcap") by a
// writer thread while the packets go on into a second block, or ends the capture.
// A capture that ends itself with its last file says so (IsStopped, the stop
// reason) once the writer has that file whole on disk; Stop returns once the file
// being written, if any, is whole.
//
// Threads: the ICaptureObj slots and the setters on the GUI thread; OnPacket and
// OnTick on the receive thread while attached (the monitor attaches and detaches
// with the thread paused); the auto-save writer on its own thread, started by
// Start, joined by the next Start or the destructor (Stop waits for its job).
// Counters are atomics the GUI reads without a lock.
class PROBECORE_API CaptureObjLocal final : public ICaptureObj {
public:
    CaptureObjLocal();
    ~CaptureObjLocal() override;
    CaptureObjLocal(const CaptureObjLocal&) = delete;
    CaptureObjLocal& operator=(const CaptureObjLocal&) = delete;

    // The configuration the capture options and filters come from (the module
    // root's; not owned). Without one the capture runs with the default options.
    void SetConfigManager(IConfigManager* config) { m_config = config; }
    // The monitor whose receive thread feeds the capture (not owned; each forgets
    // the other when it goes); none: the capture is started but nothing arrives.
    void SetMonitor(MonitorObjLocal* monitor);

    // ICaptureObj.
    bool Start(const std::vector<std::wstring>& replace = {}) override;
    std::vector<std::wstring> GetExistingAutoSaveFiles() override;
    void Stop() override;
    void SetStopWaitNotice(StopWaitNotice notice) override { m_stopWaitNotice = std::move(notice); }
    bool IsStopped() override { return m_state.load(std::memory_order_acquire) == STOPPED; }
    bool HasUnsavedData() override;
    void ClearUnsavedData() override { m_unsaved.store(false); }
    bool SaveAs(const char* path, TraceFileType type, bool filteredOnly, SaveReport* report = nullptr) override;
    CaptureStatistics& GetStatistics(CaptureStatistics& out) override;
    IDissectEngine* GetDissectEngine() override { return m_frontEnd.get(); }
    IVaEngine* GetVaEngine() override { return nullptr; }

    // Receive thread: one parsed packet. False when the capture has ended itself
    // (the buffer was full, the last numbered file is handed to the writer, or a
    // save failed): the caller detaches it.
    bool OnPacket(const ConstructFrame& frame);
    // Receive thread: the one-second tick; elapsed in ns. False as OnPacket.
    bool OnTick(uint64_t elapsed);
    // The receive thread's kernel drop count read afresh as it took the capture (GUI
    // thread, receive thread paused) and as it let go of it (the same, or the receive
    // thread as the capture ended itself): the capture's kernel drops lie between.
    void OnKernelDropsAttached(uint64_t reading);
    void OnKernelDropsDetached(uint64_t reading);

    // Packets not stored although they passed the filter: larger than the buffer,
    // or arriving while both blocks waited for the disk, or lost with a failed save.
    uint64_t GetDroppedPackets() const { return m_dropped.load(std::memory_order_relaxed); }
    const CaptureConfig& GetOptions() const { return m_options; }
    // Runs on the writer thread before each file it writes (tests hold the writer
    // busy with it); none by default.
    void SetWriteHold(std::function<void()> hold);
    // Runs on the thread that ends the capture by itself (the receive thread, or the
    // writer with the last file) right after the capture reads as stopped: tests read
    // its statistics at that instant. None by default; set while no capture runs.
    void SetStopHold(std::function<void()> hold) { m_stopHold = std::move(hold); }
    CaptureBuffer& GetBuffer() { return m_buffer; }

    static constexpr int32_t kMaxBufferMegabytes = 256;
    // "<path>/<prefix><number>.pcap": one separator between path and prefix.
    static std::wstring AutoSaveName(const std::wstring& path, const std::wstring& prefix, int number);

private:
    enum : uint32_t { STOPPED = 0, RUNNING = 1 };

    // Removes the files of replace that are among the names the options give. Logged.
    void RemoveReplacedFiles(const std::vector<std::wstring>& replace);
    // Whether stem is "<prefix><n>.pcap" of the options.
    bool IsAutoSaveName(const std::string& stem) const;

    // Receive thread: a full buffer.
    bool OnFull(const ConstructFrame& frame);
    // Stores frame (it fits) and counts it as captured.
    void Keep(const ConstructFrame& frame);
    // Receive thread: no packet is taken any more (the capture may still write its
    // last file). The kernel's drop count is read first, so that the capture holds
    // its final reading before it reads as stopped.
    void EndReceiving();
    // The capture reads as stopped, for reason; the stop hold runs.
    void MarkStopped(CaptureStopReason reason);
    // Receive thread: the capture ends itself.
    void EndFromReceiveThread(CaptureStopReason reason);
    // Receive thread: a failed save has been seen.
    void OnSaveFailed();
    void ResetStatistics();
    // Brings m_kernelDrops up to date: the drops between the readings at attach and
    // detach, or up to the receive thread's count while attached.
    void CountKernelDrops();
    void UpdateFilter();
    // The capture options of the configuration (the defaults without one).
    CaptureConfig ConfiguredOptions() const;
    void StartWriter();
    void StopWriter();
    void WriterLoop();

    IConfigManager* m_config = nullptr;
    MonitorObjLocal* m_monitor = nullptr;
    std::atomic<uint32_t> m_state{STOPPED};
    CaptureConfig m_options;
    CaptureBuffer m_buffer;  // what the front end reads
    CaptureBuffer m_saving;  // the full block the writer is writing (auto-save only)
    std::unique_ptr<IDissectEngine> m_frontEnd;  // over m_buffer; declared after it, so it goes first
    std::unique_ptr<Filter> m_filter;
    std::atomic<bool> m_unsaved{false};
    int m_nextFileNumber = 1;  // receive thread while running

    // Statistics: written by the receive thread, read by the GUI.
    std::atomic<uint64_t> m_packetsSeen{0};
    std::atomic<uint64_t> m_bytesSeen{0};
    std::atomic<uint64_t> m_packetsCaptured{0};
    std::atomic<uint64_t> m_bytesCaptured{0};
    std::atomic<uint32_t> m_rate{0};
    std::atomic<uint64_t> m_dropped{0};
    uint64_t m_startTime = 0;
    std::atomic<uint64_t> m_endTime{0};  // set by the receive thread when the capture ends itself
    std::atomic<uint32_t> m_stopReason{0};  // CaptureStopReason
    uint64_t m_duration = 0;             // GUI thread
    // The receive thread's count of the kernel's drops when the capture was attached
    // (GUI thread), when it was detached (kDropsOpen until then; the first reading
    // stands), and the drops between (GUI thread).
    static constexpr uint64_t kDropsOpen = UINT64_MAX;
    uint64_t m_kernelDropsAtStart = 0;
    std::atomic<uint64_t> m_kernelDropsAtEnd{kDropsOpen};
    uint64_t m_kernelDrops = 0;
    uint64_t m_capturedAtLastTick = 0;  // receive thread

    // The writer: one job at a time, handed over by the receive thread.
    std::thread m_writer;
    std::mutex m_jobLock;  // receive thread and writer only (and the GUI at start and stop)
    std::condition_variable m_jobReady;
    std::condition_variable m_jobDone;  // the writer finished a job
    bool m_jobPending = false;   // under m_jobLock
    bool m_writerQuit = false;   // under m_jobLock
    int m_jobNumber = 0;         // under m_jobLock
    TraceFile* m_jobSource = nullptr;  // under m_jobLock
    bool m_jobEndsCapture = false;     // under m_jobLock: the visible buffer itself is saved
    std::atomic<bool> m_writerBusy{false};  // a job handed over and not finished
    std::atomic<bool> m_saveFailed{false};
    std::function<void()> m_writeHold;  // under m_jobLock
    std::function<void()> m_stopHold;   // set while no capture runs
    StopWaitNotice m_stopWaitNotice;    // GUI thread
    std::mutex m_nameLock;       // writer and GUI only
    std::wstring m_lastFileName;  // under m_nameLock
};
