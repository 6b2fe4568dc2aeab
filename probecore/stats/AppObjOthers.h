#pragma once

#include <cstdint>

#include "probecore/stats/AppObjBase.h"

// "Others": every flow that no other application claims. Flow statistics only.
class PROBECORE_API AppObjOthers : public AppObjBase {
public:
    AppObjOthers(VaEngine& engine, uint32_t maxFlows);
};
