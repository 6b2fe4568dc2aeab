#pragma once

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/stats/HostList.h"

// The IPv4 hosts of the net/transport layer: each IPv4 frame its layer hands on
// counts on its destination ("in") and then its source ("out").
class PROBECORE_API NetHostList final : public HostList<NET_HOST> {
public:
    explicit NetHostList(uint32_t limit);
    bool Process(ConstructFrame& frame) override;
};
