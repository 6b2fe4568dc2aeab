#pragma once

#include <cstdint>
#include <vector>

#include "probecore/include/EventLog.h"
#include "probecore/include/ProbeCoreExport.h"

// What CopyEventsSince hands out: one consistent look at the log.
struct EventLogBatch {
    uint32_t total = 0;       // events raised since creation or the last reset (GetTotalEventCount)
    uint32_t oldest = 0;      // number of the oldest event the log still holds
    uint64_t lastTime = 0;    // timestamp of the newest event; 0 when none
    std::vector<EventLog> records;  // events numbered max(first, oldest) to total - 1, oldest first
};

// The event log of one engine, as the user interface reads it. Called on the GUI
// thread while the engine's packet thread records events: every read takes the
// manager's log lock for a moment, and records are copied out, never lent.
class PROBECORE_API IEventManager {
public:
    virtual ~IEventManager() = default;

    // Records held, at most the log's capacity.
    virtual uint32_t GetEventLogCount() const = 0;
    // Events raised since creation or the last reset, overwritten ones included.
    virtual uint32_t GetTotalEventCount() const = 0;
    // Records of one layer (EventLayer) held now; 0 for any other layer.
    virtual uint32_t GetLayerEventCount(uint32_t layer) const = 0;
    // Copies the record in slot index (below the count) into out; false, out
    // untouched, past the end. Slot 0 is the oldest until the log first fills; then
    // the oldest is at the write position and the order wraps from there.
    virtual bool GetEventLog(uint32_t index, EventLog& out) const = 0;
    // Replaces out with the records of the events numbered first and later (events
    // are numbered from 0 in raising order since creation or the last reset) that
    // the log still holds, with the counts they go with, all under one hold of the
    // log lock: an incremental reader stays right while a full log overwrites its
    // oldest records. A first beyond the total (a reset meanwhile) gives no record.
    virtual void CopyEventsSince(uint32_t first, EventLogBatch& out) const = 0;
    // Timestamp of the newest event; 0 when none.
    virtual uint64_t GetLastEventTime() const = 0;
    // Forgets every record and count.
    virtual void ResetEvents() = 0;
};
