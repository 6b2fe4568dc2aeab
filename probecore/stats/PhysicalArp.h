#pragma once

#include <array>
#include <cstdint>

#include "basekit/AddressHash.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/PacketProcessor.h"
#include "probecore/stats/RecencyIndex.h"

class VaEngine;

// ARP analysis (module "phy.arp"): counts ARP frames and matches requests with
// replies. A request waits, keyed by the unordered pair (requester, requested
// IPv4), until a reply between the two; one unanswered for more than
// kRequestTimeout, repeated before its reply, pushed out of the full table or
// still waiting at Finish counts as a request without reply. A reply nobody waits
// for counts as a reply without request.
// Packet-thread methods as PacketProcessor; GetStatistic from any thread.
class PROBECORE_API PhysicalArp : public PacketProcessor {
public:
    enum Counter : uint32_t {
        kTotalPackets = 0,
        kTotalBytes = 1,
        kRequestPackets = 2,
        kReplyPackets = 3,
        kRequestsWithoutReply = 4,
        kRepliesWithoutRequest = 5,
        kCounters = 6,
    };
    static constexpr uint32_t kMaxPending = 50000;
    static constexpr uint64_t kRequestTimeout = 30000000000ULL;  // ns

    // Registers the module and its six counters with the engine's registry.
    explicit PhysicalArp(VaEngine& engine);
    ~PhysicalArp() override;

    // An ARP frame (ether type 0x0806, status 0); false when its 28-byte header is
    // not all captured (it then counts in the totals only).
    bool Process(ConstructFrame& frame) override;
    // Expires the requests older than kRequestTimeout at now.
    void OnTimer(uint64_t now, uint64_t elapsed) override;
    // Every request still waiting counts as unanswered; the table stays.
    void Finish() override;
    void Clear() override;
    double GetStatistic(uint32_t id) const override;

    // Requests waiting for their reply (packet thread).
    uint32_t GetPendingCount() const { return m_pending.Size(); }

private:
    void Request(const AddressPair& key, uint64_t now);
    void Reply(const AddressPair& key);

    std::array<Relaxed<uint32_t>, kCounters> m_counts;  // kTotalBytes unused: see m_totalBytes
    Relaxed<uint64_t> m_totalBytes;
    // Slot value: the time of the request's last sighting, ns.
    RecencyIndex<AddressPair, AddressPairHash, uint64_t> m_pending;
};
