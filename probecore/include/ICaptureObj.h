#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dissect/TraceFile.h"
#include "probecore/include/ProbeCoreExport.h"

class IDissectEngine;
class IVaEngine;

// Why the last capture stopped: not yet (running, or none), by the user's Stop,
// or by itself: its buffer full (no auto-save), auto-save at its file count, or a
// failed auto-save file.
enum class CaptureStopReason : uint32_t { None, User, BufferFull, FileCount, SaveFailed };

// Counters of the running or last capture. Bytes are frame-length sums; times
// in ns since 1970-01-01 00:00 UTC.
struct CaptureStatistics {
    uint64_t packetsSeen = 0;
    uint64_t bytesSeen = 0;
    uint64_t packetsCaptured = 0;
    uint64_t bytesCaptured = 0;
    uint64_t startTime = 0;
    uint64_t duration = 0;
    // Captured packets a second over the last tick; in a capture's first second,
    // its average so far; 0 once stopped.
    uint32_t rate = 0;
    uint32_t bufferInUse = 0;  // bytes
    double bufferUsage = 0.0;  // 0 to 1
    std::wstring lastFileName;  // the last auto-saved file whole on disk; empty: none
    // Packets that passed the filter but could not be kept (the buffer was full, or
    // still being written); not in packetsCaptured.
    uint64_t packetsDropped = 0;
    // Frames the kernel dropped on the adapter while the capture ran (before they
    // reached the filter): the capture lacks them too.
    uint64_t kernelDrops = 0;
    CaptureStopReason stopReason = CaptureStopReason::None;
};

// The in-memory capture of live packets. GUI thread; the receive thread feeds it.
class PROBECORE_API ICaptureObj {
public:
    virtual ~ICaptureObj() = default;

    // Starts with the configured capture options; false when the buffer cannot be made.
    // Auto-save numbers its files from 1 at every start and never replaces a file: one
    // already under the name it saves to fails that save, logged with its name, and
    // the capture ends as at any failed save, the file kept as it is. replace lists
    // the files the user agreed to replace (GetExistingAutoSaveFiles, asked before):
    // the start removes those of them that are among the names it writes, and only
    // those. Every other file stays: one that appears under such a name later, and
    // an earlier capture's files numbered above the configured count, beside the new
    // ones. Temporary files of this capture's prefix in the auto-save folder that no
    // writer holds are removed first.
    virtual bool Start(const std::vector<std::wstring>& replace = {}) = 0;
    // The files in the auto-save folder a Start with the configured options could
    // write, in their order (full paths); none without auto-save.
    virtual std::vector<std::wstring> GetExistingAutoSaveFiles() = 0;
    // Returns once the file auto-save is writing, if any, is whole on disk.
    virtual void Stop() = 0;
    // Called by a Stop that has waited kStopNoticeDelay for that file, on its thread;
    // what it returns (the caller's wait panel) is released once the file is whole.
    using StopWaitNotice = std::function<std::shared_ptr<void>()>;
    static constexpr int kStopNoticeDelay = 250;  // ms
    virtual void SetStopWaitNotice(StopWaitNotice notice) = 0;
    // A capture that ends itself with auto-save's last file is stopped once that
    // file is whole on disk (until then it reads as running). A capture that reads
    // as stopped already holds its final statistics, its kernel drops included.
    virtual bool IsStopped() = 0;
    virtual bool HasUnsavedData() = 0;
    virtual void ClearUnsavedData() = 0;
    // report (may be null): see IDissectEngine::SaveAs.
    virtual bool SaveAs(const char* path, TraceFileType type, bool filteredOnly, SaveReport* report = nullptr) = 0;
    virtual CaptureStatistics& GetStatistics(CaptureStatistics& out) = 0;
    // The capture buffer's packet source; null before the first start.
    virtual IDissectEngine* GetDissectEngine() = 0;
    // Always null: a capture has no engine of its own.
    virtual IVaEngine* GetVaEngine() = 0;
};
