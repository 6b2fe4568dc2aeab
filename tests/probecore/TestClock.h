#pragma once

#include <cstdint>

// One second of packet time in nanoseconds. The test support namespaces bring this
// one constant in by name, so test files that use several of them still see one.
namespace testclock {
inline constexpr uint64_t kSecond = 1000000000ull;
}  // namespace testclock
