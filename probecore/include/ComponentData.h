#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
class access;
}

// Kinds of dashboard component, as the overview pages define them; the store keeps
// any value. 0 to 3 belong on the monitor page only.
enum ComponentType : int32_t {
    COMPONENT_DASHBOARD = 0,
    COMPONENT_PACKET_TREND = 1,
    COMPONENT_UTILIZATION_TREND = 2,
    COMPONENT_EVENT_TREND = 3,
    COMPONENT_TOP_IP_HOSTS = 5,
    COMPONENT_TOP_MAC_HOSTS = 6,
    COMPONENT_LAYERED_SUMMARY = 8,
    COMPONENT_GRAPH = 9,
};

// The stored settings of one dashboard component on an overview page: its kind and
// whether it is shown (false while minimised). Subclasses add settings of their own.
class PROBECORE_API ComponentData {
public:
    // The kind is then set by a load.
    ComponentData() = default;
    explicit ComponentData(ComponentType type) : m_type(type) {}
    ComponentData(const ComponentData&) = default;
    ComponentData& operator=(const ComponentData&) = default;
    virtual ~ComponentData();

    // A new copy of the same class with every field; the caller owns it.
    virtual ComponentData* Clone() const;

    ComponentType GetType() const { return m_type; }
    bool IsShown() const { return m_shown; }
    void Show(bool shown) { m_shown = shown; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    ComponentType m_type = COMPONENT_DASHBOARD;
    bool m_shown = true;
};
