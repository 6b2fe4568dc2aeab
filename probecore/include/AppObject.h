#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

class AppFlow;

// One application of the application layer (HTTP, DNS, "Others", a user-defined
// application ...) as the GUI reads it: its counters, its flows and its own
// tables. Owned by the engine; valid while the engine lives.
//
// Any thread, no lock (counters may be mid-update).
class PROBECORE_API AppObject {
public:
    // Counters of every application (GetStatistic, by id & 0xFFFF). Ids from 1000
    // on are the application's own.
    enum Counter : uint32_t {
        APP_TOTAL_FLOWS = 0,
        APP_CURRENT_FLOWS = 1,
        APP_RECYCLED_FLOWS = 2,
        APP_ACTIVE_FLOWS = 3,
        APP_PACKETS = 4,
        APP_BYTES = 5,
        APP_CURRENT_UTILIZATION = 6,  // percent
        APP_MAX_UTILIZATION = 7,
        // The averages are over the ticks from the first that counted the
        // application's traffic to the last, the ticks the maximums are taken at,
        // and 0 before the first such tick. The tick computes each average from
        // its own totals and stores it as one value after that tick's maximum, so
        // an average is never made of two ticks' figures; read apart from it, the
        // maximum may already be a later tick's (or, read first, an earlier one's).
        APP_AVERAGE_UTILIZATION = 8,
        APP_CURRENT_BANDWIDTH = 9,  // Kbit/s (1 Kbit = 1024 bits)
        APP_MAX_BANDWIDTH = 10,
        APP_AVERAGE_BANDWIDTH = 11,
        APP_RETRIES = 12,
        APP_LAST_TIME = 13,  // ns of frame time of the last counted frame; not registered
        // Conversations that found the flow table full with no flow idle long enough
        // to take over, and their frames; neither is counted in the other counters.
        APP_REFUSED_FLOWS = 14,
        APP_REFUSED_PACKETS = 15,
    };

    virtual ~AppObject() = default;

    virtual double GetStatistic(uint32_t counter) const = 0;
    // Appends the rows of one of the application's string tables; nothing by default.
    virtual void GetStringTable(uint32_t table, std::vector<std::string>& out) const;
    // One item of one of the application's item tables; null by default.
    virtual const void* GetTableItem(uint32_t table, uint32_t index) const;
    // The flow at index (creation order); null past the last.
    virtual AppFlow* GetFlow(uint32_t index) const = 0;
    // How many times the application was cleared (Reset All, Switch Adapter), its
    // flows destroyed and its table items freed: a flow or item pointer read
    // before it moved is dangling. Clear runs on the GUI thread with the packet
    // thread parked; read this on the GUI thread.
    //
    // Flows are destroyed in place, not freed: their room is kept, and the next
    // flows are made at the same addresses. So a flow pointer read before a clear
    // may equal one read after it, and reading it shows another conversation's
    // figures (or the destroyed one's) with no fault a memory checker could see:
    // only this generation tells an old flow from a new one.
    virtual uint32_t GetResetGeneration() const = 0;
    virtual uint16_t GetAppId() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual std::wstring GetDescription() const = 0;
};
