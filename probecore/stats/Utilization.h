#pragma once

#include <cstdint>

#include "probecore/include/ProbeCoreExport.h"

// Link utilisation in hundredths of a percent (0-10000) of packets carrying bytes
// over elapsed ns on a link of speed units of 100 bit/s. bytes are the frames'
// lengths, their check sequences included (ConstructFrame::frameLength); every
// frame also costs 20 bytes of preamble and inter-frame gap. Computed in 128
// bits, so a long span on a fast link does not wrap.
PROBECORE_API uint32_t CalcUtilization(uint64_t packets, uint64_t bytes, uint64_t elapsed, uint32_t speed);
// The same, unrounded (0.0-10000.0): a stretch that carried a frame is above 0
// however fast the link, where CalcUtilization truncates it to 0 below a
// hundredth of a percent.
PROBECORE_API double CalcUtilizationFine(uint64_t packets, uint64_t bytes, uint64_t elapsed, uint32_t speed);
