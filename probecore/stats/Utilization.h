#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

// Link utilisation in hundredths of a percent (0-10000) of packets carrying bytes
// over elapsed ns on a link of speed units of 100 bit/s; every frame also costs
// extra bytes plus 20 of preamble and inter-frame gap. Computed in 128 bits, so a
// long span on a fast link does not wrap.
PROBECORE_API uint32_t CalcUtilization(uint64_t packets, uint64_t bytes, uint64_t elapsed, uint32_t speed,
                                       uint32_t extra);
