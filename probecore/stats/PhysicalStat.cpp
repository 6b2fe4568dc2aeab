/*
 * Counts frames, bytes, size bands and physical errors, and derives link utilisation from them.
 * Process adds to m_values for each frame; OnTimer turns the totals and their growth since the
 * previous tick into average, current and maximum utilisation, which stay unchanged between ticks.
 * Process and OnTimer must not overlap, since both update without a lock, while GetStatistic and
 * GetSummary may read from other threads. Both read through Value, which cuts some counters to 32
 * bits. Clear also resets the tick marks, so the next growth is measured from zero.
 */
#include "probecore/stats/PhysicalStat.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "basekit/CounterGrowth.h"
#include "probecore/engine/ConstructFrame.h"
#include "probecore/engine/EngineRegistry.h"
#include "probecore/engine/VaEngine.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/Utilization.h"

namespace {

constexpr ModuleDef kPhysicalStatModules[] = {
    {kModulePhyGeneral, L"phy.general", L"General"},
    {kModulePhySize, L"phy.size.distr", L"Size Distribution"},
    {kModulePhyErrors, L"phy.errors", L"Errors"},
};

// The band names are registered untranslated.
constexpr CounterDef kPhysicalStatCounterDefs[] = {
    {kModulePhyGeneral, PhysicalStat::kTotalBytes, L"Total Bytes", COUNTER_COUNT},
    {kModulePhyGeneral, PhysicalStat::kTotalPackets, L"Total Packets", COUNTER_COUNT},
    {kModulePhyGeneral, PhysicalStat::kMulticastPackets, L"Multicast Packets", COUNTER_COUNT},
    {kModulePhyGeneral, PhysicalStat::kBroadcastPackets, L"Broadcast Packets", COUNTER_COUNT},
    {kModulePhyGeneral, PhysicalStat::kCurrentUtilization, L"Current Utilization", COUNTER_VALUE, true, L"%"},
    {kModulePhyGeneral, PhysicalStat::kMaxUtilization, L"Max Utilization", COUNTER_VALUE, true, L"%"},
    {kModulePhyGeneral, PhysicalStat::kAverageUtilization, L"Average Utilization", COUNTER_VALUE, true, L"%"},
    {kModulePhySize, 7, L"<= 64", COUNTER_COUNT, false},
    {kModulePhySize, 8, L"65-127", COUNTER_COUNT, false},
    {kModulePhySize, 9, L"128-255", COUNTER_COUNT, false},
    {kModulePhySize, 10, L"256-511", COUNTER_COUNT, false},
    {kModulePhySize, 11, L"512-1023", COUNTER_COUNT, false},
    {kModulePhySize, 12, L"1024-1517", COUNTER_COUNT, false},
    {kModulePhySize, 13, L">= 1518", COUNTER_COUNT, false},
    {kModulePhyErrors, PhysicalStat::kTotalErrors, L"Total Errors", COUNTER_COUNT},
    {kModulePhyErrors, 15, L"CRC Errors", COUNTER_COUNT},
    {kModulePhyErrors, 16, L"Alignment Errors", COUNTER_COUNT},
    {kModulePhyErrors, 17, L"Runt Errors", COUNTER_COUNT},
    {kModulePhyErrors, 18, L"Fragment Errors", COUNTER_COUNT},
    {kModulePhyErrors, 19, L"Oversize Errors", COUNTER_COUNT},
    {kModulePhyErrors, 20, L"Jabber Errors", COUNTER_COUNT},
    {kModulePhyErrors, 21, L"Symbol Errors", COUNTER_COUNT},
    {kModulePhyErrors, 22, L"CV Errors", COUNTER_COUNT},
};

// The size band of a frame length: <= 64, then 65-127, 128-255, 256-511 and
// 512-1023 by the length's highest bit, 1024-1517, >= 1518.
uint32_t SizeBand(uint32_t length) {
    // Both ends are handled first because the bit width alone would misplace them: 64 has width 7
    // like 65, and 1518 has width 11 like 1517.
    if (length <= 64) {
        return 0;
    }
    if (length >= 1518) {
        return 6;
    }
    // Widths 7 to 11 map to bands 1 to 5: 65 and 127 have width 7 and give 1, 128 has width 8 and
    // gives 2, 1024 has width 11 and gives 5.
    return static_cast<uint32_t>(std::bit_width(length)) - 6;
}

// The error bits that have a counter of their own, lowest first.
constexpr unsigned kErrorBits = 8;

// Counters kept in u32 fields (the summary's widths).
bool IsNarrow(uint32_t counter) {
    return (counter >= PhysicalStat::kMulticastPackets && counter <= PhysicalStat::kAverageUtilization) ||
           (counter >= PhysicalStat::kTotalErrors && counter < PhysicalStat::kFirstError + kErrorBits);
}

std::atomic_flag g_physicalStatUnsupportedLogged;

}  // namespace

PhysicalStat::PhysicalStat(VaEngine& engine, uint32_t linkSpeed) : m_linkSpeed(linkSpeed) {
    engine.GetRegistry().RegisterModules(kPhysicalStatModules);
    engine.GetRegistry().RegisterStatistics(kPhysicalStatCounterDefs);
}

