#pragma once

// Symbols of libprobecore.so are hidden unless marked; this marks the exported ones.
#if defined(PROBECORE_BUILD)
#define PROBECORE_API __attribute__((visibility("default")))
#else
#define PROBECORE_API
#endif
