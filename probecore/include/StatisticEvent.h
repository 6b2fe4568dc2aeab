#pragma once

#include <cstdint>
#include <string>

#include "probecore/include/ActionBase.h"
#include "probecore/include/PersistentID.h"
#include "probecore/include/ProbeCoreExport.h"

// One statistic event: raised when a statistic stays above, or below, a threshold
// for a number of seconds. Owns its action; copies get their own clone of it.
class PROBECORE_API StatisticEvent {
public:
    // The defaults: the translated "Untitled event", Informational, the global actions,
    // no statistic, rate above 10.0 for 5 seconds, enabled.
    StatisticEvent();
    StatisticEvent(const StatisticEvent& other);
    StatisticEvent& operator=(const StatisticEvent& other);
    ~StatisticEvent();

    // Replaces the own action by action (owned from now on; null for none).
    void SetAction(ActionBase* action);

    std::wstring name;      // unique in its list, compared exactly
    uint32_t severity = 1;  // one flag: 1 Informational, 2 Minor, 4 Major, 8 Severe
    ActionKind actionKind = ACTION_KIND_GLOBAL;
    ActionBase* action = nullptr;  // the own action, owned; may be null
    PersistentID statPid;          // the statistic watched; an empty module text: none chosen
    int32_t sampleType = 0;        // 0 the rate per second, 1 the total value
    int32_t relation = 0;          // 0 the sample must be greater than the threshold, 1 less
    double threshold = 10.0;
    uint32_t duration = 5;  // seconds the condition must hold
    bool enable = true;
};
