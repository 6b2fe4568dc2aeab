#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "probecore/include/ProbeCoreExport.h"

struct EventLog;

namespace boost::serialization {
class access;
}

// The kinds of event action; stored as these numbers.
enum ActionType : int32_t {
    ACTION_SOUND = 0,
    ACTION_EXECUTE = 1,
    ACTION_EMAIL = 2,
};

// Which actions an event runs; stored as these numbers.
enum ActionKind : int32_t {
    ACTION_KIND_GLOBAL = 0,  // the global actions whose severity mask holds the event's severity
    ACTION_KIND_NONE = 1,
    ACTION_KIND_OWN = 2,  // the event's own action
};

// An event's severity is one flag: 1 Informational, 2 Minor, 4 Major, 8 Severe; an
// action's severity mask combines them.
inline bool IsSeverityFlag(uint32_t severity) {
    return severity == 1 || severity == 2 || severity == 4 || severity == 8;
}

// An event action with its parameters: what the system does when an event is raised.
// Whoever holds an action owns it; copies are made with Clone. The configuration
// stores actions through ActionBase pointers, each under its class's export name.
class PROBECORE_API ActionBase {
public:
    ActionBase() = default;
    ActionBase(const ActionBase&) = default;
    virtual ~ActionBase();

    virtual ActionType GetType() const = 0;
    // The translated kind followed by ": " and the action's main parameter.
    virtual wxString GetDescription() const = 0;
    // A new copy of the same class with every field; the caller owns it.
    virtual ActionBase* Clone() const = 0;
    // Whether running the action reads the event record.
    virtual bool NeedEventLog() const;
    // Runs the action for record (null when NeedEventLog is false); true on success.
    // Action thread only; may block it, but every wait is bounded and gives up once
    // the action thread is asked to stop. Failures are logged.
    virtual bool DoAction(const EventLog* record) const = 0;

    // The severity flags for which a global action runs; 0 on construction and not
    // consulted for an event's own action.
    uint32_t GetSeverity() const { return m_severity; }
    void SetSeverity(uint32_t severity) { m_severity = severity; }

protected:
    ActionBase& operator=(const ActionBase&) = default;

    // The template with "%d" description, "%t" time, "%s" severity, "%H"/"%P" destination
    // address/port, "%h"/"%p" source address/port ("N/A" when none), "%T" type and "%l"
    // layer replaced from record; any other "%" pair stays as it is. A null record
    // leaves the template unchanged.
    static std::wstring FormatEventLog(const EventLog* record, const std::wstring& pattern);

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    uint32_t m_severity = 0;
};
