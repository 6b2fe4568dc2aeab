/*
 * Lets callers work against the IRegisterMgr interface while the registry of an engine does the
 * lookups.
 */
#pragma once

#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/ProbeCoreExport.h"

// Naming the class is enough here, as only a pointer is stored; the .cpp includes the full type.
class EngineRegistry;

// IRegisterMgr over one engine's registry; holds only the pointer. Created and
// deleted by the engine facade, which outlives nothing of the registry.
class PROBECORE_API RegisterMgrLocal : public IRegisterMgr {
public:
    // The pointer is stored unchecked and every method dereferences it, so it must not be null.
    explicit RegisterMgrLocal(const EngineRegistry* registry) : m_registry(registry) {}

    void GetModules(std::vector<std::pair<uint32_t, std::wstring>>& out) override;
    void GetStatistics(std::vector<std::pair<uint32_t, std::wstring>>& out) override;
    std::wstring GetStatisticFullName(const PersistentID& pid) override;
    std::wstring GetStatisticFullName(StatisticId id) override;
    std::wstring GetStatisticName(StatisticId id) override;
    bool ConvertToPersistentID(uint32_t id, PersistentID& out) override;
    bool ConvertToTrueID(const PersistentID& pid, uint32_t& id) override;
    bool GetStatisticType(const PersistentID& pid, uint32_t& type) override;
    std::wstring GetStatisticUnit(const PersistentID& pid) override;
    std::wstring GetStatisticUnit(StatisticId id) override;
    const std::vector<EventInfo*>& GetEvents() override;

private:
    // Not owned, and const, so only const methods of the registry can be called.
    const EngineRegistry* m_registry;
};
