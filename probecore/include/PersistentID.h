#pragma once

#include <compare>
#include <cstdint>
#include <string>

// The stored, build-independent name of one statistic or one event of an engine's
// registry: the key text of its module and its number within the module. The
// register manager converts it to and from the 32-bit ids of a running engine.
// Ordered by module text, then by number.
class PersistentID {
public:
    std::wstring mod;
    uint32_t id = 0;

    bool operator==(const PersistentID&) const = default;
    std::strong_ordering operator<=>(const PersistentID&) const = default;
};
