#pragma once

#include <vector>

#include "probecore/include/ActionBase.h"
#include "probecore/include/ConfigBase.h"
#include "probecore/include/ProbeCoreExport.h"

// The settings shared by all events ("eventsetting.xml"): the global actions, the
// action queue's capacity, how many events the log keeps and what a full log does,
// the minimum interval between two raisings of one packet event, and whether actions
// run for trace files. Each event manager reads them once, when it is built.
// The setters store any value; the options page keeps them in range, and a load
// brings the queue capacity and the event count into range.
class PROBECORE_API IEventSetting : public ConfigBase {
public:
    // The global actions, each running for the severities of its own mask. The list
    // stays the component's: callers read it (or Clone) and never delete its actions.
    virtual const std::vector<ActionBase*>& GetActions() const = 0;
    virtual int GetMaxPendingActions() const = 0;
    virtual int GetMaxEvents() const = 0;
    // 0: a full log discards the new event; otherwise it overwrites the oldest.
    virtual int GetFullBehavior() const = 0;
    // Seconds.
    virtual int GetMinInterval() const = 0;
    virtual bool IsDisableTraceAction() const = 0;

    // Replaces the global actions with clones of actions (null entries are skipped);
    // actions stay the caller's, and may be the component's own list. Always marks
    // the component changed.
    virtual void SetActions(const std::vector<ActionBase*>& actions) = 0;
    // These mark the component changed only when the value changes.
    virtual void SetMaxPendingActions(int count) = 0;
    virtual void SetMaxEvents(int count) = 0;
    virtual void SetFullBehavior(int behavior) = 0;
    virtual void SetMinInterval(int seconds) = 0;
    // Appends action and takes it over (null is ignored); marks the component changed.
    virtual void AddAction(ActionBase* action) = 0;
    virtual void SetDisableTraceAction(bool disable) = 0;
};
