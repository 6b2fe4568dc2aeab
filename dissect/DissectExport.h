#pragma once

// Symbols of libdissect.so are hidden unless marked; this marks the exported ones.
#if defined(DISSECT_BUILD)
#define DISSECT_API __attribute__((visibility("default")))
#else
#define DISSECT_API
#endif
