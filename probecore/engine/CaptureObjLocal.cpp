#include "probecore/engine/CaptureObjLocal.h"

#include <sys/stat.h>
#include <wx/string.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "basekit/CounterGrowth.h"
#include "basekit/TempFiles.h"
#include "basekit/VaeLogger.h"
#include "dissect/LibPcapTraceFile.h"
#include "dissect/TraceFileFactory.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/DissectEngineLocal.h"
#include "probecore/engine/Filter.h"
#include "probecore/engine/MonitorObjLocal.h"
#include "probecore/engine/PacketClock.h"
#include "probecore/engine/ThreadRealtimeRx.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IFilterConfig.h"

CaptureObjLocal::CaptureObjLocal() = default;

CaptureObjLocal::~CaptureObjLocal() {
    Stop();
    StopWriter();
    SetMonitor(nullptr);
}

void CaptureObjLocal::SetMonitor(MonitorObjLocal* monitor) {
    if (m_monitor != nullptr) {
        m_monitor->DetachCapture(this);
        m_monitor->LinkCapture(nullptr);
    }
    m_monitor = monitor;
    if (monitor != nullptr) {
        monitor->LinkCapture(this);
    }
}

bool CaptureObjLocal::Start(const std::vector<std::wstring>& replace) {
    // A capture still attached (Start twice) is detached first: the buffer is reset below.
    Stop();
    // The previous capture's last file may still be being written from the buffer.
    StopWriter();
    m_options = ConfiguredOptions();
    const int32_t megabytes = m_options.bufferSize;
    const bool sized = megabytes >= 1 && megabytes <= kMaxBufferMegabytes;
    const uint32_t bytes = sized ? uint32_t(megabytes) * 1048576u : 0;
    // Auto-save writes one block while the next fills: two blocks of the size.
    if (!sized || !m_buffer.Allocate(bytes) ||
        (m_options.autoSaveEnable && !m_saving.Allocate(bytes))) {
        VaeLogger::AddLineV("Create capture buffer failed! (buffer size = %d M)", megabytes);
        m_buffer.Release();
        m_saving.Release();
        return false;
    }
    if (!m_options.autoSaveEnable) {
        m_saving.Release();
    }
    m_state.store(RUNNING, std::memory_order_release);
    if (m_frontEnd == nullptr) {
        m_frontEnd = std::make_unique<DissectEngineLocal>(&m_buffer);
    }
    ResetStatistics();
    UpdateFilter();
    m_startTime = PacketClock::WallNow();
    if (m_options.autoSaveEnable) {
        RemoveStaleTemps(wxString(m_options.autoSavePath).utf8_string(),
                         [this](const std::string& stem) { return IsAutoSaveName(stem); });
        RemoveReplacedFiles(replace);
        StartWriter();
    }
    m_unsaved.store(true);
    if (m_monitor != nullptr) {
        m_monitor->AttachCapture(this, m_options.disableMonitor);
    }
    return true;
}

void CaptureObjLocal::Stop() {
    if (m_monitor != nullptr) {
        m_monitor->DetachCapture(this);
    }
    CountKernelDrops();
    // Detached, nothing hands the writer a job: the one it has is finished first, so
    // that the files the capture names are whole once it says it stopped.
    // A wait longer than a moment is told (the notice's answer lives until it ends).
    std::shared_ptr<void> notice;
    {
        const auto idle = [this] { return !m_writerBusy.load(std::memory_order_acquire); };
        std::unique_lock<std::mutex> lock(m_jobLock);
        if (!m_jobDone.wait_for(lock, std::chrono::milliseconds(kStopNoticeDelay), idle) && m_stopWaitNotice) {
            lock.unlock();  // the notice may take its time; the writer goes on meanwhile
            notice = m_stopWaitNotice();
            lock.lock();
        }
        m_jobDone.wait(lock, idle);
    }
    notice.reset();
    if (m_saveFailed.load(std::memory_order_acquire) && !IsStopped()) {
        OnSaveFailed();  // the receive thread is detached: it can no longer see it
    }
    if (m_state.exchange(STOPPED) == RUNNING) {
        m_duration = PacketClock::WallNow() - m_startTime;
        m_stopReason.store(uint32_t(CaptureStopReason::User), std::memory_order_release);
    }
    m_rate.store(0, std::memory_order_relaxed);
    // Records the receive thread could not enter while a reader held the lock.
    m_buffer.Publish(true);
}

