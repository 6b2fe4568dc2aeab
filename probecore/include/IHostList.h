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
    // How many times the table was cleared (Reset All, Switch Adapter): every
    // record pointer read before it moved points at freed memory. The engine
    // clears its tables on the GUI thread with the packet thread parked, and this
    // is read on the GUI thread, so a check holds until the reader returns to the
    // event loop. A reader that keeps records across calls holds them in the
    // GUI's RecordCursor.
    virtual uint32_t GetResetGeneration() const = 0;
};
