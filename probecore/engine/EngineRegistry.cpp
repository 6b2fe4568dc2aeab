/*
 * Keeps the modules, statistics and events an engine registers and translates between their
 * numeric ids and the stored form, a module key plus a number. Registration fills the tables, with
 * maps from id or key into them; lookups and conversions then only read. Modules and statistics
 * are found by position, events by pointer. ConfigureEvent changes an event later and writes
 * parameter values straight into the variables named at registration.
 */
#include "probecore/engine/EngineRegistry.h"

#include <cerrno>
#include <cstdint>
#include <cwchar>

#include <wx/intl.h>
#include <wx/string.h>

#include "basekit/VaeLogger.h"

namespace {

// Translation happens once, at registration, so the stored titles and names keep the language in
// use at that moment.
std::wstring Translated(const wchar_t* text, bool translate) {
    return translate ? wxGetTranslation(text).ToStdWstring() : std::wstring(text);
}

}  // namespace

// The variable's current value is recorded as well as its address, so set it to its default before
// this call. It must outlive the event, because ConfigureEvent writes through the pointer.
void EventInfo::AddParameter(EventInfo* event, const wchar_t* key, const wchar_t* title, uint32_t* variable,
                             uint32_t minimum, uint32_t maximum) {
    event->parameters.push_back({key, title, 0, variable, *variable, minimum, maximum});
}

EngineRegistry::EngineRegistry() = default;
EngineRegistry::~EngineRegistry() = default;

// The key must be unique, the number need not be. If keys a and b both register number 5,
// FindModule(5) gives a, while ResolveId turns either key into ids of module 5.
bool EngineRegistry::RegisterModule(uint32_t module, const wchar_t* key, const wchar_t* title) {
    if (m_moduleByKey.count(key) != 0) {
        VaeLogger::AddLineV("Register module failed (ModuleID=%u).", module);
        return false;
    }
    // A position stays right as m_modules grows, where an address might not.
    const size_t position = m_modules.size();
    m_modules.push_back({module, key, title});
    m_moduleById.emplace(module, position);  // an id seen before keeps its first module
    m_moduleByKey.emplace(key, position);
    return true;
}

bool EngineRegistry::RegisterStatistic(uint32_t module, uint32_t counter, const wchar_t* name, uint32_t type,
                                       const wchar_t* unit) {
    const StatisticId id = MakeStatisticId(module, counter);
    if (m_statisticById.count(id) != 0) {
        VaeLogger::AddLineV("Register statistic failed (moduleID=%u, counterID=%u).", module, counter);
        return false;
    }
    // Taken before the push_back, size() is the position the new entry is about to get.
    m_statisticById.emplace(id, m_statistics.size());
    m_statistics.push_back({id, name, type, unit != nullptr ? unit : L""});
    return true;
}

// A repeated registration returns the first event unchanged; the new name and severity are
// dropped. Event ids are built like statistic ids, so equal numbers can occur in both, which is
// why they are looked up in separate maps.
EventInfo* EngineRegistry::RegisterEvent(uint32_t module, uint32_t event, const wchar_t* name, uint32_t severity) {
    const EventId id = MakeStatisticId(module, event);
    if (EventInfo* existing = FindEvent(id)) {
        VaeLogger::AddLineV("This event has been registered (Event ID=%u).", id);
        return existing;
    }
    auto info = std::make_unique<EventInfo>();
    info->id = id;
    info->severity = severity;
    info->name = name;
    info->enabled = true;
    // Taken before the move empties info. The event lives on the heap, so this pointer, also held
    // in m_eventList and m_eventById, stays good while m_events grows.
    EventInfo* raw = info.get();
    m_events.push_back(std::move(info));
    m_eventList.push_back(raw);
    m_eventById.emplace(id, raw);
    return raw;
}

void EngineRegistry::RegisterModules(std::span<const ModuleDef> modules) {
    for (const ModuleDef& m : modules) {
        // The translated string is a temporary that ends with this statement, so RegisterModule
        // must not keep the bare pointer.
        RegisterModule(m.module, m.key, Translated(m.title, m.translate).c_str());
    }
}

void EngineRegistry::RegisterStatistics(std::span<const CounterDef> counters) {
    for (const CounterDef& c : counters) {
        RegisterStatistic(c.module, c.counter, Translated(c.name, c.translate).c_str(), c.kind, c.unit);
    }
}

// The result points into m_modules, so use it at once and do not hold it across another
// registration.
const ModuleInfo* EngineRegistry::FindModule(uint32_t module) const {
    const auto it = m_moduleById.find(module);
    return it == m_moduleById.end() ? nullptr : &m_modules[it->second];
}

EventInfo* EngineRegistry::FindEvent(EventId id) const {
    const auto it = m_eventById.find(id);
    return it == m_eventById.end() ? nullptr : it->second;
}

