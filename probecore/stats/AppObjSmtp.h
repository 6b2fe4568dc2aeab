#pragma once

#include <cstdint>

#include "probecore/stats/AppObjBase.h"

// SMTP (outgoing mail): flow statistics only.
class PROBECORE_API AppObjSmtp : public AppObjBase {
public:
    AppObjSmtp(VaEngine& engine, uint32_t maxFlows);
};
