/*
 * Declares the component that holds the global actions and five plain settings. Setters of plain
 * values go through Update, which raises the changed flag only when the value differs; SetActions
 * and AddAction change the list themselves. GetActions lends the list, and the component stays the
 * owner of what it points to.
 */
#pragma once

#include <string>
#include <vector>

#include "probecore/include/IEventSetting.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// The settings shared by all events, "eventsetting.xml" (root "event_setting").
class PROBECORE_API EventSettingLocal : public IEventSetting {
public:
    EventSettingLocal() = default;
    // Deletes the global actions.
    ~EventSettingLocal() override;
    // A copy would hold the same action pointers, and both destructors would delete them.
    EventSettingLocal(const EventSettingLocal&) = delete;
    EventSettingLocal& operator=(const EventSettingLocal&) = delete;

    bool LoadFile(const std::string& path) override;
    // A successful save clears the changed flag.
    bool Save(const std::string& path) override;

    // A reference to the live list: AddAction may move its storage, and SetActions or a successful
    // LoadFile frees the actions in it.
    const std::vector<ActionBase*>& GetActions() const override { return m_actionsTable; }
    int GetMaxPendingActions() const override { return m_maxPendingActions; }
    int GetMaxEvents() const override { return m_maxEvents; }
    int GetFullBehavior() const override { return m_fullBehavior; }
    int GetMinInterval() const override { return m_minInterval; }
    bool IsDisableTraceAction() const override { return m_disableTraceAction; }

    void SetActions(const std::vector<ActionBase*>& actions) override;
    // Stores count as given; LoadFile is where the bounds are applied.
    void SetMaxPendingActions(int count) override { Update(m_maxPendingActions, count); }
    void SetMaxEvents(int count) override { Update(m_maxEvents, count); }
    void SetFullBehavior(int behavior) override { Update(m_fullBehavior, behavior); }
    void SetMinInterval(int seconds) override { Update(m_minInterval, seconds); }
    void AddAction(ActionBase* action) override;
    void SetDisableTraceAction(bool disable) override { Update(m_disableTraceAction, disable); }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    // T is deduced from both arguments, so field and value must have exactly the same type.
    template <class T>
    void Update(T& field, T value) {
        if (field != value) {
            field = value;
            SetNeedSave(true);
        }
    }
    void DeleteActions();

    std::vector<ActionBase*> m_actionsTable;  // owned
    // These defaults hold until a file is loaded or a setter is called; the two counts lie within
    // the ranges LoadFile enforces.
    int32_t m_maxPendingActions = 10;
    int32_t m_maxEvents = 2000;
    int32_t m_fullBehavior = 1;
    int32_t m_minInterval = 60;
    bool m_disableTraceAction = true;
};
