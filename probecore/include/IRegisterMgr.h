#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "probecore/include/PersistentID.h"
#include "probecore/include/ProbeCoreExport.h"

// One adjustable value of an advanced event, set by its stored preference of the
// same key.
struct EventParameter {
    std::wstring key;  // e.g. "threshold"
    std::wstring title;
    uint32_t type = 0;             // 0 unsigned integer, 1 double
    uint32_t* variable = nullptr;  // the value it sets, owned by the registering processor
    uint32_t defaultValue = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
};

// The registry's description of one event an engine can raise.
struct EventInfo {
    uint32_t id = 0;        // module id << 16 | event number
    uint32_t severity = 1;  // default severity, one flag (1, 2, 4, 8)
    std::wstring name;      // also the event's description in the event log
    uint32_t threshold = 0;
    std::vector<EventParameter> parameters;
    bool enabled = true;  // default on/off
};

// The exported face of an engine's registry of modules, statistics and events. Owned
// by its engine; read on the GUI thread and while an engine is configured.
class PROBECORE_API IRegisterMgr {
public:
    virtual ~IRegisterMgr() = default;

    // Fills out with the module key and the number within the module of a statistic
    // or event id; false, out untouched, when the id's module is not registered.
    virtual bool ConvertToPersistentID(uint32_t id, PersistentID& out) = 0;
};
