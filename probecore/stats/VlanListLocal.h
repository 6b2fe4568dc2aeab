#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/IVlanList.h"

class VlanList;

// The view the program reads the VLAN list through. Holds the list, not owned; a
// null list (disabled) reads as an empty one. Any thread, no lock.
class PROBECORE_API VlanListLocal final : public IVlanList {
public:
    explicit VlanListLocal(const VlanList* list);

    uint32_t GetCount() const override;
    const VLAN_ENTRY* GetItem(uint32_t i) const override;
    uint64_t GetLastUpdateTime() const override;
    uint32_t GetResetGeneration() const override;

private:
    const VlanList* m_list;
};
