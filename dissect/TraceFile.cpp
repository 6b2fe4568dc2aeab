#include "dissect/TraceFile.h"

TraceFile::~TraceFile() = default;

bool TraceFile::GetRecordOffset(uint32_t index, uint64_t& offset) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return FindRecordLocked(index, offset);
}

void TraceFile::GetPackets(uint32_t first, uint32_t count, DataBuffer* buffers, FrameData* out,
                           ResultCode* results) {
    for (uint32_t i = 0; i < count; ++i) {
        results[i] = GetPacket(first + i, &buffers[i], &out[i]);
    }
}

void TraceFile::ReplaceIndexLocked(std::vector<uint64_t>& index) {
    m_index.swap(index);
    // The generation moves first: a reader that sees the new count also sees a
    // generation that no longer matches rows cached from the old index.
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    m_count.store(static_cast<uint32_t>(m_index.size()), std::memory_order_release);
}

uint32_t TraceFile::GetPacketCount(uint64_t& generation) const {
    std::lock_guard<std::mutex> lock(m_lock);
    generation = m_generation.load(std::memory_order_acquire);
    return m_count.load(std::memory_order_acquire);
}

void TraceFile::AppendIndexLocked(uint64_t offset) {
    m_index.push_back(offset);
    m_count.store(static_cast<uint32_t>(m_index.size()), std::memory_order_release);
}
