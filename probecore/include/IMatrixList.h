#pragma once

#include <cstdint>
#include <vector>

#include "basekit/Address.h"
#include "probecore/include/ListRecords.h"

// The read-only view of a conversation table (MAC or IPv4 pairs, by its record).
// Created and owned by the engine facade; GUI thread, no lock (see ListRecords.h).
template <class Record>
class IMatrixList {
public:
    IMatrixList() = default;
    IMatrixList(const IMatrixList&) = default;
    IMatrixList& operator=(const IMatrixList&) { return *this; }
    virtual ~IMatrixList() = default;

    // Conversations in the table; 0 when the table is disabled.
    virtual uint32_t GetCount() const = 0;
    // Appends, in creation order, every conversation whose A or B is host; out is
    // not emptied first.
    virtual void GetHostItems(const Address& host, std::vector<const Record*>& out) const = 0;
    // out := every conversation, in creation order.
    virtual void GetAllItems(std::vector<const Record*>& out) const = 0;
    // The record at index i, i below GetCount(); null past it.
    virtual const Record* GetItem(uint32_t i) const = 0;
    // Frame time of the last change of any record, ns; 0 while none.
    virtual uint64_t GetLastUpdateTime() const = 0;
    // As IHostList::GetResetGeneration: moves when the table's records are freed.
    virtual uint32_t GetResetGeneration() const = 0;
};
