#pragma once

// The fuzz target of the configuration readers, apart from FuzzTargets.h so that
// the dissect harnesses do not link probecore. Same contract as the targets there;
// the regression inputs live under tests/fuzz/regressions/config/.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The bytes as a configuration file: loaded into each of the eleven components and
// imported twice by each component that imports. Whatever loads must save, load back
// and save the same file again (else each save would lose or change settings).
// Returns the outcome of each read ("-" refused, else the size it saves), which must
// not depend on what fresh memory holds.
std::string ConfigTarget(const uint8_t* data, size_t size);

}  // namespace fuzz
