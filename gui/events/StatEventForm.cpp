/*
 * Holds the values of a statistic event in the shape the editor's controls need, without any
 * window. The constructor takes over a record and replaces each unusable value by the default, so
 * the controls start within their limits. WriteTo converts back to the record's types. The
 * registry is passed in at each question about the statistic and may be null.
 */
#include "gui/events/StatEventForm.h"

#include <wx/intl.h>

#include <cmath>

#include "basekit/VaeUtil.h"
#include "gui/base/EditorHelpers.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/StatisticEvent.h"
#include "probecore/include/StatisticId.h"

namespace {

// The defaults of a new statistic event, made once per run.
const StatisticEvent& NewEvent() {
    static const StatisticEvent defaults;
    return defaults;
}

int SeverityIndexOf(uint32_t severity) {
    // By the lowest set bit; a flag without one of the four (0, 16) starts as
    // Informational.
    const int index = VaeUtil::ZeroBitsOnRight(severity);
    return index <= 3 ? index : 0;
}

}  // namespace

StatEventForm::StatEventForm(const StatisticEvent* event) {
    const StatisticEvent& from = event != nullptr ? *event : NewEvent();
    const StatisticEvent& defaults = NewEvent();
    name = wxString(from.name);
    severityIndex = SeverityIndexOf(from.severity);
    // The kind comes from a stored record and may lie outside the known range, so it is checked
    // before use.
    actionKind = from.actionKind >= ACTION_KIND_GLOBAL && from.actionKind <= ACTION_KIND_OWN
                     ? static_cast<int>(from.actionKind)
                     : static_cast<int>(defaults.actionKind);
    // Taken over unchecked: whether it is known depends on the registry, which NameStatistic asks
    // later.
    statistic = from.statPid;
    sampleType = from.sampleType == SAMPLE_TOTAL        ? SAMPLE_TOTAL
                 : from.sampleType == SAMPLE_PER_SECOND ? SAMPLE_PER_SECOND
                                                        : defaults.sampleType;
    relation = from.relation == 0 || from.relation == 1 ? from.relation : defaults.relation;
    // A value out of range becomes the default, not the nearest limit; infinity and NaN are caught
    // too.
    threshold =
        std::isfinite(from.threshold) && from.threshold >= kMinThreshold && from.threshold <= kMaxThreshold
            ? from.threshold
            : defaults.threshold;
    // Compared as unsigned before the cast to int, so a huge stored duration is rejected and
    // cannot turn negative.
    duration = from.duration >= static_cast<uint32_t>(kMinDuration) &&
                       from.duration <= static_cast<uint32_t>(kMaxDuration)
                   ? static_cast<int>(from.duration)
                   : static_cast<int>(defaults.duration);
}

wxString StatEventForm::NameMessage() {
    return wxString::Format(_("The length of event name should be 1 - %d."), kMaxNameLength);
}

wxString StatEventForm::UnknownStatisticText() {
    return _("The module this statistic belongs to is not enabled");
}

StatEventForm::StatisticText StatEventForm::NameStatistic(IRegisterMgr* registry) const {
    if (!HasStatistic()) {
        return {};
    }
    const std::wstring full =
        registry != nullptr ? registry->GetStatisticFullName(statistic) : std::wstring();
    // No registry and a statistic the registry cannot name end alike, with the notice and known
    // set to false.
    if (full.empty()) {
        return {UnknownStatisticText(), false};
    }
    return {wxString(full), true};
}

bool StatEventForm::NeedsTotal(IRegisterMgr* registry) const {
    uint32_t type = 0;
    // The order of the tests counts: the registry is used only when present, and type is read only
    // after the lookup has succeeded. A sample that is already a total gives false, so
    // ApplySampleRule has nothing to report.
    return HasStatistic() && registry != nullptr && sampleType != SAMPLE_TOTAL &&
           registry->GetStatisticType(statistic, type) && type == COUNTER_VALUE;
}

void StatEventForm::WriteTo(StatisticEvent& event) const {
    event.name = name.ToStdWstring();
    // Turns the position back into a flag, 3 into 8; it relies on severityIndex staying within 0
    // to 3. The action object and the enable flag are not written here.
    event.severity = 1u << severityIndex;
    event.actionKind = static_cast<ActionKind>(actionKind);
    event.statPid = statistic;
    event.sampleType = sampleType;
    event.relation = relation;
    event.threshold = threshold;
    event.duration = static_cast<uint32_t>(duration);
}
