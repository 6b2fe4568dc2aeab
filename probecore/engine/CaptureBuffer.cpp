/*
 * Keeps captured frames as variable-length records in one heap block, with a separate index of
 * byte offsets so that a packet can be found by number. Append writes at m_inUse and then advances
 * it; publishing walks from m_published up to that mark and enters each record's offset. GetPacket
 * reads only below m_published, so a record still being written is out of its reach. Allocate must
 * have succeeded before the first Append.
 */
#include "probecore/engine/CaptureBuffer.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "probecore/engine/ConstructFrame.h"

namespace {

// Going byte by byte fixes the order on any host and needs no alignment: after a 61-byte frame the
// next record starts at offset 77. A length of 300 is stored as 2C 01 00 00.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

}  // namespace

CaptureBuffer::~CaptureBuffer() {
    std::free(m_block);
}

bool CaptureBuffer::Allocate(uint32_t bytes) {
    if (bytes == 0 || bytes > kMaxBytes) {
        Release();
        return false;
    }
    if (bytes != m_capacity) {
        // The old block goes before the new one is requested, so a failure leaves the buffer
        // empty, not at its former size.
        Release();
        std::vector<uint64_t> index;
        uint8_t* block = static_cast<uint8_t*>(std::malloc(bytes));
        try {
            // For 1 MiB this reserves 1048576 / 48 = 21845 entries, the same number that
            // m_maxRecords later enforces.
            index.reserve(bytes / kBytesPerIndexEntry);
        } catch (const std::bad_alloc&) {
            std::free(block);
            block = nullptr;
        }
        if (block == nullptr) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_block = block;
        m_capacity = bytes;
        m_maxRecords = bytes / kBytesPerIndexEntry;
        ReplaceIndexLocked(index);
    }
    Reset();
    return true;
}

void CaptureBuffer::Release() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<uint64_t> none;
    ReplaceIndexLocked(none);
    // Assigning a new vector gives the memory back; clear() would keep it.
    m_spare = std::vector<uint64_t>();
    std::free(m_block);
    m_block = nullptr;
    m_capacity = 0;
    m_maxRecords = 0;
    m_inUse.store(0, std::memory_order_relaxed);
    m_records = 0;
    m_published = 0;
}

void CaptureBuffer::Reset() {
    std::lock_guard<std::mutex> lock(m_lock);
    ClearIndexLocked();
    m_inUse.store(0, std::memory_order_relaxed);
    m_records = 0;
    m_published = 0;
}

// One swap would leave the index with m_spare's storage, which may have no room reserved; the
// second brings the reserved storage back.
void CaptureBuffer::ClearIndexLocked() {
    m_spare.clear();
    ReplaceIndexLocked(m_spare);  // m_spare now holds the old entries
    m_spare.clear();              // keeps its storage
    ReplaceIndexLocked(m_spare);  // the index is the old storage, empty
}

void CaptureBuffer::Append(const ConstructFrame& frame) {
    const uint32_t at = m_inUse.load(std::memory_order_relaxed);
    uint8_t* record = m_block + at;
    const uint64_t time = frame.timestamp;
    for (int i = 0; i < 8; ++i) {
        record[i] = static_cast<uint8_t>(time >> (8 * i));
    }
    PutU32(record + 8, frame.capturedLength);
    PutU32(record + 12, frame.wireLength != 0 ? frame.wireLength : frame.capturedLength);
    // An empty frame may have no data pointer, and memcpy must not be given a null one.
    if (frame.capturedLength != 0) {
        std::memcpy(record + kRecordHeader, frame.data, frame.capturedLength);
    }
    ++m_records;
    // Release: a reader that sees the new size sees the record's bytes.
    m_inUse.store(at + kRecordHeader + frame.capturedLength, std::memory_order_release);
    Publish(false);
}

void CaptureBuffer::Publish(bool wait) {
    if (wait) {
        std::lock_guard<std::mutex> lock(m_lock);
        PublishLocked();
    } else if (m_lock.try_lock()) {
        PublishLocked();
        m_lock.unlock();
    }
}

// m_inUse moves only by whole records, so the walk lands exactly on end: a 60-byte frame at 0
// takes it to 76. With no block both marks are 0 and nothing is read.
void CaptureBuffer::PublishLocked() {
    const uint32_t end = m_inUse.load(std::memory_order_acquire);
    while (m_published < end) {
        const uint32_t length = GetU32(m_block + m_published + 8);
        AppendIndexLocked(m_published);  // within the reserved room: no allocation
        m_published += kRecordHeader + length;
    }
}

void CaptureBuffer::SwapWith(CaptureBuffer& other) {
    std::scoped_lock lock(m_lock, other.m_lock);
    // Both indices must be complete first, since the entries and m_published move together.
    PublishLocked();
    other.PublishLocked();
    // Three swaps through m_spare exchange the two indices without allocating;
    // other's old entries are dropped on the way.
    m_spare.clear();
    ReplaceIndexLocked(m_spare);        // this: empty; spare: this's records
    other.ReplaceIndexLocked(m_spare);  // other: this's records; spare: other's old
    m_spare.clear();
    ReplaceIndexLocked(m_spare);  // this: other's old storage, empty
    // Same capacity and index room on both sides: only the blocks change hands.
    assert(m_capacity == other.m_capacity && m_maxRecords == other.m_maxRecords);
    // Index entries are offsets, not pointers, so they stay valid in the block's new owner.
    std::swap(m_block, other.m_block);
    other.m_records = m_records;
    other.m_published = m_published;
    other.m_inUse.store(m_inUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_records = 0;
    m_published = 0;
    m_inUse.store(0, std::memory_order_relaxed);
}

ResultCode CaptureBuffer::GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    uint64_t offset = 0;
    // The offset is compared before the subtraction, which would otherwise wrap around in unsigned
    // arithmetic.
    if (!FindRecordLocked(index, offset) || offset > m_published || kRecordHeader > m_published - offset) {
        return RESULT_FAILED;
    }
    const uint8_t* record = m_block + offset;
    const uint32_t captured = GetU32(record + 8);
    if (captured > m_published - offset - kRecordHeader) {
        return RESULT_FAILED;
    }
    // Without a buffer only the header fields are filled in and out->data is left alone;
    // OnSaveFailed sums lengths this way. With one, the copy made under the lock outlives a later
    // swap or Release.
    if (buffer != nullptr) {
        if (buffer->Allocate(captured, 0) == nullptr) {
            return RESULT_FAILED;
        }
        std::memcpy(buffer->data, record + kRecordHeader, captured);
        out->data = static_cast<const uint8_t*>(buffer->data);
    }
    uint64_t time = 0;
    for (int i = 7; i >= 0; --i) {
        time = time << 8 | record[i];
    }
    out->timestamp = time;
    out->capturedLength = captured;
    out->wireLength = GetU32(record + 12);
    out->phyErrors = 0;
    out->status = 0;
    return RESULT_OK;
}
