#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "probecore/include/ExchangeConfig.h"
#include "probecore/include/IHistoryDataMgr.h"
#include "probecore/include/PersistentID.h"
#include "probecore/include/ProbeCoreExport.h"

// Unit of GraphSetting::durationValue.
enum DurationUnit : int32_t {
    DURATION_MINUTES = 0,
    DURATION_HOURS = 1,
    DURATION_DAYS = 2,
};

// One graph: statistics sampled every `interval` seconds and kept for the duration.
class GraphSetting {
public:
    std::wstring graphName;                // unique, compared exactly
    std::vector<PersistentID> statistics;  // drawn in this order
    int32_t interval = 1;                  // seconds between samples, at least 1
    int32_t durationValue = 8;             // in durationUnit, at least 1
    DurationUnit durationUnit = DURATION_HOURS;
    bool enable = true;  // sampled by engines built from now on

    // How long samples are kept.
    int64_t GetDurationMinutes() const {
        const int64_t unit = durationUnit == DURATION_DAYS ? 1440 : durationUnit == DURATION_HOURS ? 60 : 1;
        return unit * durationValue;
    }

    // The key of the history series that engines keep for statistic id of this
    // graph: the interval at least 1 s, the duration in minutes clamped to 32 bits
    // (never wrapped). The engine and the charts both key by it.
    HistoryKey GetHistoryKey(uint32_t id) const {
        const int64_t minutes = GetDurationMinutes();
        return HistoryKey{id, uint32_t(std::max<int32_t>(interval, 1)),
                          uint32_t(std::clamp<int64_t>(minutes, 0, std::numeric_limits<uint32_t>::max()))};
    }

    bool operator==(const GraphSetting&) const = default;
};

// The user's graphs ("graph.xml", exchange files "*.gph"), in the order they were
// added. Names are unique and compared exactly. Engines read the list when they are
// built, so an edit shows in the next engine. GUI thread only. A once-changed list
// stays marked, so it is written at every save-all.
class PROBECORE_API IGraphConfig : public ExchangeConfig {
public:
    static constexpr size_t kMaxGraphs = 500;
    // What the graph editor takes.
    static constexpr size_t kMaxNameLength = 100;    // characters, none IsRefusedNameCharacter
    static constexpr int32_t kMinInterval = 1;       // seconds
    static constexpr int32_t kMaxInterval = 600;     // seconds
    static constexpr int32_t kMinDuration = 1;       // duration units
    static constexpr int32_t kMaxDuration = 100000;  // duration units
    static constexpr uint64_t kMaxSamples = 172800;  // two days at one sample a second
    static constexpr size_t kMaxStatistics = 20;     // at least one
    // An exchange file larger than this is far beyond what kMaxGraphs graphs make
    // (a graph of twenty statistics writes about 3 KB) and is refused unread.
    static constexpr uint64_t kMaxImportBytes = 8u << 20;

    // ceil(duration in seconds / interval), in 64 bits so no duration wraps; an
    // interval below 1 reads as 1 and a duration below 0 as 0.
    static uint64_t GetSampleCount(const GraphSetting& graph);
    // Whether the graph editor would store graph as it is: its name, interval,
    // duration and unit in range, 1 to kMaxStatistics statistics none listed twice,
    // and at most kMaxSamples samples.
    static bool IsEditable(const GraphSetting& graph);

    // Writes the listed graphs of the given names, each once, in the given order;
    // names not listed are skipped. False for no names (no file is written) or a
    // failed write (logged). The list and the changed flag are not touched.
    virtual bool Export(const std::string& path, const std::vector<std::wstring>& names) = 0;
    // An import (ExchangeConfig, files of at most kMaxImportBytes) merges the file: a
    // graph with a listed name overwrites that graph in place, others are appended while
    // the list has room (the rest is dropped with one log line; overwrites later in the
    // file still apply); a graph that is not IsEditable is refused and counted invalid.

    // The list itself; change it only through this component.
    virtual std::vector<GraphSetting>& GetGraphs() = 0;
    // A copy of the listed graph of that name in out; false (out untouched) when none.
    virtual bool GetGraph(const std::wstring& name, GraphSetting& out) = 0;
    // Appends a copy; false when the list is full or the name is taken.
    virtual bool AddGraph(const GraphSetting& graph) = 0;
    // Overwrites the graph named oldName in place; false when the new name is another
    // listed graph's or no graph is named oldName.
    virtual bool ModifyGraph(const std::wstring& oldName, const GraphSetting& graph) = 0;
    virtual bool DeleteGraph(const std::wstring& name) = 0;
    // Sets `enable` of every graph; always true.
    virtual bool EnableAllGraphs(bool enable) = 0;
};
