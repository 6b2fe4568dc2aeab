/*
 * Supplies what the shared event list leaves to statistic events: which names count as editable,
 * and the bounds their numeric fields are held to.
 */
#include "probecore/config/StatEventConfigLocal.h"

#include "probecore/config/EventArchive.h"
#include "probecore/config/EventListConfigImpl.h"
#include "probecore/include/EditableName.h"

template class EventListConfig<StatEventConfigLocal, IStatEventConfig, StatisticEvent>;

bool IStatEventConfig::IsEditable(const StatisticEvent& event) {
    return IsEditableName(event.name, kMaxNameLength);
}

void StatEventConfigLocal::CheckRanges(const std::string& path, StatisticEvent& event) {
    EventArchive::CheckSeverity(path, "event.severity", event.severity);
    EventArchive::CheckActionKind(path, "event.actionKind", event.actionKind);
    // Only 0 and 1 are in range for sampleType and for relation.
    ConfigArchive::Clamp(path, "event.sampleType", event.sampleType, 0, 1);
    ConfigArchive::Clamp(path, "event.relation", event.relation, 0, 1);
}
