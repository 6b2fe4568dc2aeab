#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

// One series of the history: a statistic sampled every interval seconds, kept
// for duration minutes. Series are found by the whole key.
struct HistoryKey {
    uint32_t id = 0;        // StatisticId
    uint32_t interval = 1;  // seconds between samples
    uint32_t duration = 0;  // minutes kept

    bool operator<(const HistoryKey& other) const {
        return std::tie(id, interval, duration) < std::tie(other.id, other.interval, other.duration);
    }
    bool operator==(const HistoryKey&) const = default;
};

struct HistorySample {
    double value = 0.0;
    uint32_t time = 0;  // seconds since 1970-01-01 00:00 UTC
};

// The sampled series of one engine, as the graphs read them. Owned by the engine
// facade. GUI thread; reads take the manager's lock for the copy.
class PROBECORE_API IHistoryDataMgr {
public:
    virtual ~IHistoryDataMgr() = default;

    // The series index of key, -1 when no series has it.
    virtual int FindHistory(const HistoryKey& key) const = 0;
    // Copies series index, oldest sample first, into out and its version into
    // version, unless version already equals the series' version (nothing new:
    // false, out untouched). An index past the last series: false.
    virtual bool GetHistoryData(uint32_t index, std::vector<HistorySample>& out, uint32_t& version) = 0;
    // Empties every series; keys, capacities and types stay.
    virtual void ResetHistory() = 0;
};
