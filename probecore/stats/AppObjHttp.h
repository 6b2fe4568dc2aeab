#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/AppObjBase.h"
#include "probecore/stats/HttpPageTable.h"

// The HTTP application (id 1002): besides the counts of every application it counts
// GET, POST and PUT requests and error responses by status, and keeps the visited
// pages (item table 1000, HttpPage records) with the resources credited to them. Its
// flows are AppFlowHttp objects, which read requests and status lines at the start of
// TCP payloads (no reassembly).
//
// Threads as AppObjBase; the page URLs and the flows' texts are changed and read under
// this application's text lock.
class PROBECORE_API AppObjHttp : public AppObjBase {
public:
    // Own counters (GetStatistic / GetExtStatistic); 1004 is not registered.
    enum Counter : uint32_t {
        kTotalRequests = 1000,
        kGetRequests = 1001,
        kPostRequests = 1002,
        kPutRequests = 1003,
        kPageCount = 1004,  // page records
        kTotalErrors = 1005,
        kClientErrors = 1006,
        kServerErrors = 1019,
        kLastCounter = 1025,
    };
    static constexpr uint32_t kPageTable = 1000;

    AppObjHttp(VaEngine& engine, uint32_t maxFlows);
    ~AppObjHttp() override;

    std::mutex& TextLock() const { return m_textLock; }
    HttpPageTable& GetPages() { return m_pages; }

    // Table 1000: the index-th HttpPage, null past the last.
    const void* GetTableItem(uint32_t table, uint32_t index) const override;
    AppFlowBase* CreateFlow() override;
    double GetExtStatistic(uint32_t counter) const override;
    // The base's timer work, then pages idle for more than 60 s are retired.
    void OnTimer(uint64_t now, uint64_t elapsed) override;
    void Clear() override;

    // For the flows (packet thread). counter: kGetRequests, kPostRequests or kPutRequests.
    void CountRequest(uint32_t counter);
    // A status code of 400 or more: "Total Errors", its class and its own counter.
    void CountError(int32_t code);

private:
    static constexpr uint32_t kCounters = kLastCounter - kTotalRequests + 1;

    void Count(uint32_t counter) { m_counters[counter - kTotalRequests].Add(1); }

    mutable std::mutex m_textLock;
    Relaxed<uint32_t> m_counters[kCounters];  // by id - 1000; 1004 unused
    HttpPageTable m_pages;
};
