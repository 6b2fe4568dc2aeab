#pragma once

// How the event records are stored: free serialization functions, so that each
// record's fields are written as "<parameter>.<field>" ("event.name", "pref.value"),
// and the range checks for numbers read from a file. Included only by the event
// components' .cpp files, after ConfigArchive.h.

#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <string>

#include "probecore/config/ConfigArchive.h"
#include "probecore/config/OwnedPointerArchive.h"
#include "probecore/config/PersistentIDArchive.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/AdvEventSetting.h"
#include "probecore/include/PacketEvent.h"
#include "probecore/include/RuleData.h"
#include "probecore/include/StatisticEvent.h"

template <class Archive>
void serialize(Archive& archive, PreferencePair& pref, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(pref.name);
    archive& BOOST_SERIALIZATION_NVP(pref.value);
}

template <class Archive>
void serialize(Archive& archive, StatisticEvent& event, unsigned /*version*/) {
    // Events are owned through pointers; this tells a new one from a reference.
    if constexpr (Archive::is_loading::value) {
        OwnedPointers::Loading();
    }
    KeepOfName(archive);
    archive& BOOST_SERIALIZATION_NVP(event.name);
    archive& BOOST_SERIALIZATION_NVP(event.severity);
    archive& BOOST_SERIALIZATION_NVP(event.actionKind);
    archive& AsOwned("event.action", event.action);
    archive& BOOST_SERIALIZATION_NVP(event.statPid);
    archive& BOOST_SERIALIZATION_NVP(event.sampleType);
    archive& BOOST_SERIALIZATION_NVP(event.relation);
    archive& BOOST_SERIALIZATION_NVP(event.threshold);
    archive& BOOST_SERIALIZATION_NVP(event.duration);
    archive& BOOST_SERIALIZATION_NVP(event.enable);
}

template <class Archive>
void serialize(Archive& archive, PacketEvent& event, unsigned /*version*/) {
    // Events are owned through pointers; this tells a new one from a reference.
    if constexpr (Archive::is_loading::value) {
        OwnedPointers::Loading();
    }
    KeepOfName(archive);
    archive& BOOST_SERIALIZATION_NVP(event.name);
    archive& BOOST_SERIALIZATION_NVP(event.severity);
    archive& BOOST_SERIALIZATION_NVP(event.belongsTo);
    archive& BOOST_SERIALIZATION_NVP(event.actionKind);
    archive& AsOwned("event.action", event.action);
    archive& boost::serialization::make_nvp("event.rules", AsOwnedList(event.rules));
    archive& BOOST_SERIALIZATION_NVP(event.enable);
}

template <class Archive>
void serialize(Archive& archive, AdvEventSetting& setting, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(setting.eventPid);
    archive& BOOST_SERIALIZATION_NVP(setting.severity);
    archive& BOOST_SERIALIZATION_NVP(setting.enable);
    archive& BOOST_SERIALIZATION_NVP(setting.actionKind);
    archive& AsOwned("setting.action", setting.action);
    archive& boost::serialization::make_nvp("setting.preferences", AsList(setting.preferences));
}

// Range checks of numbers read from path; each change is logged. name: the element.
namespace EventArchive {

// A severity that is not one flag becomes 1 (Informational).
void CheckSeverity(const std::string& path, const char* name, uint32_t& severity);
void CheckActionKind(const std::string& path, const char* name, ActionKind& kind);

}  // namespace EventArchive
