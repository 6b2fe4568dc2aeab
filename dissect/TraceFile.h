#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "basekit/DataBuffer.h"
#include "basekit/FrameData.h"
#include "basekit/ProgressCallback.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectExport.h"
#include "dissect/ResultCode.h"

// Formats a trace file can be written in.
enum TraceFileType : uint32_t {
    TRACE_FILE_LIBPCAP = 0,
    TRACE_FILE_SNIFFER = 1,
    TRACE_FILE_CLEARSIGHT = 2,
};

// Why a save wrote no file.
enum class SaveRefusal : uint32_t {
    None = 0,
    CannotCreate,     // no new file could be made beside the target (SaveReport::error)
    SameFile,         // the target is the file the packets are read from
    WriteFailed,      // a write, the sync or the rename failed (SaveReport::error)
    NothingReadable,  // no packet could be read, so the file's base time is unknown
    TimeOutOfRange,   // packet SaveReport::packet has a time the format cannot hold
    TooLarge,         // the packets need more bytes than the format's offsets reach
    EmptyPacket,      // packet SaveReport::packet holds no bytes, which the format cannot keep
};

// What one save did, for the user: why it wrote nothing, or what it left out of a
// file it wrote. Filled by the writers (all fields are set by every save).
struct SaveReport {
    SaveRefusal refusal = SaveRefusal::None;
    int error = 0;            // errno of CannotCreate and WriteFailed, else 0
    uint32_t packet = 0;      // 1-based number, among the packets to save, of the one refused
    uint32_t written = 0;     // packets in the saved file
    uint32_t unreadable = 0;  // packets that could not be read from the source, left out
    uint32_t tooLong = 0;     // packets longer than the format's length fields, left out
};

// The latest packet time a reader hands out (ns since 1970): the last of the 32-bit
// seconds that libpcap records and history samples keep, 2106-02-07 06:28:15 UTC.
// A record stamped later is damaged; times up to it leave room for every sum the
// engine makes with them.
constexpr uint64_t MAX_PACKET_TIME = (uint64_t(UINT32_MAX) + 1) * 1000000000 - 1;

// Where an index walk stopped before the end of a file's records, and why: the
// packets before the damaged record are indexed, nothing from it on.
enum class TraceFileDamageKind : uint32_t {
    None = 0,
    CutShort,   // the file ends inside a record
    BadLength,  // a record's length is impossible (beyond MAX_FRAME_BYTES)
    BadRecord,  // a record's fields are out of range (a fraction of a second >= 1 s)
    BadTime,    // a record's time lies beyond MAX_PACKET_TIME (or its sum wraps)
};
struct TraceFileDamage {
    TraceFileDamageKind kind = TraceFileDamageKind::None;
    uint64_t offset = 0;  // file offset of the damaged record
};

// Why a file was refused whole (no reader took it, or its header could not be
// used), as the reader found it: what the user is told. The two numbers are the
// kind's own.
enum class TraceFileRefusalKind : uint32_t {
    None = 0,
    Pcapng,                  // a pcapng file
    ModifiedPcap,            // a libpcap file of the modified format
    PcapVersion,             // libpcap version first.second (before 2.3)
    ClearSightVersion,       // ClearSight version first (1 to 7 are read)
    SnifferCompressed,       // a compressed Sniffer file
    HeaderCutShort,          // the file ends at byte first, inside its header of second bytes
    NoVersionRecord,         // Sniffer: the first record is of type first, not the version record
    BadNetwork,              // Sniffer: network type first is not in the format
    BadTimeUnit,             // Sniffer: time unit first is not in the format
    BadDate,                 // Sniffer: the version record's date, month first and day second, is no day
                             // of its year
    AreaStartInHeader,       // ClearSight: the record area starts at first, inside the second-byte header
    AreaStartTooFar,         // ClearSight: the record area starts at first, beyond second
    FirstRecordOutsideArea,  // ClearSight: the oldest record at first lies before the area at second
    OutOfMemory,             // the memory its reading asked for could not be had
};
struct TraceFileRefusal {
    TraceFileRefusalKind kind = TraceFileRefusalKind::None;
    uint64_t first = 0;
    uint64_t second = 0;
};

// An indexed, random-access store of captured frames: a disk trace file or the
// live capture buffer. Packet i is entry i of the index.
//
// Threads: the count and the generation may be read from any thread at any time.
// The index is guarded by m_lock; a new index is built aside and swapped in under
// it, so a reader sees the old index or the new one, never a half-built one.
class DISSECT_API TraceFile {
public:
    virtual ~TraceFile();

    virtual MediumType GetMediumType() = 0;
    // Link speed in units of 100 bit/s (1000000 = 100 Mbit/s).
    virtual uint32_t GetLinkSpeed() { return 1000000; }
    // Bytes of frame check sequence missing from each stored frame.
    virtual uint32_t GetCrcLength() { return 4; }
    virtual TimeResolution GetTimeResolution() { return TIME_RES_NANOSECOND; }
    // Fills out for packet index. With a null buffer only the record header is
    // read (timestamp, lengths, flags; out->data untouched); with a buffer the
    // bytes are read into it and out->data points at them until the next read
    // into the same buffer.
    virtual ResultCode GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) = 0;
    // GetPacket of packets first to first + count - 1, each with its own buffer:
    // packet first + i into buffers[i] and out[i], with results[i] its result. A
    // store that can read a run at once (a disk file: under one lock) does so.
    virtual void GetPackets(uint32_t first, uint32_t count, DataBuffer* buffers, FrameData* out,
                            ResultCode* results);
    // What log lines call this store (a disk file: its path).
    virtual const char* GetLogName() const { return "trace"; }

    uint32_t GetPacketCount() const { return m_count.load(std::memory_order_acquire); }
    // Moves on each time the index is replaced or emptied: packet i of one
    // generation need not be packet i of the next. Appending keeps it.
    uint64_t GetGeneration() const { return m_generation.load(std::memory_order_acquire); }
    // The count with the generation it belongs to, read together under the lock
    // (a replacement moves the generation before it stores the new count).
    uint32_t GetPacketCount(uint64_t& generation) const;
    // Where packet index's record starts (a file offset for disk files, 64-bit so
    // files of 4 GiB and more index correctly); false beyond the count.
    bool GetRecordOffset(uint32_t index, uint64_t& offset) const;

protected:
    // The caller holds m_lock for all three.
    // Swaps index in (the old entries are left in it) and moves the generation on.
    void ReplaceIndexLocked(std::vector<uint64_t>& index);
    void AppendIndexLocked(uint64_t offset);
    bool FindRecordLocked(uint32_t index, uint64_t& offset) const {
        if (index >= m_index.size()) {
            return false;
        }
        offset = m_index[index];
        return true;
    }

    // Guards the index and whatever a subclass reads packets with.
    mutable std::mutex m_lock;

private:
    std::vector<uint64_t> m_index;  // guarded by m_lock
    std::atomic<uint32_t> m_count{0};
    std::atomic<uint64_t> m_generation{0};
};
