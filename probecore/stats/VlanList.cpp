/*
 * Counts frames per VLAN id: the index finds a known id's entry, which keeps counting even when
 * the list is full, and a new id gets an entry while there is room. The vector owns the entries
 * and the index only points at them, so both are emptied together. The count is raised last on
 * adding and zeroed first on clearing.
 */
#include "probecore/stats/VlanList.h"

#include "probecore/engine/ConstructFrame.h"

namespace {

// Outside the 12 bits of a VLAN id.
constexpr uint16_t kEmptyKey = 0x2FFF;
constexpr uint16_t kDeletedKey = 0x1FFF;

}  // namespace

VlanList::VlanList(uint32_t limit) : m_limit(limit) {
    // dense_hash_map needs its empty key before the resize in Clear.
    m_index.set_empty_key(kEmptyKey);
    m_index.set_deleted_key(kDeletedKey);
    Clear();
}

VlanList::~VlanList() = default;

bool VlanList::Process(ConstructFrame& frame) {
    const uint64_t now = frame.timestamp;
    VLAN_ENTRY* entry;
    if (const auto it = m_index.find(frame.vlanId); it != m_index.end()) {
        entry = it->second;
    } else {
        if (m_entries.size() >= m_limit) {
            return false;
        }
        m_entries.push_back(std::make_unique<VLAN_ENTRY>());
        entry = m_entries.back().get();
        entry->vlanId.Set(frame.vlanId);
        entry->firstSeen.Set(now);
        m_index[frame.vlanId] = entry;
        m_count.store(static_cast<uint32_t>(m_entries.size()), std::memory_order_release);
    }
    entry->lastSeen.Set(now);
    entry->bytes.Add(frame.frameLength);
    entry->packets.Add(1);
    // The broadcast address also has the group bit set, so it is tested first and counts as
    // broadcast only.
    if (frame.dstMac.IsBroadcast()) {
        entry->broadcastPackets.Add(1);
    } else if (frame.dstMac.IsMulticast()) {
        entry->multicastPackets.Add(1);
    }
    if (frame.phyErrors != 0) {
        entry->errors.Add(1);
    }
    m_lastUpdate.Set(now);
    return true;
}

void VlanList::Clear() {
    ++m_generation;
    m_count.store(0, std::memory_order_release);
    m_entries.clear();
    m_entries.reserve(m_limit);
    m_index.clear_no_resize();
    m_index.resize(m_limit);
    m_lastUpdate.Set(0);
}
