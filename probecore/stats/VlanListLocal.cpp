/*
 * Passes each read straight to the list and caches nothing, so the count may grow between two
 * calls; without a list the answers are 0 or null.
 */
#include "probecore/stats/VlanListLocal.h"

#include "probecore/stats/VlanList.h"

VlanListLocal::VlanListLocal(const VlanList* list) : m_list(list) {}

uint32_t VlanListLocal::GetCount() const {
    return m_list ? m_list->GetCount() : 0;
}

const VLAN_ENTRY* VlanListLocal::GetItem(uint32_t i) const {
    return m_list ? m_list->GetItem(i) : nullptr;
}

uint64_t VlanListLocal::GetLastUpdateTime() const {
    return m_list ? m_list->GetLastUpdateTime() : 0;
}

uint32_t VlanListLocal::GetResetGeneration() const {
    return m_list ? m_list->GetResetGeneration() : 0;
}
