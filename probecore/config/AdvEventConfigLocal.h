#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "probecore/include/IAdvEventConfig.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// The advanced event settings, "advancedevent.xml" (root "adv_event_config").
class PROBECORE_API AdvEventConfigLocal : public IAdvEventConfig {
public:
    // Answers the register manager of the live monitor's engine, or null while there
    // is none.
    using RegisterMgrSource = std::function<IRegisterMgr*()>;

    AdvEventConfigLocal() = default;
    AdvEventConfigLocal(const AdvEventConfigLocal&) = delete;
    AdvEventConfigLocal& operator=(const AdvEventConfigLocal&) = delete;

    // Set by the module root once the monitor exists; until then every event id
    // conversion fails.
    void SetRegisterMgrSource(RegisterMgrSource source) { m_registerMgrSource = std::move(source); }

    // Of settings stored twice for one event the later is kept (logged).
    bool LoadFile(const std::string& path) override;
    // A successful save clears the changed flag.
    bool Save(const std::string& path) override;

    AdvEventSetting* GetEventSettingEx(const EventInfo& event) override;
    void SetEventSetting(const AdvEventSetting& setting) override;
    bool EnableEvent(const EventInfo& event, bool enable) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    AdvEventSetting* Find(const PersistentID& pid);

    // A deque keeps the settings handed out in place while it grows.
    std::deque<AdvEventSetting> m_events;
    std::map<PersistentID, size_t> m_index;  // position in m_events; not stored
    RegisterMgrSource m_registerMgrSource;
    // Handed out, reset each time, for an event whose id cannot be converted.
    AdvEventSetting m_unconverted;
};