std::wstring EngineRegistry::GetModuleTitle(StatisticId id) const {
    const ModuleInfo* module = FindModule(ModuleOf(id));
    return module ? module->title : std::wstring();
}

std::wstring EngineRegistry::GetStatisticName(StatisticId id) const {
    const auto it = m_statisticById.find(id);
    return it == m_statisticById.end() ? std::wstring() : m_statistics[it->second].name;
}

// An unknown id gives COUNTER_COUNT, which callers can test for.
uint32_t EngineRegistry::GetStatisticType(StatisticId id) const {
    const auto it = m_statisticById.find(id);
    return it == m_statisticById.end() ? uint32_t(COUNTER_COUNT) : m_statistics[it->second].type;
}

std::wstring EngineRegistry::GetStatisticUnit(StatisticId id) const {
    const auto it = m_statisticById.find(id);
    return it == m_statisticById.end() ? std::wstring() : m_statistics[it->second].unit;
}

std::wstring EngineRegistry::GetLayerName(StatisticId id) const {
    switch (LayerOfModule(ModuleOf(id))) {
        case Layer::Application: return _("Application Layer").ToStdWstring();
        case Layer::NetTransport: return _("Net/Transport Layer").ToStdWstring();
        // Shares the return below, which also serves a value outside the listed cases.
        case Layer::Physical: break;
    }
    return _("Physical Layer").ToStdWstring();
}

// Joins layer, module and statistic, as in Physical Layer>>title>>name. If the title or name is
// missing the result is empty, so no half-built name appears.
std::wstring EngineRegistry::GetStatisticFullName(StatisticId id) const {
    const std::wstring title = GetModuleTitle(id);
    const std::wstring name = GetStatisticName(id);
    if (title.empty() || name.empty()) {
        return std::wstring();
    }
    return GetLayerName(id) + L">>" + title + L">>" + name;
}

// Only the module has to be registered; the number is not checked against statistics or events, so
// this serves both. On false, out is untouched.
bool EngineRegistry::ToPersistentID(uint32_t id, PersistentID& out) const {
    const ModuleInfo* module = FindModule(ModuleOf(id));
    if (module == nullptr) {
        return false;
    }
    out.mod = module->key;
    out.id = CounterOf(id);
    return true;
}

bool EngineRegistry::ResolveId(const PersistentID& pid, uint32_t& id) const {
    const auto it = m_moduleByKey.find(pid.mod);
    // Numbers that do not fit in 16 bits, such as 0x10001, are refused before an id is built from
    // them.
    if (it == m_moduleByKey.end() || pid.id > 0xFFFF) {
        return false;
    }
    id = MakeStatisticId(m_modules[it->second].id, pid.id);
    return true;
}

// ResolveId checks only the module, so the statistic itself is looked up here. The candidate keeps
// id unchanged on failure.
bool EngineRegistry::ConvertToTrueID(const PersistentID& pid, uint32_t& id) const {
    uint32_t candidate = 0;
    if (!ResolveId(pid, candidate) || m_statisticById.count(candidate) == 0) {
        return false;
    }
    id = candidate;
    return true;
}

bool EngineRegistry::ConvertToTrueEventID(const PersistentID& pid, uint32_t& id) const {
    uint32_t candidate = 0;
    if (!ResolveId(pid, candidate) || FindEvent(candidate) == nullptr) {
        return false;
    }
    id = candidate;
    return true;
}

// False means the event is unknown. Switching an event off leaves its parameter values as they
// were.
bool EngineRegistry::ConfigureEvent(EventId id, bool enabled, const std::vector<PreferencePair>& parameters) {
    EventInfo* event = FindEvent(id);
    if (event == nullptr) {
        return false;
    }
    event->enabled = enabled;
    if (!enabled) {
        return true;
    }
    for (const PreferencePair& pair : parameters) {
        for (EventParameter& parameter : event->parameters) {
            if (parameter.key != pair.name) {
                continue;
            }
            // Parameters are unsigned (AddParameter registers type 0 only): base 10,
            // no sign; text that does not parse or overflows leaves the value.
            const wchar_t* text = pair.value.c_str();
            wchar_t* end = nullptr;
            // wcstoull sets errno on overflow but does not clear it, so a value left by an earlier
            // call would reject good text.
            errno = 0;
            const unsigned long long value = std::wcstoull(text, &end, 10);
            // Empty text leaves end at text, 12x stops before the terminator, and 4294967296
            // exceeds UINT32_MAX. The search for a minus is needed because wcstoull negates
            // instead of failing: with 64 bits, -18446744073709551615 would come out as 1.
            if (parameter.type == 0 && end != text && *end == L'\0' && errno == 0 && value <= UINT32_MAX &&
                pair.value.find(L'-') == std::wstring::npos) {
                *parameter.variable = static_cast<uint32_t>(value);
            }
            // Only the first parameter with this key is considered, whether or not the text was
            // accepted.
            break;
        }
    }
    return true;
}
