#pragma once

#include <cstddef>

// A test program that links tests/support/ReplacedNew.cpp counts allocations, so
// tests can show that a per-packet path allocates nothing: compare the count before
// and after. Every test of the program shares the one replacement.
namespace alloccount {

// operator new calls (plain and array forms, and the nothrow forms the library
// routes through them) made on this thread so far.
size_t Allocations();

}  // namespace alloccount
