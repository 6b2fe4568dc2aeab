#pragma once

// Every operator new of a bench program counts, the libraries' too (hence
// exported): include from exactly one source file of the program. The count is
// g_allocations.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_allocations{0};

}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
__attribute__((visibility("default"))) void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((visibility("default"))) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((visibility("default"))) void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
