#pragma once

#include <array>
#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/PhysicalSummary.h"
#include "probecore/include/SharedValues.h"
#include "probecore/stats/PacketProcessor.h"

class VaEngine;

// The physical layer's counters (modules "phy.general", "phy.size.distr",
// "phy.errors"): every frame the engine analyses, with its size band and error
// bits, and the link utilisation computed at each tick. Packet-thread methods as
// PacketProcessor; GetStatistic and GetSummary from any thread.
class PROBECORE_API PhysicalStat : public PacketProcessor {
public:
    // Counter ids, also the index of each value. Counters 23 and 24 are answered
    // but not registered.
    enum Counter : uint32_t {
        kTotalBytes = 0,
        kTotalPackets = 1,
        kMulticastPackets = 2,
        kBroadcastPackets = 3,
        kCurrentUtilization = 4,  // hundredths of a percent; read as percent
        kMaxUtilization = 5,
        kAverageUtilization = 6,
        kFirstSizeBand = 7,  // <= 64 ... kFirstSizeBand + 6: >= 1518
        kTotalErrors = 14,
        kFirstError = 15,  // CRC, alignment, runt, fragment, oversize, jabber, symbol, CV
        kFirstFrameTime = 23,
        kLastFrameTime = 24,
        kCounters = 25,
    };

    // Registers the three modules and their 23 counters with the engine's registry.
    // linkSpeed in units of 100 bit/s.
    PhysicalStat(VaEngine& engine, uint32_t linkSpeed);

    bool Process(ConstructFrame& frame) override;
    // Current utilisation over the last elapsed ns, average since the first frame
    // (or over elapsed when longer), maximum of the current ones.
    void OnTimer(uint64_t now, uint64_t elapsed) override;
    void Clear() override;
    // By counter (id & 0xFFFF); utilisations in percent.
    double GetStatistic(uint32_t id) const override;

    void GetSummary(PhysicalSummary& out) const;

    // Units of 100 bit/s; from the next tick on (packet thread).
    void SetLinkSpeed(uint32_t linkSpeed) { m_linkSpeed = linkSpeed; }

private:
    // The value as its field's width holds it (u32 counters wrap at 32 bits).
    uint64_t Value(uint32_t counter) const;

    std::array<Relaxed<uint64_t>, kCounters> m_values;
    uint64_t m_bytesAtTick = 0;
    uint64_t m_packetsAtTick = 0;
    uint32_t m_linkSpeed;
};
