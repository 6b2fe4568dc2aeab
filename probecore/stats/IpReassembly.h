#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/AddressHash.h"
#include "basekit/ProcessHashKey.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/IpReassFrame.h"
#include "probecore/stats/PacketProcessor.h"
#include "probecore/stats/RecencyIndex.h"
#include "probecore/stats/TableTimes.h"

// The identity of a datagram in progress: ordered (source and destination are not
// interchangeable).
struct IpFragmentKey {
    Address source;
    Address destination;
    uint16_t protocol = 0;
    uint16_t identification = 0;  // the IP header's identification field

    bool operator==(const IpFragmentKey& other) const {
        return identification == other.identification && protocol == other.protocol &&
               source == other.source && destination == other.destination;
    }
};

// The two addresses' hashes with the protocol and identification, under the
// process's key.
struct IpFragmentKeyHash {
    uint32_t operator()(const IpFragmentKey& key) const noexcept {
        const AddressHash hash;
        return static_cast<uint32_t>(ProcessKeyedMix(uint64_t(hash(key.source)) << 32 | hash(key.destination),
                                                     uint64_t(key.protocol) << 32 | key.identification));
    }
};

// A run of payload bytes already received.
struct IpFragmentRange {
    int32_t offset = 0;  // bytes from the start of the IP payload
    uint32_t length = 0;
    bool last = false;  // ends with the fragment whose more-fragments flag was clear
};

// One datagram in progress, owned by the reassembly.
struct IpReassEntry {
    IpFragmentKey key;
    IpReassFrame frame;           // fields copied from the fragment that opened the entry
    uint32_t headerLength = 0;    // the opening fragment's link and IP header bytes
    std::vector<uint8_t> buffer;  // headers, then the payload at headerLength + offset
    uint32_t used = 0;            // bytes of buffer written (the end of the furthest copy)
    bool truncated = false;       // some fragment was captured short of its payload
    bool portsKnown = false;
    uint16_t srcPort = 0;
    uint16_t dstPort = 0;
    std::vector<IpFragmentRange> ranges;  // by offset; touching runs merged
};

// Rebuilds IPv4 datagrams from their fragments, so that the net/transport layer
// can check the whole datagram's TCP or UDP checksum and the application layer read
// its content. Marks each fragment it sees with its reassembly state. Keeps at most
// kMaxDatagrams in progress and gives up those whose first-seen fragment is
// kExpiry old (at the tick) or still open at Finish.
//
// Held by NetProcessor, in the engine's timer list. Packet thread only, except
// GetUncompletedCount (any thread). Entries done with (completed, expired) are kept
// with their buffers for the next datagrams, so once as many datagrams as ever were
// in progress at once have been seen, fragments allocate only when a datagram is
// larger than any before it; Finish and Clear give the memory back.
class PROBECORE_API IpReassembly : public PacketProcessor {
public:
    static constexpr uint32_t kMaxDatagrams = 2000;
    static constexpr uint64_t kExpiry = 60000000000ULL;  // ns
    // Payload bytes a datagram can hold (the IPv4 total length field's range).
    static constexpr uint32_t kMaxPayload = 65535;

    IpReassembly();
    ~IpReassembly() override;

    // One IPv4 fragment (more-fragments flag or a non-zero offset); sets its
    // reassemblyState. True when it completed a datagram that every fragment
    // carried whole; GetCompletedFrame then gives it.
    bool Process(ConstructFrame& frame) override;
    // Gives up the datagrams whose first fragment is kExpiry old or older at now.
    void OnTimer(uint64_t now, uint64_t elapsed) override;
    // Gives up every datagram in progress.
    void Finish() override;
    // Drops everything; the uncompleted count goes back to 0.
    void Clear() override;

    // The datagram that completed last, with reassemblyState 4 and the bytes of the
    // whole datagram; valid until the next one completes or Clear. Only after
    // Process returned true.
    ConstructFrame& GetCompletedFrame();

    // Datagrams given up (expired or still open at Finish).
    uint32_t GetUncompletedCount() const { return m_uncompleted.Get(); }
    uint32_t GetInProgressCount() const { return m_index.Size(); }

private:
    void Open(ConstructFrame& fragment, const IpFragmentKey& key);
    // Adds the fragment's bytes to entry; true when the datagram is now whole.
    bool Add(IpReassEntry& entry, ConstructFrame& fragment);
    void Remove(uint32_t slot);
    // A spare entry, or a new one, with the state of a new one except its buffer's room.
    std::unique_ptr<IpReassEntry> TakeEntry();
    void Spare(std::unique_ptr<IpReassEntry> entry);

    RecencyIndex<IpFragmentKey, IpFragmentKeyHash> m_index;  // in opening order
    std::vector<std::unique_ptr<IpReassEntry>> m_entries;    // by slot of m_index
    std::unique_ptr<IpReassEntry> m_lastCompleted;
    std::vector<std::unique_ptr<IpReassEntry>> m_spare;  // room for every entry there can be
    Relaxed<uint32_t> m_uncompleted;
    uint32_t m_refused = 0;  // fragments refused at the limit, for the log's pace
    TickAges m_ages;
};
