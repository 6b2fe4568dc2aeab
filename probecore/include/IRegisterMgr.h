#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "probecore/include/PersistentID.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/StatisticId.h"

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

// The registry's description of one event an engine can raise. Owned by the
// engine's registry; processors keep the pointer RegisterEvent gave them.
struct PROBECORE_API EventInfo {
    uint32_t id = 0;        // EventId: module id << 16 | event number
    uint32_t severity = 1;  // default severity, one flag (1, 2, 4, 8)
    std::wstring name;      // also the event's description in the event log
    uint32_t threshold = 0; // what RaiseEventOverThreshold compares against
    std::vector<EventParameter> parameters;
    bool enabled = true;  // default on/off

    // Appends {key, title, type 0, variable, default = *variable now, minimum,
    // maximum}. Called by the registering processor while the engine is built.
    static void AddParameter(EventInfo* event, const wchar_t* key, const wchar_t* title, uint32_t* variable,
                             uint32_t minimum, uint32_t maximum);
};

// The exported face of an engine's registry of modules, statistics and events
// (RegisterMgrLocal). Owned by the engine facade; valid while its engine lives.
// The registry is filled before packets flow; afterwards every method only reads
// and may be called from the GUI thread while the packet thread runs.
class PROBECORE_API IRegisterMgr {
public:
    virtual ~IRegisterMgr() = default;

    // Clears out, then appends (module id, title) of every module in registration order.
    virtual void GetModules(std::vector<std::pair<uint32_t, std::wstring>>& out) = 0;
    // Clears out, then appends (StatisticId, name) of every statistic in registration order.
    virtual void GetStatistics(std::vector<std::pair<uint32_t, std::wstring>>& out) = 0;
    // "<layer>>><module title>>><name>"; empty when the id does not convert, or the
    // module or the statistic is not registered.
    virtual std::wstring GetStatisticFullName(const PersistentID& pid) = 0;
    virtual std::wstring GetStatisticFullName(StatisticId id) = 0;
    // The statistic's name; empty when unknown.
    virtual std::wstring GetStatisticName(StatisticId id) = 0;
    // Fills out with the module key and the number within the module of a statistic
    // or event id; false, out untouched, when the id's module is not registered.
    virtual bool ConvertToPersistentID(uint32_t id, PersistentID& out) = 0;
    // The StatisticId of pid; false when its module or statistic is not registered.
    virtual bool ConvertToTrueID(const PersistentID& pid, uint32_t& id) = 0;
    // CounterKind of the statistic; false when pid does not convert.
    virtual bool GetStatisticType(const PersistentID& pid, uint32_t& type) = 0;
    // What the statistic's values are written with after their number, as its
    // processor registered it ("%" for a utilisation); empty for none, and when
    // the statistic is not registered.
    virtual std::wstring GetStatisticUnit(const PersistentID& pid) = 0;
    virtual std::wstring GetStatisticUnit(StatisticId id) = 0;
    // Every registered event, in registration order.
    virtual const std::vector<EventInfo*>& GetEvents() = 0;
};
