#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

class AppFlow;

// Which flow and application took one packet; all ones in both: no flow.
struct FlowMark {
    uint32_t serial = 0xFFFFFFFF;
    uint16_t appId = 0xFFFF;

    bool operator==(const FlowMark&) const = default;
};

// For every packet number of a trace file, the flow that took it, so that the
// packets of one flow can be listed. Owned by the engine core of a trace file (the
// live engine has none).
//
// Threads: Record and SetMark on the engine's packet thread (post analysis),
// everything else on the GUI thread, possibly at the same time. Growth happens only
// under m_lock, which the readers hold throughout; entries are written and read as
// relaxed atomics, so a reader may miss the newest packets but never sees a torn one.
class PROBECORE_API PacketFlowIndex {
public:
    static constexpr uint32_t kInitialMarks = 4096;
    static constexpr uint32_t kMarkGrowth = 4096;
    static constexpr uint32_t kBlockShift = 11;  // 2048 packet numbers a block
    static constexpr uint32_t kBlockGrowth = 512;

    PacketFlowIndex();
    PacketFlowIndex(const PacketFlowIndex&) = delete;
    PacketFlowIndex& operator=(const PacketFlowIndex&) = delete;

    // Packet thread: packet number n was taken by mark; timestamp in ns. Allocates
    // only when n lies beyond what is kept (steps of kMarkGrowth marks, kBlockGrowth
    // blocks). Inline: it runs for every packet of a post analysis.
    void Record(uint32_t n, const FlowMark& mark, uint64_t timestamp) {
        // Only this thread resizes, so reading the room without the lock is safe here.
        if (n >= m_room) [[unlikely]] {
            // Out of line and last, so that the caller keeps nothing across the growth.
            GrowAndPut(n, Pack(mark), timestamp);
            return;
        }
        Put(n, Pack(mark), timestamp);
    }
    // Packet thread: room for packet numbers below count, before they are recorded
    // (a post analysis knows its packet count), so that Record does not grow.
    void Reserve(uint32_t count);
    // Packet thread: moves a recorded packet to another flow (a pending flow handed
    // to its final application); a number beyond the marks is ignored.
    void SetMark(uint32_t n, const FlowMark& mark);

    // Appends to out the packet numbers of flow, until out holds the flow's packet
    // count, or maxCount (0: no limit) when that is smaller. A non-empty out goes on
    // after its last entry, so a second call with the same vector continues the
    // first. A flow that is not one of the application layer's: out unchanged.
    void GetFlowPackets(const AppFlow* flow, std::vector<uint32_t>& out, uint32_t maxCount);
    // The same for the flow of serial with total packets whose first packet has
    // time first (ns).
    void GetSerialPackets(uint32_t serial, uint64_t total, uint64_t first, std::vector<uint32_t>& out,
                          uint32_t maxCount);

    // The first packet number worth reading for a flow whose first packet has time
    // first: the start of the block whose latest time is first, or of the block
    // before the first block whose latest time is later; past the last block when
    // none is. 0 once any time went backwards (the block times then order nothing).
    uint32_t FindStart(uint64_t first) const;

    size_t GetMarkCount() const;
    FlowMark GetMark(uint32_t n) const;

private:
    static constexpr uint64_t Pack(const FlowMark& mark) {
        return uint64_t(mark.serial) | uint64_t(mark.appId) << 32;
    }

    // Makes room for packet number n (the marks and its block), under m_lock.
    [[gnu::noinline]] void Grow(uint32_t n);
    // Record for a packet number within the room.
    void Put(uint32_t n, uint64_t packed, uint64_t timestamp) {
        std::atomic_ref<uint64_t>(m_marks[n]).store(packed, std::memory_order_relaxed);
        m_highest.store(n, std::memory_order_release);
        if (timestamp < m_lastTime) [[unlikely]] {
            m_backwards.store(true, std::memory_order_relaxed);
        }
        m_lastTime = timestamp;
        uint64_t& latest = m_blockTimes[n >> kBlockShift];
        // Only this thread writes the block times: its own reads need no atomic.
        if (timestamp > latest) {
            std::atomic_ref<uint64_t>(latest).store(timestamp, std::memory_order_relaxed);
        }
    }
    [[gnu::noinline]] void GrowAndPut(uint32_t n, uint64_t packed, uint64_t timestamp);
    uint32_t FindStartLocked(uint64_t first) const;

    // Entries are (serial | appId << 32), written only by the packet thread.
    std::vector<uint64_t> m_marks;       // by packet number
    std::vector<uint64_t> m_blockTimes;  // latest time (ns) per block, 0 until one is recorded
    std::atomic<uint32_t> m_highest{0};  // packet number recorded last
    // Packet numbers below it have a mark and a block time; packet thread only.
    uint64_t m_room = 0;
    uint64_t m_lastTime = 0;  // packet thread only
    std::atomic<bool> m_backwards{false};
    mutable std::mutex m_lock;
};
