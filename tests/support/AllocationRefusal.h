#pragma once

#include <cstddef>
#include <cstdint>

// A test program that links tests/support/ReplacedNew.cpp can have the allocations
// a file's reading asks for fail, in a plain and in a sanitized build alike: while a
// RefuseFrom lives, every operator new (plain or array) of bytes to upTo bytes on its
// thread (or on every thread) throws std::bad_alloc. While a RefuseNth lives, one
// allocation of its thread fails, whoever asks for it: operator new throws
// std::bad_alloc, and malloc, calloc and realloc (the libraries' own, expat's, ICU's,
// the C library's) return null.
namespace allocrefusal {

enum class Threads { This, Every };

class RefuseFrom {
public:
    explicit RefuseFrom(size_t bytes, size_t upTo = SIZE_MAX, Threads threads = Threads::This);
    ~RefuseFrom();
    RefuseFrom(const RefuseFrom&) = delete;
    RefuseFrom& operator=(const RefuseFrom&) = delete;

    // Allocations refused, on the threads it refuses on, since it was made.
    size_t Refused() const;

private:
    Threads m_threads;
    size_t m_before;
    size_t m_upToBefore;
    size_t m_refusedBefore;
};

// Refuses the allocation numbered n (0 the first) among those its thread asks for
// while it lives.
class RefuseNth {
public:
    explicit RefuseNth(size_t n);
    ~RefuseNth();
    RefuseNth(const RefuseNth&) = delete;
    RefuseNth& operator=(const RefuseNth&) = delete;

    // Whether the nth allocation was asked for (and refused).
    bool Refused() const;

private:
    size_t m_before;
    size_t m_seenBefore;
};

}  // namespace allocrefusal
