#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "probecore/include/ExchangeConfig.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/StatisticEvent.h"

// The user's statistic events ("statisticevent.xml", default "statisticevent.dft",
// exchange files "*.sevt"): at most 500, with unique names compared exactly.
// Refused edits return false and leave their reason in GetLastError. Once changed,
// the component stays marked (also after Save) and is written at every save-all.
class PROBECORE_API IStatEventConfig : public ExchangeConfig {
public:
    // What the statistic event editor takes: a name of 1 to kMaxNameLength
    // characters none IsRefusedNameCharacter (the values it keeps in range are
    // brought into range when read).
    static constexpr size_t kMaxNameLength = 100;
    static bool IsEditable(const StatisticEvent& event);
    // An exchange file larger than this is far beyond what 500 events make and is
    // refused unread.
    static constexpr uint64_t kMaxImportBytes = 16u << 20;

    // Writes the named events, in the order of names, to an exchange file; names
    // without an event and repeated names are skipped. False for an empty names list
    // (no file is written) or when writing fails. The events stay the component's.
    virtual bool Export(const std::string& path, const std::vector<std::wstring>& names) = 0;
    // An import (ExchangeConfig, files of at most kMaxImportBytes) merges the file: an
    // event named like a listed one is replaced in place, the others are appended up to
    // the limit and the rest dropped with one log line; an event that is not IsEditable
    // is refused and counted invalid.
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
