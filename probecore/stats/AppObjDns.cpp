/*
 * Turns decoded DNS messages into counters, events and a table of address names. The constructor
 * registers the counters and the three events; after that the flows made by CreateFlow report here
 * through CountQuery, CountResponse, CheckResponseTime and AddName. Counter ids start at
 * kTotalQueries and index m_counters directly, so the ids, the array size and the range test in
 * GetExtStatistic have to change together. The name table shares m_textLock with the flows' texts,
 * and Clear resets the base application before the DNS totals and names.
 */
#include "probecore/stats/AppObjDns.h"

#include <wx/intl.h>

#include <algorithm>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/AppFlowDns.h"

namespace {

struct AppObjDnsCounterRow {
    uint32_t counter;
    const wchar_t* name;
};
// kLastNameUpdate has no row: GetExtStatistic answers it, but it is a time rather than a count and
// is not registered as a counter.
constexpr AppObjDnsCounterRow kAppObjDnsCounterRows[] = {
    {AppObjDns::kTotalQueries, L"Total Queries"},
    {AppObjDns::kStandardQueries, L"Standard Queries"},
    {AppObjDns::kForwardQueries, L"Forward Queries"},
    {AppObjDns::kReverseQueries, L"Reverse Queries"},
    {AppObjDns::kInverseQueries, L"Inverse Queries"},
    {AppObjDns::kServerStatus, L"Server Status"},
    {AppObjDns::kZoneChangeNotify, L"Zone Change Notify"},
    {AppObjDns::kDynamicUpdate, L"Dynamic Update"},
    {AppObjDns::kSuccessfulQueries, L"Successful Queries"},
    {AppObjDns::kFailedQueries, L"Total Failed Queries"},
    {AppObjDns::kFormatError, L"Format Error"},
    {AppObjDns::kServerFailure, L"Server Failure"},
    {AppObjDns::kNoSuchName, L"No Such Name"},
    {AppObjDns::kNotImplemented, L"Not Implemented"},
    {AppObjDns::kRefused, L"Refused"},
    {AppObjDns::kNotAuthoritative, L"Not Authoritative"},
    {AppObjDns::kNameOutOfZone, L"Name Out Of Zone"},
};

// The counter of each opcode with one besides "Total Queries" (0: none; the
// standard query's kind is counted by the question type).
constexpr uint32_t kOpcodeCounters[16] = {
    AppObjDns::kStandardQueries, AppObjDns::kInverseQueries, AppObjDns::kServerStatus, 0,
    AppObjDns::kZoneChangeNotify, AppObjDns::kDynamicUpdate,
};
// The counter of each rcode with one besides "Total Failed Queries".
constexpr uint32_t kRcodeCounters[16] = {
    0, AppObjDns::kFormatError, AppObjDns::kServerFailure, AppObjDns::kNoSuchName, AppObjDns::kNotImplemented,
    AppObjDns::kRefused, 0, 0, 0, AppObjDns::kNotAuthoritative, AppObjDns::kNameOutOfZone,
};

constexpr uint16_t kTypePtr = 12;
constexpr uint32_t kRcodeNoSuchName = 3;
constexpr uint32_t kMaxName = 256;  // a decoded name is at most 254 bytes

// Returns by value, so a caller that takes c_str() from the result may use the pointer only within
// the same full expression, as the constructor does.
std::wstring Translated(const wchar_t* text) {
    return wxGetTranslation(text).ToStdWstring();
}

}  // namespace

AppObjDns::AppObjDns(VaEngine& engine, uint32_t maxFlows)
    : AppObjBase(engine, maxFlows, kAppDns, L"DNS", Translated(L"Name Resolution").c_str(), nullptr,
                 sizeof(AppFlowDns)),
      m_names(m_textLock) {
    // Both scratch buffers get room for the longest decoded name up front, so filling them while
    // packets are processed need not allocate.
    m_owner.reserve(kMaxName);
    m_value.reserve(kMaxName);
    for (const AppObjDnsCounterRow& row : kAppObjDnsCounterRows) {
        RegisterCounter(row.counter, row.name, COUNTER_COUNT);
    }
    m_noSuchName = RegisterEvent(kEventNoSuchName, Translated(L"DNS no such domain/host name").c_str(), 1);
    m_otherError = RegisterEvent(kEventOtherError, Translated(L"DNS server return other errors").c_str(), 1);
    m_slowResponse = RegisterEvent(kEventSlowResponse, Translated(L"DNS slow response").c_str(), 1);
    // The default threshold and its parameter are set just when the event has no parameters yet;
    // an event that already carries some keeps its threshold.
    if (m_slowResponse->parameters.empty()) {
        m_slowResponse->threshold = kDefaultSlowResponseMs;
        EventInfo::AddParameter(m_slowResponse, L"threshold", Translated(L"Server response time(msec)").c_str(),
                                &m_slowResponse->threshold, 50, 5000);
    }
}

