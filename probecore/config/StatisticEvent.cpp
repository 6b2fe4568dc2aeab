/*
 * Gives a statistic event sole ownership of its action: copies clone it, and replacing the action
 * or destroying the event deletes the old one.
 */
#include "probecore/include/StatisticEvent.h"

#include <wx/intl.h>

StatisticEvent::StatisticEvent() : name(_("Untitled event").ToStdWstring()) {}

StatisticEvent::StatisticEvent(const StatisticEvent& other) {
    *this = other;
}

StatisticEvent& StatisticEvent::operator=(const StatisticEvent& other) {
    if (this == &other) {
        return *this;
    }
    // Cloned before any field changes, so a Clone that throws leaves this event as it was.
    SetAction(other.action != nullptr ? other.action->Clone() : nullptr);
    name = other.name;
    severity = other.severity;
    actionKind = other.actionKind;
    statPid = other.statPid;
    sampleType = other.sampleType;
    relation = other.relation;
    threshold = other.threshold;
    duration = other.duration;
    enable = other.enable;
    return *this;
}

StatisticEvent::~StatisticEvent() {
    delete action;
}

void StatisticEvent::SetAction(ActionBase* newAction) {
    // Setting the pointer already held must not delete it.
    if (newAction != action) {
        delete action;
        action = newAction;
    }
}
