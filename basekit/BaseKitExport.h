#pragma once

// Symbols of libbasekit.so are hidden unless marked; this marks the exported ones.
#if defined(BASEKIT_BUILD)
#define BASEKIT_API __attribute__((visibility("default")))
#else
#define BASEKIT_API
#endif
