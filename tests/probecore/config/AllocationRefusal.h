#pragma once

#include <cstddef>

// This test program replaces the global operator new (AllocationRefusal.cpp) so a
// test can have the allocations a file's reading asks for fail, in a plain and in a
// sanitized build alike: while a RefuseFrom lives, every operator new (plain or
// array) of at least its bytes on its thread throws std::bad_alloc.
namespace allocrefusal {

class RefuseFrom {
public:
    explicit RefuseFrom(size_t bytes);
    ~RefuseFrom();
    RefuseFrom(const RefuseFrom&) = delete;
    RefuseFrom& operator=(const RefuseFrom&) = delete;

    // Allocations refused on this thread since it was made.
    size_t Refused() const;

private:
    size_t m_before;
    size_t m_refusedBefore;
};

}  // namespace allocrefusal
