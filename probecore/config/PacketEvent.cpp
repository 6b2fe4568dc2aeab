/*
 * Gives a packet event sole ownership of its action and rules: copying clones both, and the
 * destructor frees both. The copy constructor relies on assignment, so a new field needs adding
 * only in operator=.
 */
#include "probecore/include/PacketEvent.h"

#include <utility>

#include <wx/intl.h>

#include "probecore/include/RuleData.h"

PacketEvent::PacketEvent() : name(_("Untitled event").ToStdWstring()) {}

PacketEvent::PacketEvent(const PacketEvent& other) {
    *this = other;
}

PacketEvent& PacketEvent::operator=(const PacketEvent& other) {
    if (this == &other) {
        return *this;
    }
    SetAction(other.action != nullptr ? other.action->Clone() : nullptr);
    std::vector<RuleData*> copies;
    copies.reserve(other.rules.size());
    for (const RuleData* rule : other.rules) {
        copies.push_back(rule->Clone(true));
    }
    DeleteRules();
    rules = std::move(copies);
    name = other.name;
    severity = other.severity;
    belongsTo = other.belongsTo;
    actionKind = other.actionKind;
    enable = other.enable;
    return *this;
}

PacketEvent::~PacketEvent() {
    delete action;
    DeleteRules();
}

void PacketEvent::SetAction(ActionBase* newAction) {
    // Handing in the action already held changes nothing; deleting it first would leave the member
    // pointing at freed memory.
    if (newAction != action) {
        delete action;
        action = newAction;
    }
}

void PacketEvent::DeleteRules() {
    for (RuleData* rule : rules) {
        delete rule;
    }
    rules.clear();
}
