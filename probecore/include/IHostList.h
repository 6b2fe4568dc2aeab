#pragma once

#include <cstdint>

#include "probecore/include/ListRecords.h"

// The read-only view of a host table (MAC or IPv4 hosts, by its record). Created
// and owned by the engine facade; GUI thread, no lock (see ListRecords.h).
template <class Record>
class IHostList {
public:
    IHostList() = default;
    IHostList(const IHostList&) = default;
    IHostList& operator=(const IHostList&) { return *this; }
    virtual ~IHostList() = default;

    // Records in the table; 0 when the table is disabled.
    virtual uint32_t GetCount() const = 0;
    // The record at index i (creation order), i below GetCount(); null past it.
    virtual const Record* GetItem(uint32_t i) const = 0;
    // Frame time of the last change of any record, ns; 0 while none.
    virtual uint64_t GetLastUpdateTime() const = 0;
    // Frame time at which a record was last reused for another host, ns; 0 while none.
    virtual uint64_t GetRecycleTime() const = 0;
    // How many times the table was cleared (Reset All, Switch Adapter, a new
    // analysis): every record pointer read before it moved points at freed memory.
    // A reader that keeps records across calls compares it before each use.
    virtual uint32_t GetResetGeneration() const = 0;
};
