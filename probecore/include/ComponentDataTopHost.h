#pragma once

#include "probecore/include/ComponentData.h"
#include "probecore/include/ProbeCoreExport.h"

// A top-hosts component (COMPONENT_TOP_IP_HOSTS or COMPONENT_TOP_MAC_HOSTS).
class PROBECORE_API ComponentDataTopHost : public ComponentData {
public:
    ComponentDataTopHost() = default;
    explicit ComponentDataTopHost(ComponentType type) : ComponentData(type) {}

    ComponentData* Clone() const override;

    bool m_showList = false;  // the hosts as a list; false: as a pie chart

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, unsigned version);
};
