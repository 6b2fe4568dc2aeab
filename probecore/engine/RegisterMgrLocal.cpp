/*
 * Answers queries about modules, statistics and events by asking the registry, and keeps no
 * results of its own. Name, unit and type queries by persistent ID first have the registry turn it
 * into the numeric ID, then ask by that number. If the conversion fails, the caller gets an empty
 * text or false.
 */
#include "probecore/engine/RegisterMgrLocal.h"

#include "probecore/engine/EngineRegistry.h"

// Replaces whatever out held with pairs of ID and title, in the registry's order.
void RegisterMgrLocal::GetModules(std::vector<std::pair<uint32_t, std::wstring>>& out) {
    out.clear();
    for (const ModuleInfo& module : m_registry->GetModules()) {
        out.emplace_back(module.id, module.title);
    }
}

void RegisterMgrLocal::GetStatistics(std::vector<std::pair<uint32_t, std::wstring>>& out) {
    out.clear();
    for (const StatisticInfo& statistic : m_registry->GetStatistics()) {
        out.emplace_back(statistic.id, statistic.name);
    }
}

std::wstring RegisterMgrLocal::GetStatisticFullName(const PersistentID& pid) {
    uint32_t id = 0;
    return m_registry->ConvertToTrueID(pid, id) ? m_registry->GetStatisticFullName(id) : std::wstring();
}

std::wstring RegisterMgrLocal::GetStatisticFullName(StatisticId id) {
    return m_registry->GetStatisticFullName(id);
}

std::wstring RegisterMgrLocal::GetStatisticName(StatisticId id) {
    return m_registry->GetStatisticName(id);
}

bool RegisterMgrLocal::ConvertToPersistentID(uint32_t id, PersistentID& out) {
    return m_registry->ToPersistentID(id, out);
}

bool RegisterMgrLocal::ConvertToTrueID(const PersistentID& pid, uint32_t& id) {
    return m_registry->ConvertToTrueID(pid, id);
}

// When the ID cannot be converted, type is left as it was, so the result must be tested before
// type is used.
bool RegisterMgrLocal::GetStatisticType(const PersistentID& pid, uint32_t& type) {
    uint32_t id = 0;
    if (!m_registry->ConvertToTrueID(pid, id)) {
        return false;
    }
    type = m_registry->GetStatisticType(id);
    return true;
}

std::wstring RegisterMgrLocal::GetStatisticUnit(const PersistentID& pid) {
    uint32_t id = 0;
    return m_registry->ConvertToTrueID(pid, id) ? m_registry->GetStatisticUnit(id) : std::wstring();
}

std::wstring RegisterMgrLocal::GetStatisticUnit(StatisticId id) {
    return m_registry->GetStatisticUnit(id);
}

// Passes on a reference; no copy of the list is made here.
const std::vector<EventInfo*>& RegisterMgrLocal::GetEvents() {
    return m_registry->GetEvents();
}
