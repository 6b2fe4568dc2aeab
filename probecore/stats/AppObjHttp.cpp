/*
 * Counts HTTP requests and error statuses and gives access to a table of pages. The constructor
 * registers a counter for each row of one table, and CountError searches the same rows by status
 * code, so a status gets its own counter by adding a row. Reads come through GetExtStatistic,
 * which takes the page count from the page table and the rest from m_counters. Timer ticks and
 * Clear run the base application's part first, then deal with the pages.
 */
#include "probecore/stats/AppObjHttp.h"

#include <wx/intl.h>

#include "probecore/include/StatisticId.h"
#include "probecore/stats/AppFlowHttp.h"

namespace {

// code: the status the counter counts, 0 for the counters of requests and classes.
struct AppObjHttpCounterRow {
    uint32_t counter;
    const wchar_t* name;
    int32_t code;
};
constexpr AppObjHttpCounterRow kAppObjHttpCounterRows[] = {
    {AppObjHttp::kTotalRequests, L"Total Requested URIs", 0},
    {AppObjHttp::kGetRequests, L"GET Request", 0},
    {AppObjHttp::kPostRequests, L"POST Request", 0},
    {AppObjHttp::kPutRequests, L"PUT Request", 0},
    {AppObjHttp::kTotalErrors, L"Total Errors", 0},
    {AppObjHttp::kClientErrors, L"Client Errors", 0},
    {1007, L"Bad Request", 400},
    {1008, L"Unauthorized", 401},
    {1009, L"Forbidden", 403},
    {1010, L"Not Found", 404},
    {1011, L"Method Not Allowed", 405},
    {1012, L"Not Acceptable", 406},
    {1013, L"Proxy Authentication Required", 407},
    {1014, L"Request Timeout", 408},
    {1015, L"Confict", 409},
    {1016, L"Length Required", 411},
    {1017, L"Request-URI Too Long", 414},
    {1018, L"Unsupported Media Type", 415},
    {AppObjHttp::kServerErrors, L"Server Errors", 0},
    {1020, L"Internal Server Error", 500},
    {1021, L"Not Implemented", 501},
    {1022, L"Bad Gateway", 502},
    {1023, L"Service Unavailable", 503},
    {1024, L"Gateway Timeout", 504},
    {1025, L"Version Not Supported", 505},
};

}  // namespace

AppObjHttp::AppObjHttp(VaEngine& engine, uint32_t maxFlows)
    : AppObjBase(engine, maxFlows, kAppHttp, L"HTTP", wxGetTranslation(L"World Wide Web").ToStdWstring().c_str(),
                 nullptr, sizeof(AppFlowHttp)),
      m_pages(m_textLock) {
    for (const AppObjHttpCounterRow& row : kAppObjHttpCounterRows) {
        RegisterCounter(row.counter, row.name, COUNTER_COUNT);
    }
}

AppObjHttp::~AppObjHttp() = default;

const void* AppObjHttp::GetTableItem(uint32_t table, uint32_t index) const {
    return table == kPageTable ? m_pages.GetItem(index) : nullptr;
}

AppFlowBase* AppObjHttp::CreateFlow() {
    return NewFlow<AppFlowHttp>(this);
}

double AppObjHttp::GetExtStatistic(uint32_t counter) const {
    // The page count is read live from the page table and has no stored counter, so it is answered
    // before the array range is tested.
    if (counter == kPageCount) {
        return double(m_pages.GetCount());
    }
    if (counter >= kTotalRequests && counter <= kLastCounter) {
        return double(m_counters[counter - kTotalRequests].Get());
    }
    return 0.0;
}

void AppObjHttp::OnTimer(uint64_t now, uint64_t elapsed) {
    AppObjBase::OnTimer(now, elapsed);
    // Runs after the base tick and with the same clock value, so idle pages age by the time the
    // flows do.
    m_pages.RetireIdlePages(now);
}

void AppObjHttp::Clear() {
    AppObjBase::Clear();
    for (Relaxed<uint32_t>& counter : m_counters) {
        counter.Set(0);
    }
    m_pages.Clear();
}

// The counter passed is the one for the request method; the total is added here, so callers must
// not count it themselves.
void AppObjHttp::CountRequest(uint32_t counter) {
    Count(kTotalRequests);
    Count(counter);
}

// Expects an error status: whatever is below 500 is taken as a client error, and 0 would match the
// rows that have no status. For example, 404 adds to Total Errors, Client Errors and Not Found,
// while 418 has no row and adds to the first two.
void AppObjHttp::CountError(int32_t code) {
    Count(kTotalErrors);
    if (code < 500) {
        // A code of 600 or more belongs to neither class and stays in the total alone.
        Count(kClientErrors);
    } else if (code < 600) {
        Count(kServerErrors);
    }
    for (const AppObjHttpCounterRow& row : kAppObjHttpCounterRows) {
        if (row.code == code) {
            Count(row.counter);
            return;
        }
    }
}
