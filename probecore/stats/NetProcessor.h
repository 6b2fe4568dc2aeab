#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "probecore/include/NetSummary.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/IpReassembly.h"

class ConstructFrame;
class NetHostList;
class NetMatrixList;
class VaEngine;
struct EventInfo;

// What the net/transport layer counts and checks, and how large its tables grow.
// Written from the module options by the engine's configuration step before
// Initialize, not read again afterwards. These defaults are the object's before
// configuration.
struct NetOptions {
    bool general = false;       // modules "net.general", "net.tcp" ("config.netOverview")
    bool ipChecksum = true;     // "config.ipChecksum"
    bool transChecksum = true;  // TCP and UDP ("config.transChecksum")
    bool icmp = true;           // module "net.icmp" ("config.icmpAnalysis")
    bool ipHosts = false;       // NetHostList ("config.ipHost")
    uint32_t ipHostLimit = 5000;
    bool ipMatrix = false;  // NetMatrixList ("config.ipMatrix")
    uint32_t ipMatrixLimit = 5000;
};

// The net/transport layer of an engine: counts IPv4, TCP, UDP and ICMP packets,
// TCP flags and ICMP messages by type and code; checks IP, TCP and UDP checksums
// and raises an event for each bad one; feeds the IP host list and conversation
// matrix; reassembles IP fragments; hands TCP and UDP frames and reassembled
// datagrams to the application layer.
//
// Owned by its VaEngine; every method runs on the engine's packet thread except
// GetStatistic, GetSummary and GetIcmpCounters (any thread, no lock: relaxed
// counters). Process allocates only when the tables or the reassembly take a new
// entry, and formats nothing.
class PROBECORE_API NetProcessor {
public:
    // Counter ids, also the index of each value (51 lives in the reassembly).
    enum Counter : uint32_t {
        kIpBytes = 0,
        kIpPackets = 1,
        kMulticastPackets = 2,
        kBroadcastPackets = 3,
        kTcpPackets = 4,
        kUdpPackets = 5,
        kIcmpPackets = 6,
        kOtherPackets = 7,
        kSynPackets = 8,
        kFinPackets = 9,
        kRstPackets = 10,
        kFirstIcmp = 11,  // 39 counters of ICMP types and codes, 11-49
        kFragmentPackets = 50,
        kUncompletedFragments = 51,
        kTcpRetries = 52,
        kBadIpChecksums = 53,
        kBadTcpChecksums = 54,
        kBadUdpChecksums = 55,
        kCounters = 56,
    };
    static constexpr uint32_t kIcmpCounters = 39;

    // Events of module "net.advanced".
    enum Event : uint32_t {
        kEventIpChecksum = 0,
        kEventUdpChecksum = 1,
        kEventTcpChecksum = 2,
        kEventSlowTcp = 3,
    };
    static constexpr uint32_t kDefaultSlowTcpMs = 10000;

    // Puts the reassembly in the engine's timer list.
    explicit NetProcessor(VaEngine& engine);
    ~NetProcessor();
    NetProcessor(const NetProcessor&) = delete;
    NetProcessor& operator=(const NetProcessor&) = delete;

    // Registers the statistics and events its options switch on and creates the
    // enabled tables, once, after the options are set.
    void Initialize();
    // One frame the physical layer passed. Non-IPv4 frames and frames with a bad IP
    // header are not counted. The result is the application layer's for the frame
    // or datagram it was handed, else false.
    bool Process(ConstructFrame& frame) { return Process(frame, true); }
    // Process without the host and conversation tables, which a post analysis runs
    // on another thread (ProcessTables, see CountingLane).
    bool ProcessWithoutTables(ConstructFrame& frame) { return Process(frame, false); }
    // The host and conversation tables alone, for a frame the physical layer passed:
    // they count the frame as it came (before reassembly), raise no event and
    // change nothing in it. Process's thread, or the one thread that runs them apart.
    void ProcessTables(ConstructFrame& frame);
private:
    bool Process(ConstructFrame& frame, bool withTables);

public:
    // By counter (id & 0xFFFF); an unsupported counter reads 0.0 (logged once).
    double GetStatistic(uint32_t id) const;
    void GetSummary(NetSummary& out) const;
    // The ICMP counters 11-49, in id order.
    void GetIcmpCounters(uint32_t out[kIcmpCounters]) const;
    // Zero counts, empty tables and reassembly; options and registrations stay.
    void Clear();

    // A TCP flow's connection was set up in setup ns: "Slow TCP connection" when
    // that is at least the event's threshold in ms.
    void CheckConnectionSetup(const ConstructFrame& frame, uint64_t setup);
    // A TCP flow saw a retransmission.
    void CountTcpRetry();

    // Null when disabled.
    NetHostList* GetNetHostList() const { return m_hosts.get(); }
    NetMatrixList* GetNetMatrixList() const { return m_matrix.get(); }
    IpReassembly& GetReassembly() { return m_reassembly; }

    NetOptions options;

private:
    void CountIcmp(const ConstructFrame& frame);
    // The TCP or UDP checksum of a frame or reassembled datagram whose transport
    // header parsed and whose whole IP payload was captured.
    void CheckTransport(const ConstructFrame& frame);
    uint64_t Value(uint32_t counter) const;

    VaEngine& m_engine;
    std::array<Relaxed<uint64_t>, kCounters> m_values;
    IpReassembly m_reassembly;
    std::unique_ptr<NetHostList> m_hosts;
    std::unique_ptr<NetMatrixList> m_matrix;
    EventInfo* m_ipChecksumEvent = nullptr;
    EventInfo* m_udpChecksumEvent = nullptr;
    EventInfo* m_tcpChecksumEvent = nullptr;
    EventInfo* m_slowTcpEvent = nullptr;
};
