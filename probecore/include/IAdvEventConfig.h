#pragma once

#include "probecore/include/AdvEventSetting.h"
#include "probecore/include/ConfigBase.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/ProbeCoreExport.h"

// The user's choices for the advanced events that the engine's analyses raise
// ("advancedevent.xml"): one setting per event that has been looked at, found by the
// event's persistent id. Converting an event's id needs the live monitor's engine.
class PROBECORE_API IAdvEventConfig : public ConfigBase {
public:
    // The setting of event, never null; created from the event's defaults on first
    // request without marking the component changed (it is written with a later
    // change). When the event's id cannot be converted (no live engine, or its module
    // is not registered) it is logged and the answer is a disabled setting with the
    // event's severity and no module text, which is not stored and is reset by the
    // next such call. The pointer stays valid until the next Load; callers that keep
    // a setting take a copy.
    virtual AdvEventSetting* GetEventSettingEx(const EventInfo& event) = 0;
    // Stores a copy of setting under its eventPid, replacing a stored one in place
    // but keeping its enable (on/off changes only through EnableEvent). Marks the
    // component changed.
    virtual void SetEventSetting(const AdvEventSetting& setting) = 0;
    // Sets the event's enable, creating its setting when needed, and marks the
    // component changed. False when the event's id cannot be converted.
    virtual bool EnableEvent(const EventInfo& event, bool enable) = 0;
};
