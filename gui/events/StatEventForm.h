#pragma once

// What the statistic event editor edits and decides, without a window: the
// values of one statistic event as its controls show them (stored values out of
// range shown as the defaults), the name check, the naming of the statistic in
// the running engine and the rule that a real-time statistic is sampled as a
// total. GUI thread (texts are translated when made).

#include <wx/string.h>

#include <cstdint>

#include "probecore/include/IStatEventConfig.h"
#include "probecore/include/PersistentID.h"

class IRegisterMgr;
class StatisticEvent;

class StatEventForm {
public:
    static constexpr int kMaxNameLength = int(IStatEventConfig::kMaxNameLength);
    static constexpr double kMinThreshold = 1.0;
    static constexpr double kMaxThreshold = 100000000.0;
    static constexpr int kMinDuration = 1;
    static constexpr int kMaxDuration = 86400;
    enum { SAMPLE_PER_SECOND = 0, SAMPLE_TOTAL = 1 };

    // From a copy of event's values; null starts from the defaults of a new
    // statistic event. The severity is the flag's lowest set bit; a stored
    // severity without one of the four bits, or a sample type, relation,
    // threshold or duration out of its range, starts as the default (and is
    // written back valid).
    explicit StatEventForm(const StatisticEvent* event);

    // The name field's message ("... 1 - 100."); its check is IsEditableName.
    static wxString NameMessage();

    // The statistic field's text: the statistic's full name in registry's engine,
    // known; or the notice that its module is not enabled there (also without a
    // registry, before monitoring starts), not known. Empty and known when no
    // statistic is chosen.
    struct StatisticText {
        wxString text;
        bool known = true;
    };
    StatisticText NameStatistic(IRegisterMgr* registry) const;
    // "The module this statistic belongs to is not enabled".
    static wxString UnknownStatisticText();
    // A real-time statistic (a rate or a utilisation value) can only be sampled as
    // a total: true when the chosen statistic is one and the sample type is not
    // "Total".
    bool NeedsTotal(IRegisterMgr* registry) const;

    bool HasStatistic() const { return !statistic.mod.empty(); }
    // Writes every value but the action and the enable flag into event.
    void WriteTo(StatisticEvent& event) const;

    wxString name;
    int severityIndex = 0;  // 0 Informational to 3 Severe
    int actionKind = 0;
    PersistentID statistic;
    int sampleType = SAMPLE_PER_SECOND;
    int relation = 0;  // 0 exceed, 1 not exceed
    double threshold = 10.0;
    int duration = 5;  // seconds
};
