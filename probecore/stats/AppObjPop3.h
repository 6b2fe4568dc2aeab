#pragma once

#include <cstdint>

#include "probecore/stats/AppObjBase.h"

// POP3 (incoming mail): flow statistics only.
class PROBECORE_API AppObjPop3 : public AppObjBase {
public:
    AppObjPop3(VaEngine& engine, uint32_t maxFlows);
};
