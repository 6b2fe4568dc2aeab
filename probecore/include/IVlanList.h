#pragma once

#include <cstdint>

#include "probecore/include/ListRecords.h"

// The read-only view of the engine's VLAN list (IVaEngine::GetVlanList). Created
// and owned by the engine facade; GUI thread, no lock (see ListRecords.h).
class IVlanList {
public:
    IVlanList() = default;
    IVlanList(const IVlanList&) = default;
    IVlanList& operator=(const IVlanList&) { return *this; }
    virtual ~IVlanList() = default;

    // VLANs in the list; 0 when the list is disabled.
    virtual uint32_t GetCount() const = 0;
    // The entry at index i (creation order), i below GetCount(); null past it.
    virtual const VLAN_ENTRY* GetItem(uint32_t i) const = 0;
    // Frame time of the last frame the list counted, ns; 0 while none.
    virtual uint64_t GetLastUpdateTime() const = 0;
    // As IHostList::GetResetGeneration: moves when the list's entries are freed.
    virtual uint32_t GetResetGeneration() const = 0;
};