bool CaptureObjLocal::HasUnsavedData() {
    return m_unsaved.load() && m_buffer.GetBytesInUse() > 0;
}

bool CaptureObjLocal::SaveAs(const char* path, TraceFileType type, bool filteredOnly, SaveReport* report) {
    if (m_frontEnd == nullptr) {
        return false;
    }
    const bool filtered = filteredOnly && m_frontEnd->IsFiltered();
    const std::vector<unsigned>* list = filtered ? &m_frontEnd->GetFilteredList() : nullptr;
    if (!m_frontEnd->SaveAs(path, type, list, report)) {
        return false;
    }
    // Saving only the shown packets leaves the capture unsaved.
    m_unsaved.store(filtered);
    return true;
}

CaptureStatistics& CaptureObjLocal::GetStatistics(CaptureStatistics& out) {
    if (const uint64_t end = m_endTime.load(std::memory_order_acquire);
        end > m_startTime && m_startTime != 0) {
        m_duration = end - m_startTime;  // it ended itself (and may still write its last file)
    } else if (!IsStopped()) {
        m_duration = PacketClock::WallNow() - m_startTime;
    }
    out.packetsSeen = m_packetsSeen.load(std::memory_order_relaxed);
    out.bytesSeen = m_bytesSeen.load(std::memory_order_relaxed);
    out.packetsCaptured = m_packetsCaptured.load(std::memory_order_relaxed);
    out.bytesCaptured = m_bytesCaptured.load(std::memory_order_relaxed);
    out.startTime = m_startTime;
    out.duration = m_duration;
    out.rate = m_rate.load(std::memory_order_relaxed);
    if (!IsStopped() && m_duration > 0 && m_duration < PacketClock::kSecond) {
        // No whole second to measure a rate over yet: the capture's average.
        out.rate = static_cast<uint32_t>(out.packetsCaptured * PacketClock::kSecond / m_duration);
    }
    out.stopReason = static_cast<CaptureStopReason>(m_stopReason.load(std::memory_order_acquire));
    out.bufferInUse = m_buffer.GetBytesInUse();
    const double capacity = double(m_options.bufferSize) * 1048576;
    out.bufferUsage = capacity > 0 ? out.bufferInUse / capacity : 0.0;
    out.packetsDropped = m_dropped.load(std::memory_order_relaxed);
    CountKernelDrops();
    out.kernelDrops = m_kernelDrops;
    std::lock_guard<std::mutex> lock(m_nameLock);
    out.lastFileName = m_lastFileName;
    return out;
}

bool CaptureObjLocal::OnPacket(const ConstructFrame& frame) {
    if (m_saveFailed.load(std::memory_order_acquire)) {
        OnSaveFailed();
        return false;
    }
    m_packetsSeen.fetch_add(1, std::memory_order_relaxed);
    m_bytesSeen.fetch_add(frame.frameLength, std::memory_order_relaxed);
    if (m_filter != nullptr && !m_filter->Match(frame)) {
        return true;
    }
    // Captured counts what the buffer keeps (or saved); a frame it cannot keep is dropped.
    if (!m_buffer.CanEverHold(frame.capturedLength)) {
        if (m_dropped.fetch_add(1, std::memory_order_relaxed) == 0) {
            VaeLogger::AddLineV("Capture: a frame of %u bytes does not fit the %u-byte buffer; not stored",
                                frame.capturedLength, m_buffer.GetCapacity());
        }
        return true;
    }
    if (m_buffer.Fits(frame.capturedLength)) {
        Keep(frame);
        return true;
    }
    return OnFull(frame);
}

