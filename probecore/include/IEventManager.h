#pragma once

#include <cstdint>

#include "probecore/include/EventLog.h"
#include "probecore/include/ProbeCoreExport.h"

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
    // Timestamp of the newest event; 0 when none.
    virtual uint64_t GetLastEventTime() const = 0;
    // Forgets every record and count.
    virtual void ResetEvents() = 0;
};
