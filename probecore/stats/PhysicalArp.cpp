/*
 * Pairs ARP requests with their replies and counts what stays unmatched. Process reads the
 * operation and the two IPv4 addresses and passes them to Request or Reply, which share m_pending,
 * a table ordered by last sighting. Apart from Clear, a request leaves it through a reply, through
 * OnTimer once too old, or by being pushed out when the table is full. OnTimer's early stop
 * depends on that order, so a change to a request's time has to go with a move in the table.
 */
#include "probecore/stats/PhysicalArp.h"

#include <atomic>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/TableTimes.h"

namespace {

constexpr ModuleDef kPhysicalArpModules[] = {{kModulePhyArp, L"phy.arp", L"ARP", false}};

constexpr CounterDef kPhysicalArpCounterDefs[] = {
    {kModulePhyArp, PhysicalArp::kTotalPackets, L"Total Packets", COUNTER_COUNT},
    {kModulePhyArp, PhysicalArp::kTotalBytes, L"Total Bytes", COUNTER_COUNT},
    {kModulePhyArp, PhysicalArp::kRequestPackets, L"Request Packets", COUNTER_COUNT},
    {kModulePhyArp, PhysicalArp::kReplyPackets, L"Reply Packets", COUNTER_COUNT},
    {kModulePhyArp, PhysicalArp::kRequestsWithoutReply, L"Reqeusts Without Reply", COUNTER_COUNT},
    {kModulePhyArp, PhysicalArp::kRepliesWithoutRequest, L"Replies Without Request", COUNTER_COUNT},
};

// The ARP header for IPv4 over Ethernet: operation at 6, sender IPv4 at 14,
// target IPv4 at 24.
constexpr uint32_t kArpHeader = 28;
constexpr uint16_t kRequest = 1;
constexpr uint16_t kReply = 2;

std::atomic_flag g_physicalArpUnsupportedLogged;

}  // namespace

PhysicalArp::PhysicalArp(VaEngine& engine) : m_pending(EmptyAddressPairKey(), DeletedAddressPairKey()) {
    engine.GetRegistry().RegisterModules(kPhysicalArpModules);
    engine.GetRegistry().RegisterStatistics(kPhysicalArpCounterDefs);
}

PhysicalArp::~PhysicalArp() = default;

bool PhysicalArp::Process(ConstructFrame& frame) {
    m_counts[kTotalPackets].Add(1);
    m_totalBytes.Add(frame.frameLength);
    // The first test keeps the unsigned subtraction from wrapping when the offset lies beyond the
    // captured bytes. With an offset of 14, at least 42 captured bytes are needed.
    if (frame.l3Offset > frame.capturedLength || frame.capturedLength - frame.l3Offset < kArpHeader) {
        return false;
    }
    const uint8_t* arp = frame.data + frame.l3Offset;
    // The operation is big-endian: bytes 00 02 give 2, a reply.
    const uint16_t operation = static_cast<uint16_t>(arp[6] << 8 | arp[7]);
    const Address sender(Address::IPV4, arp + 14);
    const Address target(Address::IPV4, arp + 24);
    if (operation == kRequest) {
        m_counts[kRequestPackets].Add(1);
        Request({sender, target}, frame.timestamp);
    } else if (operation == kReply) {
        m_counts[kReplyPackets].Add(1);
        // (requester, responder); the pair is unordered anyway.
        Reply({target, sender});
    }
    return true;
}

void PhysicalArp::Request(const AddressPair& key, uint64_t now) {
    uint32_t slot = m_pending.Find(key);
    if (slot != m_pending.kNone) {
        // Asked again before the answer: the earlier request went unanswered.
        m_counts[kRequestsWithoutReply].Add(1);
        m_pending.Touch(slot);
    } else if (m_pending.Size() >= kMaxPending) {
        // Full: the least recently seen request is pushed out, unanswered.
        slot = m_pending.Front();
        m_pending.Rekey(slot, key);
        m_counts[kRequestsWithoutReply].Add(1);
    } else {
        slot = m_pending.Add(key);
    }
    // All three paths end here, so a repeated request restarts its timeout.
    m_pending.ValueOf(slot) = now;
}

void PhysicalArp::Reply(const AddressPair& key) {
    const uint32_t slot = m_pending.Find(key);
    if (slot != m_pending.kNone) {
        m_pending.Remove(slot);
    } else {
        m_counts[kRepliesWithoutRequest].Add(1);
    }
}

void PhysicalArp::OnTimer(uint64_t now, uint64_t /*elapsed*/) {
    // Oldest first; a request exactly kRequestTimeout old still waits.
    for (uint32_t slot = m_pending.Front(); slot != m_pending.kNone; slot = m_pending.Front()) {
        // Entries behind the first one young enough are no older, so the loop ends here. A request
        // seen at 10 s survives the tick at 40 s and expires at the one at 41 s.
        if (Age(m_pending.ValueOf(slot), now) <= kRequestTimeout) {
            break;
        }
        m_counts[kRequestsWithoutReply].Add(1);
        m_pending.Remove(slot);
    }
}

void PhysicalArp::Finish() {
    // The requests stay in the table, so a second call before Clear would add them again.
    m_counts[kRequestsWithoutReply].Add(m_pending.Size());
}

void PhysicalArp::Clear() {
    for (Relaxed<uint32_t>& count : m_counts) {
        count.Set(0);
    }
    m_totalBytes.Set(0);
    m_pending.Clear();
}

double PhysicalArp::GetStatistic(uint32_t id) const {
    const uint32_t counter = CounterOf(id);
    if (counter >= kCounters) {
        return UnsupportedCounter("PhysicalArp", id, g_physicalArpUnsupportedLogged);
    }
    // Bytes come from their own 64-bit counter because an entry of the 32-bit array would wrap
    // after 4,294,967,295.
    return counter == kTotalBytes ? static_cast<double>(m_totalBytes.Get()) : m_counts[counter].Get();
}
