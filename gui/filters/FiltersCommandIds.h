#pragma once

// The ids of the filter editors' windows and commands, inside the range of
// IdOwner::Filters. The rule editor is embedded in the filter and packet event
// editors, whose own tools pass through it, so its ids must meet nobody else's.
// The rule dialogs number their controls themselves (a dialog stops the climb of
// events).

#include "gui/base/CommandIds.h"
#include "probecore/include/RuleData.h"

enum FiltersCommandId {
    ID_RULE_TREE = CommandIdBase(IdOwner::Filters),
    ID_RULE_AND,
    ID_RULE_OR,
    ID_RULE_NOT,
    ID_RULE_ICON,
    ID_RULE_SUMMARY,
    // The add menu: one entry per rule kind, kind = id - ID_RULE_ADD_FIRST.
    ID_RULE_ADD_FIRST,
    ID_RULE_ADD_LAST = ID_RULE_ADD_FIRST + static_cast<int>(RULE_ERROR),
    ID_FILTERS_NEXT,  // the next free id of the folder
};

static_assert(CommandIdInRange(IdOwner::Filters, ID_FILTERS_NEXT), "filter ids leave their range");
