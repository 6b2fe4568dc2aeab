#pragma once

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/stats/HostList.h"

// The MAC hosts of the physical layer: each frame counts on its destination
// ("in") and then its source ("out").
class PROBECORE_API PhyHostList final : public HostList<PHY_HOST> {
public:
    explicit PhyHostList(uint32_t limit);
    bool Process(ConstructFrame& frame) override;
};
