// The one replacement of the global operator new of a test program that links it:
// counts each allocation of the thread (AllocationCounter.h) and refuses those a
// RefuseFrom asks to (AllocationRefusal.h). The program's malloc, calloc and realloc
// (the C library's, or a sanitizer's, found next in the search order) pass through
// here as well, where a RefuseNth refuses one of them.
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationRefusal.h"

namespace {

// The C functions run before a sanitizer's runtime has its shadow memory (the loader
// and the runtime's own start allocate): what they run is not instrumented.
#define UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined", "thread")))

// The allocator next in the search order, found on first use. Builtins, not
// std::atomic: a library function out of line would be instrumented.
using MallocFunction = void* (*)(size_t);
using CallocFunction = void* (*)(size_t, size_t);
using ReallocFunction = void* (*)(void*, size_t);
using FreeFunction = void (*)(void*);
MallocFunction g_nextMalloc = nullptr;
CallocFunction g_nextCalloc = nullptr;
ReallocFunction g_nextRealloc = nullptr;
FreeFunction g_nextFree = nullptr;
thread_local bool t_finding = false;

// What the lookup itself allocates comes from here and is never freed.
alignas(std::max_align_t) char g_early[64 * 1024];
size_t g_earlyUsed = 0;

UNINSTRUMENTED bool IsEarly(const void* block) {
    return block >= g_early && block < g_early + sizeof(g_early);
}

UNINSTRUMENTED void* EarlyBlock(size_t size) {
    const size_t rounded = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    const size_t at = __atomic_fetch_add(&g_earlyUsed, rounded, __ATOMIC_RELAXED);
    if (at + rounded > sizeof(g_early)) {
        return nullptr;
    }
    return g_early + at;  // zero: a static array, and handed out once
}

UNINSTRUMENTED void FindNext() {
    if (__atomic_load_n(&g_nextFree, __ATOMIC_ACQUIRE) != nullptr) {
        return;
    }
    t_finding = true;
    __atomic_store_n(&g_nextMalloc, reinterpret_cast<MallocFunction>(dlsym(RTLD_NEXT, "malloc")), __ATOMIC_RELAXED);
    __atomic_store_n(&g_nextCalloc, reinterpret_cast<CallocFunction>(dlsym(RTLD_NEXT, "calloc")), __ATOMIC_RELAXED);
    __atomic_store_n(&g_nextRealloc, reinterpret_cast<ReallocFunction>(dlsym(RTLD_NEXT, "realloc")),
                     __ATOMIC_RELAXED);
    __atomic_store_n(&g_nextFree, reinterpret_cast<FreeFunction>(dlsym(RTLD_NEXT, "free")), __ATOMIC_RELEASE);
    t_finding = false;
}

// Allocations of every kind asked for on this thread, and the one of them refused.
thread_local size_t t_asked = 0;
thread_local size_t t_refuseAsked = SIZE_MAX;

// Counts one allocation; whether a RefuseNth refuses it.
UNINSTRUMENTED bool RefusesThis() {
    return t_asked++ == t_refuseAsked;
}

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

extern "C" {

UNINSTRUMENTED void* malloc(size_t size) {
    if (t_finding) {
        return EarlyBlock(size);
    }
    FindNext();
    if (RefusesThis()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __atomic_load_n(&g_nextMalloc, __ATOMIC_RELAXED)(size);
}

UNINSTRUMENTED void* calloc(size_t count, size_t size) {
    if (t_finding) {
        return count != 0 && size > SIZE_MAX / count ? nullptr : EarlyBlock(count * size);
    }
    FindNext();
    if (RefusesThis()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __atomic_load_n(&g_nextCalloc, __ATOMIC_RELAXED)(count, size);
}

UNINSTRUMENTED void* realloc(void* block, size_t size) {
    if (IsEarly(block) || t_finding) {
        // An early block is never given back; its bytes move into a block of the next
        // allocator (as many as the early room holds past it).
        void* moved = t_finding ? EarlyBlock(size) : malloc(size);
        if (moved != nullptr && block != nullptr) {
            const size_t after = static_cast<size_t>(g_early + sizeof(g_early) - static_cast<char*>(block));
            __builtin_memcpy(moved, block, size < after ? size : after);
        }
        return moved;
    }
    FindNext();
    if (RefusesThis()) {
        errno = ENOMEM;
        return nullptr;
    }
    return __atomic_load_n(&g_nextRealloc, __ATOMIC_RELAXED)(block, size);
}

UNINSTRUMENTED void free(void* block) {
    if (block == nullptr || IsEarly(block)) {
        return;
    }
    FindNext();
    __atomic_load_n(&g_nextFree, __ATOMIC_RELAXED)(block);
}

}  // extern "C"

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

allocrefusal::RefuseNth::RefuseNth(size_t n) : m_before(t_refuseAsked), m_seenBefore(t_asked) {
    t_refuseAsked = t_asked + n;
}

allocrefusal::RefuseNth::~RefuseNth() {
    t_refuseAsked = m_before;
}

bool allocrefusal::RefuseNth::Refused() const {
    return t_asked > t_refuseAsked && t_refuseAsked >= m_seenBefore;
}

// Both forms: a sanitizer's runtime defines the array form apart from the plain one.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The nothrow forms through the same door (a sanitizer's runtime defines them apart).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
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
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop

// Leaks that are not the program's: the toolkit's conversion of a narrow text keeps
// its buffer when a later allocation of its own is refused (RefuseNth); and what the
// dynamic loader allocates, which the leak check knows by its caller, now malloc here.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:wxMBConv::cMB2WC\nleak:_dl_map_object_deps\nleak:ld-linux-x86-64.so\n";
}
