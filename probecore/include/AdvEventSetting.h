#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/ActionBase.h"
#include "probecore/include/PersistentID.h"
#include "probecore/include/ProbeCoreExport.h"

// One preference of an advanced event: the key of one of its parameters and the
// value the user chose, as text.
struct PreferencePair {
    std::wstring name;
    std::wstring value;

    bool operator==(const PreferencePair&) const = default;
};

// The user's choices for one advanced event. Owns its action; copies get their own
// clone of it.
class PROBECORE_API AdvEventSetting {
public:
    AdvEventSetting() = default;
    AdvEventSetting(const AdvEventSetting& other);
    AdvEventSetting& operator=(const AdvEventSetting& other);
    ~AdvEventSetting();

    // Replaces the own action by action (owned from now on; null for none).
    void SetAction(ActionBase* action);

    PersistentID eventPid;  // the event: its module key and event number
    uint32_t severity = 1;  // one flag: 1 Informational, 2 Minor, 4 Major, 8 Severe
    bool enable = true;
    ActionKind actionKind = ACTION_KIND_GLOBAL;
    ActionBase* action = nullptr;             // the own action, owned; may be null
    std::vector<PreferencePair> preferences;  // in the order they were set
};
