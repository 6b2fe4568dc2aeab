#pragma once

#include "probecore/include/ProbeCoreExport.h"
#include "probecore/stats/MatrixList.h"

// The MAC conversations of the physical layer: (source MAC, destination MAC).
class PROBECORE_API PhyMatrixList final : public MatrixList<PHY_MATRIX> {
public:
    explicit PhyMatrixList(uint32_t limit);
    bool Process(ConstructFrame& frame) override;
};
