/*
 * Gives each setting sole ownership of its action: copying clones it, replacing or destroying the
 * setting's action frees it.
 */
#include "probecore/include/AdvEventSetting.h"

AdvEventSetting::AdvEventSetting(const AdvEventSetting& other) {
    *this = other;
}

AdvEventSetting& AdvEventSetting::operator=(const AdvEventSetting& other) {
    if (this == &other) {
        return *this;
    }
    SetAction(other.action != nullptr ? other.action->Clone() : nullptr);
    eventPid = other.eventPid;
    severity = other.severity;
    enable = other.enable;
    actionKind = other.actionKind;
    preferences = other.preferences;
    return *this;
}

AdvEventSetting::~AdvEventSetting() {
    delete action;
}

void AdvEventSetting::SetAction(ActionBase* newAction) {
    // Handing back the action already held changes nothing; deleting it would leave a dangling
    // pointer.
    if (newAction != action) {
        delete action;
        action = newAction;
    }
}
