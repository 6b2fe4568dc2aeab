/*
 * Keeps the event settings and owns the actions in their list. LoadFile reads into a temporary
 * object and takes its values over only after success, so a failed read leaves the current
 * settings alone. SetActions stores clones, whereas AddAction keeps the very pointer it is given;
 * both raise the changed flag, which a successful Save lowers.
 */
#include "probecore/config/EventSettingLocal.h"

#include <utility>

#include "probecore/config/ConfigArchive.h"
#include "probecore/config/OwnedPointerArchive.h"

namespace {

constexpr const char kEventSettingLocalRoot[] = "event_setting";

// The ranges the options page offers. A file may hold anything: the queue capacity
// sizes the action thread's ring and the event count the event log.
constexpr int32_t kMinPendingActions = 10;
constexpr int32_t kMaxPendingActions = 100;
constexpr int32_t kMinEvents = 1000;
constexpr int32_t kMaxEvents = 100000;

}  // namespace

EventSettingLocal::~EventSettingLocal() {
    DeleteActions();
}

// Clearing the list matters as much as deleting: the destructor and SetActions both come here, and
// no freed pointer may remain listed.
void EventSettingLocal::DeleteActions() {
    for (ActionBase* action : m_actionsTable) {
        delete action;
    }
    m_actionsTable.clear();
}

// One description serves both directions, so a change to an element's name or place affects
// reading and writing alike.
template <class Archive>
void EventSettingLocal::serialize(Archive& archive, unsigned /*version*/) {
    archive& boost::serialization::make_nvp("m_actionsTable", AsOwnedList(m_actionsTable));
    archive& BOOST_SERIALIZATION_NVP(m_maxPendingActions);
    archive& BOOST_SERIALIZATION_NVP(m_maxEvents);
    archive& BOOST_SERIALIZATION_NVP(m_fullBehavior);
    archive& BOOST_SERIALIZATION_NVP(m_minInterval);
    archive& BOOST_SERIALIZATION_NVP(m_disableTraceAction);
}

bool EventSettingLocal::LoadFile(const std::string& path) {
    EventSettingLocal loaded;
    if (!ConfigArchive::Read(path, loaded, kMaxSettingsBytes)) {
        return false;
    }
    // Both counts are brought into range before they are taken over, so no value outside 10 to
    // 100, or 1000 to 100000, reaches the members.
    ConfigArchive::Clamp(path, "m_maxPendingActions", loaded.m_maxPendingActions, kMinPendingActions,
                         kMaxPendingActions);
    ConfigArchive::Clamp(path, "m_maxEvents", loaded.m_maxEvents, kMinEvents, kMaxEvents);
    // The swap hands the old actions to loaded, whose destructor frees them on return. Action
    // pointers obtained before a successful load are then invalid.
    std::swap(m_actionsTable, loaded.m_actionsTable);
    m_maxPendingActions = loaded.m_maxPendingActions;
    m_maxEvents = loaded.m_maxEvents;
    m_fullBehavior = loaded.m_fullBehavior;
    m_minInterval = loaded.m_minInterval;
    m_disableTraceAction = loaded.m_disableTraceAction;
    return true;
}

bool EventSettingLocal::Save(const std::string& path) {
    if (!ConfigArchive::Write(path, kEventSettingLocalRoot, *this)) {
        return false;
    }
    SetNeedSave(false);
    return true;
}

// Null entries are skipped, and the caller keeps ownership of what it passed. The previous actions
// are freed, so pointers to them must not be used afterwards.
void EventSettingLocal::SetActions(const std::vector<ActionBase*>& actions) {
    // Clone before deleting: actions may be this component's own list.
    std::vector<ActionBase*> clones;
    clones.reserve(actions.size());
    for (const ActionBase* action : actions) {
        if (action != nullptr) {
            clones.push_back(action->Clone());
        }
    }
    DeleteActions();
    m_actionsTable = std::move(clones);
    SetNeedSave(true);
}

// Takes ownership without cloning: the action must come from new, and must not be listed already,
// or it would be deleted twice.
void EventSettingLocal::AddAction(ActionBase* action) {
    if (action == nullptr) {
        return;
    }
    m_actionsTable.push_back(action);
    // Otherwise the action would be lost at exit unless something else changed.
    SetNeedSave(true);
}
