#pragma once

#include <sparsehash/dense_hash_map>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/ProcessHashKey.h"
#include "basekit/TableAllocator.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/ListRecords.h"
#include "probecore/stats/PacketProcessor.h"

// One entry per 802.1Q VLAN id seen, up to a limit; a VLAN beyond the limit is
// never counted (entries are not recycled). The physical layer hands it tagged
// frames only. Process and Clear on the engine's packet thread; the reading
// methods on any thread without a lock (room for the limit is reserved, so
// entries never move, and an entry is complete before the count includes it).
class PROBECORE_API VlanList : public PacketProcessor {
public:
    explicit VlanList(uint32_t limit);
    ~VlanList() override;

    // False when the frame's VLAN is new and the list is full.
    bool Process(ConstructFrame& frame) override;
    // GUI thread, with the packet thread parked.
    void Clear() override;

    uint32_t GetCount() const { return m_count.load(std::memory_order_acquire); }
    // Null at or past the count.
    const VLAN_ENTRY* GetItem(uint32_t i) const { return i < GetCount() ? m_entries.data()[i].get() : nullptr; }
    uint64_t GetLastUpdateTime() const { return m_lastUpdate.Get(); }
    // How many times Clear freed the entries. GUI thread, as Clear.
    uint32_t GetResetGeneration() const { return m_generation; }
    uint32_t GetLimit() const { return m_limit; }

private:
    // keyed: ids from the wire
    google::dense_hash_map<uint16_t, VLAN_ENTRY*, ProcessKeyedHasher, std::equal_to<uint16_t>,
                           TableAllocator<std::pair<const uint16_t, VLAN_ENTRY*>>>
        m_index;
    std::vector<std::unique_ptr<VLAN_ENTRY>> m_entries;
    std::atomic<uint32_t> m_count{0};
    uint32_t m_generation = 0;  // written and read on the GUI thread only
    uint32_t m_limit;
    Relaxed<uint64_t> m_lastUpdate;
};