bool PhysicalStat::Process(ConstructFrame& frame) {
    // A packet total of zero marks the first frame, also after Clear, so this test has to precede
    // the increment below.
    if (m_values[kTotalPackets].Get() == 0) {
        m_values[kFirstFrameTime].Set(frame.timestamp);
    }
    m_values[kLastFrameTime].Set(frame.timestamp);
    m_values[kTotalPackets].Add(1);
    m_values[kTotalBytes].Add(frame.frameLength);
    // A frame the source marked is never broadcast or multicast.
    if (frame.status == 0) {
        // Broadcast is tested first because ff:ff:ff:ff:ff:ff also has the multicast bit set.
        if (frame.dstMac.IsBroadcast()) {
            m_values[kBroadcastPackets].Add(1);
        } else if (frame.dstMac.IsMulticast()) {
            m_values[kMulticastPackets].Add(1);
        }
    }
    // Frames with an error status are banded too, so the seven bands add up to the total packets.
    m_values[kFirstSizeBand + SizeBand(frame.frameLength)].Add(1);
    if (frame.phyErrors != 0) {
        m_values[kTotalErrors].Add(1);
        // Only the lowest of the known bits counts; other bits count in the total only.
        for (unsigned bit = 0; bit < kErrorBits; ++bit) {
            // With phyErrors 0x06, bit 1 is found first, so alignment errors rise by one and runt
            // errors do not.
            if (frame.phyErrors & (1u << bit)) {
                m_values[kFirstError + bit].Add(1);
                break;
            }
        }
    }
    return true;
}

void PhysicalStat::OnTimer(uint64_t now, uint64_t elapsed) {
    const uint64_t first = m_values[kFirstFrameTime].Get();
    const uint64_t sinceFirst = now > first ? now - first : 0;
    // The span is at least one tick. A first frame 0.2 s before a tick with 1 s elapsed is
    // averaged over 1 s; over 0.2 s the average would come out about five times as high.
    const uint64_t span = std::max(sinceFirst, elapsed);
    const uint64_t packets = m_values[kTotalPackets].Get();
    const uint64_t bytes = m_values[kTotalBytes].Get();
    m_values[kAverageUtilization].Set(CalcUtilization(packets, bytes, span, m_linkSpeed));
    const uint32_t current = CalcUtilization(CounterGrowth(packets, m_packetsAtTick),
                                             CounterGrowth(bytes, m_bytesAtTick), elapsed, m_linkSpeed);
    m_values[kCurrentUtilization].Set(current);
    if (current > m_values[kMaxUtilization].Get()) {
        m_values[kMaxUtilization].Set(current);
    }
    // The marks move only now, after the growth was taken from them; moved earlier, they would
    // leave no growth to measure.
    m_bytesAtTick = bytes;
    m_packetsAtTick = packets;
}

void PhysicalStat::Clear() {
    for (Relaxed<uint64_t>& value : m_values) {
        value.Set(0);
    }
    m_bytesAtTick = 0;
    m_packetsAtTick = 0;
}

uint64_t PhysicalStat::Value(uint32_t counter) const {
    const uint64_t value = m_values[counter].Get();
    // The cut makes a counter wrap as a 32-bit field would: 4,294,967,296 reads as 0.
    return IsNarrow(counter) ? static_cast<uint32_t>(value) : value;
}

double PhysicalStat::GetStatistic(uint32_t id) const {
    const uint32_t counter = CounterOf(id);
    if (counter >= kCounters) {
        return UnsupportedCounter("PhysicalStat", id, g_physicalStatUnsupportedLogged);
    }
    const double value = static_cast<double>(Value(counter));
    const bool utilization = counter >= kCurrentUtilization && counter <= kAverageUtilization;
    // Utilisation is stored in hundredths of a percent: 1234 is returned as 12.34.
    return utilization ? value / 100.0 : value;
}

void PhysicalStat::GetSummary(PhysicalSummary& out) const {
    const auto narrow = [this](uint32_t counter) { return static_cast<uint32_t>(Value(counter)); };
    // Each value is loaded on its own, so totals taken while frames arrive need not belong to the
    // same moment.
    out.totalBytes = Value(kTotalBytes);
    out.totalPackets = Value(kTotalPackets);
    out.multicastPackets = narrow(kMulticastPackets);
    out.broadcastPackets = narrow(kBroadcastPackets);
    out.currentUtilization = narrow(kCurrentUtilization);
    out.maxUtilization = narrow(kMaxUtilization);
    out.averageUtilization = narrow(kAverageUtilization);
    for (uint32_t band = 0; band < 7; ++band) {
        out.sizeBands[band] = Value(kFirstSizeBand + band);
    }
    out.totalErrors = narrow(kTotalErrors);
    // The order must match the bits of phyErrors: bit 0 is CRC, bit 7 is CV.
    uint32_t* const errors[kErrorBits] = {&out.crcErrors,      &out.alignmentErrors, &out.runtErrors,
                                          &out.fragmentErrors, &out.oversizeErrors,  &out.jabberErrors,
                                          &out.symbolErrors,   &out.cvErrors};
    for (unsigned bit = 0; bit < kErrorBits; ++bit) {
        *errors[bit] = narrow(kFirstError + bit);
    }
    out.firstFrameTime = Value(kFirstFrameTime);
    out.lastFrameTime = Value(kLastFrameTime);
}
