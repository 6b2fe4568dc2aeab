#pragma once

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/stats/MatrixList.h"

// The IPv4 conversations of the net/transport layer: (source IP, destination IP)
// of each IPv4 frame its layer hands on.
class PROBECORE_API NetMatrixList final : public MatrixList<NET_MATRIX> {
public:
    explicit NetMatrixList(uint32_t limit);
    bool Process(ConstructFrame& frame) override;
};
