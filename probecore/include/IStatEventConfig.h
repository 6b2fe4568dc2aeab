#pragma once

#include <string>
#include <vector>

#include "probecore/include/ConfigBase.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/StatisticEvent.h"

// The user's statistic events ("statisticevent.xml", default "statisticevent.dft",
// exchange files "*.sevt"): at most 500, with unique names compared exactly.
// Refused edits return false and leave their reason in GetLastError. Once changed,
// the component stays marked (also after Save) and is written at every save-all.
class PROBECORE_API IStatEventConfig : public ConfigBase {
public:
    // Writes the named events, in the order of names, to an exchange file; names
    // without an event and repeated names are skipped. False for an empty names list
    // (no file is written) or when writing fails. The events stay the component's.
    virtual bool Export(const std::string& path, const std::vector<std::wstring>& names) = 0;
    // Merges an exchange file: an event named like a listed one is replaced in place,
    // the others are appended up to the limit and the rest dropped with one log line.
    // False, list unchanged, when the file cannot be read.
    virtual bool Import(const std::string& path) = 0;
    // The events in list order, owned by the component. A pointer stays valid until
    // that event is deleted or the next Load (edits and imports assign in place).
    virtual const std::vector<StatisticEvent*>& GetEvents() const = 0;
    // Appends a copy of event.
    virtual bool AddEvent(const StatisticEvent& event) = 0;
    // Assigns event to the listed event named oldName, in place.
    virtual bool ModifyEvent(const std::wstring& oldName, const StatisticEvent& event) = 0;
    virtual bool DeleteEvent(const std::wstring& name) = 0;
    // Marks the component changed also when the value does not change.
    virtual bool EnableEvent(const std::wstring& name, bool enable) = 0;
    // Marks the component changed, also for an empty list.
    virtual void EnableAllEvents(bool enable) = 0;
};