AppObjDns::~AppObjDns() = default;

std::string AppObjDns::GetName(const std::string& address) {
    return m_names.Find(address);
}

void AppObjDns::AddName(const Address& address, std::string_view name, uint64_t time) {
    // The update time moves only when Add reports success, so a name the table did not take leaves
    // kLastNameUpdate as it was.
    if (m_names.Add(address, name)) {
        m_lastNameUpdate.Set(time);
    }
}

void AppObjDns::GetStringTable(uint32_t table, std::vector<std::string>& out) const {
    if (table == 0) {
        m_names.CopyOut(out);
    }
}

AppFlowBase* AppObjDns::CreateFlow() {
    // The class made here must fit the flow size given to the base constructor,
    // sizeof(AppFlowDns), since the slots were laid out for it.
    return NewFlow<AppFlowDns>(this);
}

double AppObjDns::GetExtStatistic(uint32_t counter) const {
    // Accepts 1000 to 1016, the ids that have an array element; 1017 falls just outside and is
    // answered from its own field below.
    if (counter >= kTotalQueries && counter < kTotalQueries + kCounters) {
        return double(m_counters[counter - kTotalQueries].Get());
    }
    if (counter == kLastNameUpdate) {
        return double(m_lastNameUpdate.Get());
    }
    return 0.0;
}

void AppObjDns::Clear() {
    AppObjBase::Clear();
    for (Relaxed<uint32_t>& counter : m_counters) {
        counter.Set(0);
    }
    m_lastNameUpdate.Set(0);
    m_names.Clear();
}

// Opcode 0 with last question type 12 adds to Total, Standard and Reverse Queries; opcode 5 adds
// to Total and Dynamic Update; opcode 3 has no counter of its own and adds to the total alone.
void AppObjDns::CountQuery(uint32_t opcode, uint16_t lastQuestionType) {
    Count(kTotalQueries);
    // The mask keeps the index inside the 16 entries; those not listed in the table are
    // zero-initialised and mean no counter.
    const uint32_t counter = kOpcodeCounters[opcode & 15];
    if (counter != 0) {
        Count(counter);
    }
    if (counter == kStandardQueries) {
        Count(lastQuestionType == kTypePtr ? kReverseQueries : kForwardQueries);
    }
}

// Rcode 3 adds to Total Failed Queries and No Such Name and raises m_noSuchName; rcode 6 adds to
// the failed total alone and raises m_otherError.
void AppObjDns::CountResponse(const ConstructFrame& frame, uint32_t rcode) {
    if (rcode == 0) {
        Count(kSuccessfulQueries);
        return;
    }
    Count(kFailedQueries);
    const uint32_t counter = kRcodeCounters[rcode & 15];
    if (counter != 0) {
        Count(counter);
    }
    GetEngine().RaiseEvent(rcode == kRcodeNoSuchName ? m_noSuchName : m_otherError, &frame);
}

void AppObjDns::CheckResponseTime(const ConstructFrame& frame, uint64_t queryTime) {
    // A response stamped before its query (time stepping back) has no response time.
    if (frame.timestamp <= queryTime) {
        return;
    }
    // Whole milliseconds, rounded down: 350,900,000 ns gives 350, and a response within the first
    // millisecond gives 0 and raises nothing.
    const uint64_t milliseconds = (frame.timestamp - queryTime) / 1000000;
    if (milliseconds > 0) {
        // Clamped before the cast, so a gap too long for 32 bits stays at the maximum instead of
        // wrapping to a small value.
        GetEngine().RaiseEventOverThreshold(m_slowResponse, &frame,
                                            uint32_t(std::min<uint64_t>(milliseconds, UINT32_MAX)));
    }
}