void CaptureObjLocal::Keep(const ConstructFrame& frame) {
    m_buffer.Append(frame);
    m_packetsCaptured.fetch_add(1, std::memory_order_relaxed);
    m_bytesCaptured.fetch_add(frame.frameLength, std::memory_order_relaxed);
}

bool CaptureObjLocal::OnFull(const ConstructFrame& frame) {
    if (!m_options.autoSaveEnable || m_nextFileNumber > m_options.autoSaveCount) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);  // the frame that found it full
        EndFromReceiveThread(m_options.autoSaveEnable ? CaptureStopReason::FileCount : CaptureStopReason::BufferFull);
        return false;
    }
    const bool busy = m_writerBusy.load(std::memory_order_acquire);
    if (!busy && m_saveFailed.load(std::memory_order_acquire)) {
        OnSaveFailed();
        return false;
    }
    if (busy) {
        // Both blocks are full and the disk has not caught up: this packet cannot be
        // kept without stopping the receive thread, which also feeds the monitor.
        if (m_dropped.fetch_add(1, std::memory_order_relaxed) == 0) {
            VaeLogger::AddLine("Capture: the buffer filled again before its last file was written; "
                               "packets are dropped until it is");
        }
        return true;
    }
    const int number = m_nextFileNumber++;
    const bool last = m_nextFileNumber > m_options.autoSaveCount;
    if (last) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);  // not stored: the last file is full
        // Before the writer can say stopped, once the file is whole (WriterLoop).
        EndReceiving();
    }
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        if (last) {
            // The last file is the buffer itself, which stays as it is for browsing.
            m_buffer.Publish(true);
            m_jobSource = &m_buffer;
        } else {
            m_buffer.SwapWith(m_saving);
            m_jobSource = &m_saving;
        }
        m_jobNumber = number;
        m_jobEndsCapture = last;
        m_jobPending = true;
        m_writerBusy.store(true, std::memory_order_release);
    }
    m_jobReady.notify_one();
    if (last) {
        return false;
    }
    Keep(frame);
    return true;
}

void CaptureObjLocal::EndReceiving() {
    uint64_t drops = 0;
    if (ThreadRealtimeRx* thread = m_monitor != nullptr ? m_monitor->GetThread() : nullptr;
        thread != nullptr && thread->SampleKernelDropsOnLoop(drops)) {
        OnKernelDropsDetached(drops);
    }
    m_buffer.Publish(false);
    m_rate.store(0, std::memory_order_relaxed);
    m_endTime.store(PacketClock::WallNow(), std::memory_order_release);
}

void CaptureObjLocal::EndFromReceiveThread(CaptureStopReason reason) {
    EndReceiving();
    MarkStopped(reason);
}

void CaptureObjLocal::MarkStopped(CaptureStopReason reason) {
    m_stopReason.store(uint32_t(reason), std::memory_order_release);
    m_state.store(STOPPED, std::memory_order_release);
    if (m_stopHold) {
        m_stopHold();
    }
}

void CaptureObjLocal::OnSaveFailed() {
    // The failed file held a full buffer: it becomes the buffer again, so that the
    // user can still save it; what arrived meanwhile cannot be kept with it. (A
    // failed last file is the buffer itself, and the capture has ended already.)
    bool swapBack = false;
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        swapBack = m_jobSource == &m_saving;
        m_jobSource = nullptr;
    }
    if (swapBack) {
        m_buffer.Publish(true);
        const uint32_t lost = m_buffer.GetPacketCount();
        // They were counted as captured when stored: now they are dropped.
        uint64_t lostBytes = 0;
        for (uint32_t i = 0; i < lost; ++i) {
            FrameData record;
            if (m_buffer.GetPacket(i, nullptr, &record) == RESULT_OK) {
                lostBytes += (record.wireLength != 0 ? record.wireLength : record.capturedLength) +
                             m_buffer.GetCrcLength();
            }
        }
        m_saving.SwapWith(m_buffer);  // the buffer takes the failed block; the newer records go
        m_dropped.fetch_add(lost, std::memory_order_relaxed);
        m_packetsCaptured.fetch_sub(lost, std::memory_order_relaxed);
        m_bytesCaptured.fetch_sub(lostBytes, std::memory_order_relaxed);
        if (lost > 0) {
            VaeLogger::AddLineV("Capture stopped after a failed auto-save; the %u packets received since "
                                "were not kept", lost);
        }
    }
    EndFromReceiveThread(CaptureStopReason::SaveFailed);
}

