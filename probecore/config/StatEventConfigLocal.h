/*
 * Passes itself to the list template as its first argument, so the template can reach the root
 * name, limit text and range check at compile time, without virtual calls.
 */
#pragma once

#include <string>

#include "probecore/config/EventListConfig.h"
#include "probecore/include/IStatEventConfig.h"
#include "probecore/include/ProbeCoreExport.h"

// The statistic events, "statisticevent.xml" (root "stat_event_config").
class PROBECORE_API StatEventConfigLocal
    : public EventListConfig<StatEventConfigLocal, IStatEventConfig, StatisticEvent> {
public:
    static constexpr const char* kRoot = "stat_event_config";
    static constexpr const char* kLimitLine = "The number of statistic events exceeds the limit (%d)";

    static void CheckRanges(const std::string& path, StatisticEvent& event);
};
