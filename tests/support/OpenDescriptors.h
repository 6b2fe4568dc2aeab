#pragma once

#include <cstddef>
#include <filesystem>

namespace fdcount {

// The descriptors the process holds open now (the listing's own included).
inline size_t OpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

}  // namespace fdcount