bool CaptureObjLocal::OnTick(uint64_t elapsed) {
    if (m_saveFailed.load(std::memory_order_acquire)) {
        OnSaveFailed();
        return false;
    }
    const uint64_t captured = m_packetsCaptured.load(std::memory_order_relaxed);
    const uint64_t seconds = elapsed / PacketClock::kSecond;
    if (seconds > 0) {
        m_rate.store(static_cast<uint32_t>(CounterGrowth(captured, m_capturedAtLastTick) / seconds),
                     std::memory_order_relaxed);
    }
    m_capturedAtLastTick = captured;
    m_buffer.Publish(false);
    return true;
}

void CaptureObjLocal::OnKernelDropsAttached(uint64_t reading) {
    m_kernelDropsAtStart = reading;
}

void CaptureObjLocal::OnKernelDropsDetached(uint64_t reading) {
    uint64_t open = kDropsOpen;
    m_kernelDropsAtEnd.compare_exchange_strong(open, reading, std::memory_order_acq_rel);
}

void CaptureObjLocal::CountKernelDrops() {
    if (const uint64_t end = m_kernelDropsAtEnd.load(std::memory_order_acquire); end != kDropsOpen) {
        m_kernelDrops = CounterGrowth(end, m_kernelDropsAtStart);
        return;
    }
    ThreadRealtimeRx* thread = m_monitor != nullptr ? m_monitor->GetThread() : nullptr;
    if (IsStopped() || thread == nullptr) {
        return;
    }
    // A held thread ticks no more: its count is read now.
    const uint64_t now = thread->SampleKernelDrops();
    // A receive thread made anew (another adapter) counts from 0 again.
    if (now < m_kernelDropsAtStart) {
        m_kernelDropsAtStart = 0;
    }
    m_kernelDrops = std::max(m_kernelDrops, now - m_kernelDropsAtStart);
}

void CaptureObjLocal::ResetStatistics() {
    m_kernelDropsAtStart = 0;
    m_kernelDropsAtEnd.store(kDropsOpen);
    m_kernelDrops = 0;
    m_packetsSeen.store(0);
    m_bytesSeen.store(0);
    m_packetsCaptured.store(0);
    m_bytesCaptured.store(0);
    m_rate.store(0);
    m_dropped.store(0);
    m_startTime = 0;
    m_duration = 0;
    m_endTime.store(0);
    m_stopReason.store(uint32_t(CaptureStopReason::None));
    m_capturedAtLastTick = 0;
    m_nextFileNumber = 1;
    m_saveFailed.store(false);
    std::lock_guard<std::mutex> lock(m_nameLock);
    m_lastFileName.clear();
}

void CaptureObjLocal::UpdateFilter() {
    m_filter.reset();
    IFilterConfig* filters = m_config != nullptr ? m_config->GetFilterConfig() : nullptr;
    if (filters == nullptr || m_options.filterName.empty()) {
        return;
    }
    if (const FilterData* data = filters->GetFilter(m_options.filterName)) {
        m_filter = data->CreateFilter();
    }
}

CaptureConfig CaptureObjLocal::ConfiguredOptions() const {
    const IGeneralConfig* general = m_config != nullptr ? m_config->GetGeneralConfig() : nullptr;
    return general != nullptr ? general->GetCaptureConfig() : CaptureConfig();
}

std::vector<std::wstring> CaptureObjLocal::GetExistingAutoSaveFiles() {
    const CaptureConfig options = ConfiguredOptions();
    std::vector<std::wstring> existing;
    for (int number = 1; options.autoSaveEnable && number <= options.autoSaveCount; ++number) {
        const std::wstring name = AutoSaveName(options.autoSavePath, options.autoSavePrefix, number);
        struct stat info {};
        if (lstat(wxString(name).utf8_string().c_str(), &info) == 0) {
            existing.push_back(name);
        }
    }
    return existing;
}

bool CaptureObjLocal::IsAutoSaveName(const std::string& stem) const {
    const std::string prefix = wxString(m_options.autoSavePrefix).utf8_string();
    if (!stem.starts_with(prefix) || !stem.ends_with(".pcap")) {
        return false;
    }
    const std::string number = stem.substr(prefix.size(), stem.size() - prefix.size() - 5);
    return !number.empty() && number.size() <= 10 && number.find_first_not_of("0123456789") == std::string::npos;
}

void CaptureObjLocal::RemoveReplacedFiles(const std::vector<std::wstring>& replace) {
    for (int number = 1; m_options.autoSaveEnable && number <= m_options.autoSaveCount; ++number) {
        const std::wstring file = AutoSaveName(m_options.autoSavePath, m_options.autoSavePrefix, number);
        if (std::find(replace.begin(), replace.end(), file) == replace.end()) {
            continue;
        }
        const std::string path = wxString(file).utf8_string();
        if (unlink(path.c_str()) == 0) {
            VaeLogger::AddLineV("Removed %s: the capture replaces it", path.c_str());
        } else {
            VaeLogger::AddLineV("Cannot remove %s: %s", path.c_str(), std::strerror(errno));
        }
    }
}

std::wstring CaptureObjLocal::AutoSaveName(const std::wstring& path, const std::wstring& prefix, int number) {
    std::wstring name = path;
    if (!name.empty() && name.back() != L'/') {
        name += L'/';
    }
    return name + prefix + std::to_wstring(number) + L".pcap";
}

void CaptureObjLocal::StartWriter() {
    std::lock_guard<std::mutex> lock(m_jobLock);
    m_writerQuit = false;
    m_jobPending = false;
    m_jobSource = nullptr;
    m_writerBusy.store(false);
    m_writer = std::thread(&CaptureObjLocal::WriterLoop, this);
}

void CaptureObjLocal::StopWriter() {
    if (!m_writer.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        m_writerQuit = true;
    }
    m_jobReady.notify_one();
    m_writer.join();  // a file being written is finished first
}

void CaptureObjLocal::SetWriteHold(std::function<void()> hold) {
    std::lock_guard<std::mutex> lock(m_jobLock);
    m_writeHold = std::move(hold);
}

void CaptureObjLocal::WriterLoop() {
    std::unique_lock<std::mutex> lock(m_jobLock);
    for (;;) {
        m_jobReady.wait(lock, [this] { return m_jobPending || m_writerQuit; });
        if (!m_jobPending) {
            return;
        }
        m_jobPending = false;
        TraceFile* source = m_jobSource;
        const int number = m_jobNumber;
        const bool endsCapture = m_jobEndsCapture;
        const std::function<void()> hold = m_writeHold;
        lock.unlock();
        if (hold) {
            hold();
        }

        const std::wstring name = AutoSaveName(m_options.autoSavePath, m_options.autoSavePrefix, number);
        const std::string path = wxString(name).utf8_string();
        // Never over a file: one that appeared under the name fails the save, kept as it is.
        const bool saved = LibPcapTraceFile::SaveAsNew(path.c_str(), source, nullptr, nullptr);
        if (saved) {
            // Only a file whole on disk is named: a failed one leaves the last that was.
            std::lock_guard<std::mutex> names(m_nameLock);
            m_lastFileName = name;
        } else {
            VaeLogger::AddLineV("Auto save failed, file name: %s", path.c_str());
        }
        if (saved && endsCapture) {
            m_unsaved.store(false);
        }

        lock.lock();
        if (!saved) {
            m_saveFailed.store(true, std::memory_order_release);
        }
        if (endsCapture) {
            // The receive thread let go of the capture when it handed this file over.
            MarkStopped(saved ? CaptureStopReason::FileCount : CaptureStopReason::SaveFailed);
        }
        m_writerBusy.store(false, std::memory_order_release);
        m_jobDone.notify_all();
    }
}
