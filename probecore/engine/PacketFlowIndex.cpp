/*
 * Keeps one packed mark per packet number and the latest time per block of 2048 numbers, and lists
 * a flow's packets by scanning the marks for its serial. The block times let the scan skip blocks
 * that end before the flow began. The packet thread takes the lock only to grow the vectors, while
 * readers hold it for their whole scan, so storage never moves under them.
 */
#include "probecore/engine/PacketFlowIndex.h"

#include <algorithm>

#include "probecore/stats/AppFlowBase.h"

namespace {

constexpr FlowMark Unpack(uint64_t packed) {
    return FlowMark{uint32_t(packed), uint16_t(packed >> 32)};
}

// Same layout as Pack: serial in the low 32 bits, appId in the 16 above, the top 16 zero.
constexpr uint64_t kNoMark = uint64_t(FlowMark{}.serial) | uint64_t(FlowMark{}.appId) << 32;

// The packet thread writes entries while a reader may hold the lock and read them.
uint64_t Load(const uint64_t& entry) {
    return std::atomic_ref<const uint64_t>(entry).load(std::memory_order_relaxed);
}

void Store(uint64_t& entry, uint64_t value) {
    std::atomic_ref<uint64_t>(entry).store(value, std::memory_order_relaxed);
}

}  // namespace

PacketFlowIndex::PacketFlowIndex() : m_marks(kInitialMarks, kNoMark), m_blockTimes(kBlockGrowth, 0) {
    // The smaller of both capacities, here min(4096, 512 * 2048) = 4096, so Record needs a single
    // comparison.
    m_room = std::min<uint64_t>(m_marks.size(), uint64_t(m_blockTimes.size()) << kBlockShift);
}

void PacketFlowIndex::Grow(uint32_t n) {
    std::lock_guard lock(m_lock);
    if (n >= m_marks.size()) {
        // Grows by a step, or straight to n when that is further: from 4096 marks, n = 5000 gives
        // 8192 and n = 20000 gives 20001.
        m_marks.resize(std::max<size_t>(m_marks.size() + kMarkGrowth, size_t(n) + 1), kNoMark);
    }
    const uint32_t block = n >> kBlockShift;
    if (block >= m_blockTimes.size()) {
        m_blockTimes.resize(std::max<size_t>(m_blockTimes.size() + kBlockGrowth, size_t(block) + 1), 0);
    }
    m_room = std::min<uint64_t>(m_marks.size(), uint64_t(m_blockTimes.size()) << kBlockShift);
}

void PacketFlowIndex::GrowAndPut(uint32_t n, uint64_t packed, uint64_t timestamp) {
    Grow(n);
    Put(n, packed, timestamp);
}

void PacketFlowIndex::Reserve(uint32_t count) {
    // A count of 0 never gets past this test, so count - 1 cannot wrap.
    if (count > m_room) {
        Grow(count - 1);
    }
}

void PacketFlowIndex::SetMark(uint32_t n, const FlowMark& mark) {
    if (n < m_marks.size()) {
        Store(m_marks[n], Pack(mark));
    }
}

void PacketFlowIndex::GetFlowPackets(const AppFlow* flow, std::vector<uint32_t>& out, uint32_t maxCount) {
    const auto* base = dynamic_cast<const AppFlowBase*>(flow);
    if (base == nullptr) {
        return;
    }
    GetSerialPackets(base->GetSerial(), base->GetPacketsToClient() + base->GetPacketsToServer(),
                     base->GetFirstTime(), out, maxCount);
}

void PacketFlowIndex::GetSerialPackets(uint32_t serial, uint64_t total, uint64_t first,
                                       std::vector<uint32_t>& out, uint32_t maxCount) {
    if (serial == FlowMark{}.serial) {
        return;  // the no-flow mark belongs to no flow
    }
    std::lock_guard lock(m_lock);
    // Limits the size of out, not the number added: with maxCount 100 and 40 entries already
    // there, at most 60 follow.
    uint64_t limit = total;
    if (maxCount != 0 && maxCount < limit) {
        limit = maxCount;
    }
    if (out.size() >= limit) {
        return;
    }
    const uint32_t highest =
        std::min<uint64_t>(m_highest.load(std::memory_order_acquire), m_marks.size() - 1);
    // The flow's count may run ahead of what was recorded; never reserve past the marks.
    out.reserve(std::min<uint64_t>(limit, uint64_t(highest) + 1));
    const uint64_t start = out.empty() ? FindStartLocked(first) : uint64_t(out.back()) + 1;
    // n is 64-bit, so the loop ends even if highest is the largest 32-bit value.
    for (uint64_t n = start; n <= highest; ++n) {
        // The cast keeps only the serial; the appId plays no part in the match.
        if (uint32_t(Load(m_marks[n])) == serial) {
            out.push_back(uint32_t(n));
            if (out.size() >= limit) {
                break;
            }
        }
    }
}

uint32_t PacketFlowIndex::FindStart(uint64_t first) const {
    std::lock_guard lock(m_lock);
    return FindStartLocked(first);
}

uint32_t PacketFlowIndex::FindStartLocked(uint64_t first) const {
    if (m_backwards.load(std::memory_order_relaxed)) {
        return 0;
    }
    const uint32_t last = m_highest.load(std::memory_order_acquire) >> kBlockShift;
    for (uint32_t b = 0; b <= last && b < m_blockTimes.size(); ++b) {
        const uint64_t latest = Load(m_blockTimes[b]);
        // With block times 100, 200 and 300, a first of 200 starts at block 1, number 2048. A
        // first of 250 stops at block 2 and steps back one, also to 2048.
        if (latest == first) {
            return b << kBlockShift;
        }
        if (latest > first) {
            return b == 0 ? 0 : (b - 1) << kBlockShift;
        }
    }
    // Lies above the highest recorded number, so a scan from here finds nothing.
    return (last + 1) << kBlockShift;
}

size_t PacketFlowIndex::GetMarkCount() const {
    std::lock_guard lock(m_lock);
    return m_marks.size();
}

FlowMark PacketFlowIndex::GetMark(uint32_t n) const {
    std::lock_guard lock(m_lock);
    return n < m_marks.size() ? Unpack(Load(m_marks[n])) : FlowMark{};
}
