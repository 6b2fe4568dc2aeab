#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "dissect/TraceFile.h"
#include "probecore/include/ProbeCoreExport.h"

class ConstructFrame;

// The capture's packets in memory: one fixed block of records, read as a trace
// file (so the dissection front end lists, decodes and saves it like a file).
// Record, little-endian, back to back: u64 time stamp (ns since 1970), u32
// captured length n, u32 wire length, then the n bytes.
//
// Threads: Allocate and Reset on the GUI thread with no capture feeding it;
// Append and SwapWith on the receive thread; GetPacket and Publish from any
// thread. A record is complete before it enters the index; the receive thread
// enters it only when it gets the lock at once (try_lock), so it never waits for
// a reader, and readers hold the lock only to copy one record. The block never
// moves except in Allocate and SwapWith, both under the lock.
class PROBECORE_API CaptureBuffer : public TraceFile {
public:
    static constexpr uint32_t kRecordHeader = 16;
    // One index entry is reserved per this many bytes of block, so appending never
    // allocates; a buffer of frames shorter than 32 bytes runs out of entries first.
    static constexpr uint32_t kBytesPerIndexEntry = 48;
    static constexpr uint32_t kMaxBytes = 1u << 30;

    CaptureBuffer() = default;
    ~CaptureBuffer() override;
    CaptureBuffer(const CaptureBuffer&) = delete;
    CaptureBuffer& operator=(const CaptureBuffer&) = delete;

    // A block of bytes (reallocated only when the size changes), emptied. False,
    // with no block and capacity 0, for 0, more than kMaxBytes or a failed allocation.
    bool Allocate(uint32_t bytes);
    void Release();
    // Empties the buffer (the index keeps its room).
    void Reset();

    // Receive thread. Whether a record of capturedLength bytes fits now.
    bool Fits(uint32_t capturedLength) const {
        return m_records < m_maxRecords && uint64_t(m_inUse.load(std::memory_order_relaxed)) + kRecordHeader +
                                                   capturedLength <= m_capacity;
    }
    // Whether it could fit an empty buffer at all (a larger frame is never stored).
    bool CanEverHold(uint32_t capturedLength) const {
        return capturedLength <= MAX_FRAME_BYTES && uint64_t(kRecordHeader) + capturedLength <= m_capacity &&
               m_maxRecords > 0;
    }
    // Receive thread; the caller has checked Fits.
    void Append(const ConstructFrame& frame);
    // Receive thread: exchanges blocks, records and indices with other (same
    // capacity): this buffer goes on empty in other's block, other holds the records.
    void SwapWith(CaptureBuffer& other);

    // Enters appended records into the index: wait = false gives up when a reader
    // holds the lock (a later call enters them).
    void Publish(bool wait);

    uint32_t GetCapacity() const { return m_capacity; }
    // Bytes of records written (the index may lag until Publish).
    uint32_t GetBytesInUse() const { return m_inUse.load(std::memory_order_relaxed); }

    // TraceFile.
    MediumType GetMediumType() override { return MEDIUM_ETHERNET; }
    uint32_t GetLinkSpeed() override { return 0; }
    uint32_t GetCrcLength() override { return 4; }
    TimeResolution GetTimeResolution() override { return TIME_RES_NANOSECOND; }
    ResultCode GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) override;
    const char* GetLogName() const override { return "capture buffer"; }

private:
    void PublishLocked();
    // Empties the index keeping its storage; the caller holds m_lock.
    void ClearIndexLocked();

    uint8_t* m_block = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_maxRecords = 0;
    std::atomic<uint32_t> m_inUse{0};  // written by the appending thread only
    uint32_t m_records = 0;             // appended; appending thread only
    uint32_t m_published = 0;           // bytes entered into the index; guarded by m_lock
    std::vector<uint64_t> m_spare;      // storage handed through the index swaps; under m_lock
};
