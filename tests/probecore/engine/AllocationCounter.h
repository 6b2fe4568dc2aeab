#pragma once

#include <cstddef>

// This test program replaces the global operator new (AllocationCounter.cpp) to count
// allocations, so tests can show that a per-packet path allocates nothing: compare
// the count before and after. Every test of the program shares the one replacement.
namespace alloccount {

// operator new calls (plain, array and nothrow forms) made on this thread so far.
size_t Allocations();

}  // namespace alloccount
