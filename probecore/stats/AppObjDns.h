#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/Address.h"
#include "probecore/config/NameResolver.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/AppObjBase.h"
#include "probecore/stats/DnsNameTable.h"

class ConstructFrame;
struct EventInfo;

// The DNS application (id 1004): besides the counts of every application it counts
// queries by kind and responses by result, raises "DNS no such domain/host name",
// "DNS server return other errors" and "DNS slow response", and keeps the names DNS
// answers gave for IPv4 addresses, which name resolution reads (IDnsNameSource) and
// the GUI lists as string table 0. Its flows are AppFlowDns objects.
//
// Threads as AppObjBase; the name table and the flows' texts are changed and read
// under this application's text lock.
class PROBECORE_API AppObjDns : public AppObjBase, public IDnsNameSource {
public:
    // Own counters (GetStatistic / GetExtStatistic); 1017 is not registered.
    enum Counter : uint32_t {
        kTotalQueries = 1000,
        kStandardQueries = 1001,
        kForwardQueries = 1002,
        kReverseQueries = 1003,
        kInverseQueries = 1004,
        kServerStatus = 1005,
        kZoneChangeNotify = 1006,
        kDynamicUpdate = 1007,
        kSuccessfulQueries = 1008,
        kFailedQueries = 1009,
        kFormatError = 1010,
        kServerFailure = 1011,
        kNoSuchName = 1012,
        kNotImplemented = 1013,
        kRefused = 1014,
        kNotAuthoritative = 1015,
        kNameOutOfZone = 1016,
        kLastNameUpdate = 1017,  // ns of frame time of the latest name recorded
    };
    enum Event : uint32_t {
        kEventNoSuchName = 0,
        kEventOtherError = 1,
        kEventSlowResponse = 2,
    };
    static constexpr uint32_t kDefaultSlowResponseMs = 300;

    AppObjDns(VaEngine& engine, uint32_t maxFlows);
    ~AppObjDns() override;

    // The flows' and the table's texts (name table, flow texts) change under this lock.
    std::mutex& TextLock() const { return m_textLock; }

    // IDnsNameSource: the name recorded for an IPv4 address text; empty when none.
    // Any thread.
    using AppObjBase::GetName;
    std::string GetName(const std::string& address) override;
    // Records a name an answer gave for an IPv4 address at time (ns); a full table
    // changes nothing. Packet thread.
    void AddName(const Address& address, std::string_view name, uint64_t time);

    // Table 0: address text, then name, per entry in address-text order.
    void GetStringTable(uint32_t table, std::vector<std::string>& out) const override;
    AppFlowBase* CreateFlow() override;
    double GetExtStatistic(uint32_t counter) const override;
    void Clear() override;

    // For the flows (packet thread): one DNS message's counts, and its events.
    void CountQuery(uint32_t opcode, uint16_t lastQuestionType);
    void CountResponse(const ConstructFrame& frame, uint32_t rcode);
    void CheckResponseTime(const ConstructFrame& frame, uint64_t queryTime);
    // Reused name buffers of the flows' decoding (packet thread).
    std::string& OwnerScratch() { return m_owner; }
    std::string& ValueScratch() { return m_value; }

private:
    static constexpr uint32_t kCounters = 17;

    void Count(uint32_t counter) { m_counters[counter - kTotalQueries].Add(1); }

    mutable std::mutex m_textLock;
    Relaxed<uint32_t> m_counters[kCounters];  // ids 1000-1016
    Relaxed<uint64_t> m_lastNameUpdate;
    DnsNameTable m_names;
    EventInfo* m_noSuchName = nullptr;
    EventInfo* m_otherError = nullptr;
    EventInfo* m_slowResponse = nullptr;
    std::string m_owner;
    std::string m_value;
};
