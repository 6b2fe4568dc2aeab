// The one replacement of the global operator new of a test program that links it:
// counts each allocation of the thread (AllocationCounter.h) and refuses those a
// RefuseFrom asks to (AllocationRefusal.h).
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationRefusal.h"

namespace {

thread_local size_t t_allocations = 0;
// The sizes refused, [from, upTo], on this thread and on every thread.
thread_local size_t t_refuseFrom = SIZE_MAX;
thread_local size_t t_refuseUpTo = SIZE_MAX;
thread_local size_t t_refused = 0;
std::atomic<size_t> g_refuseFrom{SIZE_MAX};
std::atomic<size_t> g_refuseUpTo{SIZE_MAX};
std::atomic<size_t> g_refused{0};

bool Refuses(std::size_t size) {
    if (size >= t_refuseFrom && size <= t_refuseUpTo) {
        ++t_refused;
        return true;
    }
    if (size >= g_refuseFrom.load(std::memory_order_acquire) && size <= g_refuseUpTo.load(std::memory_order_acquire)) {
        g_refused.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    return false;
}

void* Allocate(std::size_t size) {
    ++t_allocations;
    if (Refuses(size)) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

size_t alloccount::Allocations() {
    return t_allocations;
}

allocrefusal::RefuseFrom::RefuseFrom(size_t bytes, size_t upTo, Threads threads)
    : m_threads(threads),
      m_before(threads == Threads::This ? t_refuseFrom : g_refuseFrom.load()),
      m_upToBefore(threads == Threads::This ? t_refuseUpTo : g_refuseUpTo.load()),
      m_refusedBefore(threads == Threads::This ? t_refused : g_refused.load()) {
    if (threads == Threads::This) {
        t_refuseFrom = bytes;
        t_refuseUpTo = upTo;
    } else {
        // The bound first: no thread refuses a size outside the range.
        g_refuseUpTo = upTo;
        g_refuseFrom = bytes;
    }
}

allocrefusal::RefuseFrom::~RefuseFrom() {
    if (m_threads == Threads::This) {
        t_refuseFrom = m_before;
        t_refuseUpTo = m_upToBefore;
    } else {
        g_refuseFrom = m_before;
        g_refuseUpTo = m_upToBefore;
    }
}

size_t allocrefusal::RefuseFrom::Refused() const {
    return (m_threads == Threads::This ? t_refused : g_refused.load()) - m_refusedBefore;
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
