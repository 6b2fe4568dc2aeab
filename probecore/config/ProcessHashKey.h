#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "probecore/include/ProbeCoreExport.h"

// The key of the process's hash tables that files fill: 128 bits drawn once a
// process from the system's random source, so that no file can choose entries
// that collide. drawn is false (and the key 0) where the source failed.
struct ProcessHashKey {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
    bool drawn = false;
};
PROBECORE_API const ProcessHashKey& GetProcessHashKey();

// text's hash under the process's key (SipHash-2-4 over its characters' bytes):
// without the key, equal hashes are found only by chance.
PROBECORE_API size_t ProcessKeyedHash(std::wstring_view text);
