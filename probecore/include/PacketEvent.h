#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/ActionBase.h"
#include "probecore/include/ProbeCoreExport.h"

class RuleData;

// One packet event: raised when a packet matches its filter rules. Owns its action
// and its rules; copies get their own clone of the action and deep copies of the rules.
class PROBECORE_API PacketEvent {
public:
    // The defaults: the translated "Untitled event", Informational, the application
    // layer, the global actions, no rules, enabled.
    PacketEvent();
    PacketEvent(const PacketEvent& other);
    PacketEvent& operator=(const PacketEvent& other);
    ~PacketEvent();

    // Replaces the own action by action (owned from now on; null for none).
    void SetAction(ActionBase* action);
    // Deletes every rule and empties the list.
    void DeleteRules();

    std::wstring name;      // unique in its list, compared exactly
    uint32_t severity = 1;  // one flag: 1 Informational, 2 Minor, 4 Major, 8 Severe
    int32_t belongsTo = 0;  // the layer it is reported under: 0 application, 1 net/transport, 2 physical
    ActionKind actionKind = ACTION_KIND_GLOBAL;
    ActionBase* action = nullptr;  // the own action, owned; may be null
    std::vector<RuleData*> rules;  // owned; a packet must match one of them, as in a filter
    bool enable = true;
};
