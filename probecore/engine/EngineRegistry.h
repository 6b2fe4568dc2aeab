#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "probecore/include/AdvEventSetting.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/PersistentID.h"
#include "probecore/include/ProbeCoreExport.h"
#include "probecore/include/StatisticId.h"

// One registered statistic module.
struct ModuleInfo {
    uint32_t id = 0;
    std::wstring key;    // stable text kept in PersistentIDs, e.g. "phy.general"
    std::wstring title;  // display text
};

// One registered statistic.
struct StatisticInfo {
    StatisticId id = 0;
    std::wstring name;
    uint32_t type = COUNTER_COUNT;  // CounterKind
    std::wstring unit;              // CounterDef::unit
};

// The catalogue of the modules, statistics and events an engine's processors
// offer, and the conversion between their numeric ids and PersistentIDs. One per
// engine, owned by it.
// Filled on the thread that builds and configures the engine, before packets flow;
// afterwards only read (GUI and packet threads, no lock), except ConfigureEvent
// while the configuration is applied.
class PROBECORE_API EngineRegistry {
public:
    EngineRegistry();
    ~EngineRegistry();
    EngineRegistry(const EngineRegistry&) = delete;
    EngineRegistry& operator=(const EngineRegistry&) = delete;

    // False, logged, when the key is registered already. An id registered twice
    // under different keys keeps resolving to its first module.
    bool RegisterModule(uint32_t module, const wchar_t* key, const wchar_t* title);
    // False, logged, when module << 16 | counter is registered already. The module
    // need not be registered.
    bool RegisterStatistic(uint32_t module, uint32_t counter, const wchar_t* name, uint32_t type,
                           const wchar_t* unit = L"");
    // The new event, enabled; an id registered already is logged and its first
    // record returned unchanged.
    EventInfo* RegisterEvent(uint32_t module, uint32_t event, const wchar_t* name, uint32_t severity);

    // A processor's tables (StatisticId.h), titles and names translated unless the
    // row says not; each row as RegisterModule / RegisterStatistic.
    void RegisterModules(std::span<const ModuleDef> modules);
    void RegisterStatistics(std::span<const CounterDef> counters);

    // Title of the module id >> 16; empty when not registered.
    std::wstring GetModuleTitle(StatisticId id) const;
    // Empty when not registered.
    std::wstring GetStatisticName(StatisticId id) const;
    // CounterKind; COUNTER_COUNT when not registered.
    uint32_t GetStatisticType(StatisticId id) const;
    // The unit registered with it; empty when none or not registered.
    std::wstring GetStatisticUnit(StatisticId id) const;
    // "Physical Layer", "Net/Transport Layer" or "Application Layer", translated.
    std::wstring GetLayerName(StatisticId id) const;
    // Layer name ">>" module title ">>" statistic name; empty when either is missing.
    std::wstring GetStatisticFullName(StatisticId id) const;

    // {module key, id & 0xFFFF}; false when the module is not registered. Serves
    // statistic and event ids alike (the number is not looked up).
    bool ToPersistentID(uint32_t id, PersistentID& out) const;
    // The registered statistic / event of pid; false when the module key or the
    // statistic / event is unknown.
    bool ConvertToTrueID(const PersistentID& pid, uint32_t& id) const;
    bool ConvertToTrueEventID(const PersistentID& pid, uint32_t& id) const;

    // Applies an advanced event's stored setting: its enabled flag and, when
    // enabled, each preference to the first parameter of the same key (text that
    // does not parse leaves the value). False when the event is not registered.
    bool ConfigureEvent(EventId id, bool enabled, const std::vector<PreferencePair>& parameters);

    // The registered event of id; null when unknown.
    EventInfo* FindEvent(EventId id) const;

    const std::vector<ModuleInfo>& GetModules() const { return m_modules; }
    const std::vector<StatisticInfo>& GetStatistics() const { return m_statistics; }
    const std::vector<EventInfo*>& GetEvents() const { return m_eventList; }

private:
    const ModuleInfo* FindModule(uint32_t module) const;
    // module id of pid's key << 16 | its number; false for an unknown key.
    bool ResolveId(const PersistentID& pid, uint32_t& id) const;

    std::vector<ModuleInfo> m_modules;
    std::vector<StatisticInfo> m_statistics;
    std::vector<std::unique_ptr<EventInfo>> m_events;  // owns the records
    std::vector<EventInfo*> m_eventList;               // the same, as handed out
    std::unordered_map<uint32_t, size_t> m_moduleById;
    std::unordered_map<std::wstring, size_t> m_moduleByKey;
    std::unordered_map<StatisticId, size_t> m_statisticById;
    std::unordered_map<EventId, EventInfo*> m_eventById;
};
