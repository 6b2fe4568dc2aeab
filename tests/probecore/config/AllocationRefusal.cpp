#include "tests/probecore/config/AllocationRefusal.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

thread_local size_t t_refuseFrom = SIZE_MAX;
thread_local size_t t_refused = 0;

void* Allocate(std::size_t size) {
    if (size >= t_refuseFrom) {
        ++t_refused;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

allocrefusal::RefuseFrom::RefuseFrom(size_t bytes) : m_before(t_refuseFrom), m_refusedBefore(t_refused) {
    t_refuseFrom = bytes;
}

allocrefusal::RefuseFrom::~RefuseFrom() {
    t_refuseFrom = m_before;
}

size_t allocrefusal::RefuseFrom::Refused() const {
    return t_refused - m_refusedBefore;
}

// Both forms: a sanitizer's runtime defines the array form apart from the plain one.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}

// The pairs of the operators above: their blocks come from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop
