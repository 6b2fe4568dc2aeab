#pragma once

#include <cstddef>
#include <cstdint>

// A test program that links tests/support/ReplacedNew.cpp can have the allocations
// a file's reading asks for fail, in a plain and in a sanitized build alike: while a
// RefuseFrom lives, every operator new (plain or array) of bytes to upTo bytes on its
// thread (or on every thread) throws std::bad_alloc.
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

}  // namespace allocrefusal
