#include "tests/probecore/engine/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local size_t t_allocations = 0;
}  // namespace

size_t alloccount::Allocations() {
    return t_allocations;
}

// The array and nothrow forms of the library call this one.
void* operator new(std::size_t size) {
    ++t_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

// The pair of the operator new above: its blocks come from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop
