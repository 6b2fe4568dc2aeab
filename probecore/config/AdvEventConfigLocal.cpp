/*
 * Keeps one setting per event in a deque, with a map from persistent id to position, and loads and
 * saves them as XML. The monitor's register manager turns a run-time event id into the persistent
 * id the lookups use. Entries are appended or overwritten but not removed singly, so the positions
 * in the map stay right; a load replaces both containers together.
 */
#include "probecore/config/AdvEventConfigLocal.h"

#include <utility>

#include "basekit/VaeLogger.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/EventArchive.h"

namespace {

constexpr const char kRoot[] = "adv_event_config";

}  // namespace

template <class Archive>
void AdvEventConfigLocal::serialize(Archive& archive, unsigned /*version*/) {
    archive& boost::serialization::make_nvp("m_events", AsList(m_events));
}

AdvEventSetting* AdvEventConfigLocal::Find(const PersistentID& pid) {
    const auto it = m_index.find(pid);
    return it != m_index.end() ? &m_events[it->second] : nullptr;
}

// Reads into a temporary object, so a failed read leaves the current settings untouched. After a
// success the old deque is freed, and with it the stored settings GetEventSettingEx handed out
// before.
bool AdvEventConfigLocal::LoadFile(const std::string& path) {
    AdvEventConfigLocal loaded;
    if (!ConfigArchive::Read(path, loaded, kMaxSettingsBytes)) {
        return false;
    }
    // One setting per event: a later one replaces an earlier one in place.
    std::deque<AdvEventSetting> events;
    std::map<PersistentID, size_t> index;
    for (AdvEventSetting& setting : loaded.m_events) {
        EventArchive::CheckSeverity(path, "setting.severity", setting.severity);
        EventArchive::CheckActionKind(path, "setting.actionKind", setting.actionKind);
        // The position offered is the next free one, used only when the event is new. For events
        // A, B, A the third finds position 0, so two entries result, the later A first.
        const auto [it, added] = index.emplace(setting.eventPid, events.size());
        if (added) {
            events.emplace_back();
        } else {
            VaeLogger::AddLineV("Config file %s: a later setting replaces the one of event %s/%u",
                                path.c_str(), wxString(setting.eventPid.mod).utf8_str().data(),
                                setting.eventPid.id);
        }
        // The copy gets its own clone of the action, as the temporary object frees the originals.
        events[it->second] = setting;
    }
    m_events.swap(events);
    m_index.swap(index);
    return true;
}

bool AdvEventConfigLocal::Save(const std::string& path) {
    if (!ConfigArchive::Write(path, kRoot, *this)) {
        return false;
    }
    SetNeedSave(false);
    return true;
}

AdvEventSetting* AdvEventConfigLocal::GetEventSettingEx(const EventInfo& event) {
    IRegisterMgr* registerMgr = m_registerMgrSource ? m_registerMgrSource() : nullptr;
    PersistentID pid;
    if (registerMgr == nullptr || !registerMgr->ConvertToPersistentID(event.id, pid)) {
        // A setting under an empty module text would be stored for good and match
        // any other event whose conversion fails; callers count on a setting, so they
        // get a disabled one of their own that is never stored.
        VaeLogger::AddLineV(
            "Convert true ID to persistent ID failed in AdvEventConfigLocal::GetEventSettingEx "
            "(id=%u%s)",
            event.id, registerMgr == nullptr ? ", no engine" : "");
        m_unconverted = AdvEventSetting();
        m_unconverted.eventPid.id = event.id & 0xFFFF;
        m_unconverted.severity = event.severity;
        m_unconverted.enable = false;
        return &m_unconverted;
    }
    if (AdvEventSetting* stored = Find(pid)) {
        return stored;
    }
    AdvEventSetting& setting = m_events.emplace_back();
    setting.eventPid = pid;
    setting.severity = event.severity;
    setting.enable = event.enabled;
    // pid is moved only after its copy into the setting; the new entry is already counted, hence
    // size() - 1.
    m_index.emplace(std::move(pid), m_events.size() - 1);
    return &setting;
}

void AdvEventConfigLocal::SetEventSetting(const AdvEventSetting& setting) {
    if (AdvEventSetting* stored = Find(setting.eventPid)) {
        // For a known event all but the on/off state is taken over; EnableEvent changes that one.
        const bool enable = stored->enable;
        *stored = setting;
        stored->enable = enable;
    } else {
        m_index.emplace(setting.eventPid, m_events.size());
        m_events.push_back(setting);
    }
    SetNeedSave(true);
}

bool AdvEventConfigLocal::EnableEvent(const EventInfo& event, bool enable) {
    AdvEventSetting* setting = GetEventSettingEx(event);
    // The address tells a failed conversion: nothing is changed or marked for saving then.
    if (setting == &m_unconverted) {
        return false;
    }
    setting->enable = enable;
    SetNeedSave(true);
    return true;
}
