#pragma once

#include <cstddef>

#include "basekit/BaseKitExport.h"

// What a file's reading may take of the process's limit of address space
// (RLIMIT_AS, `ulimit -v`): a block that grows with a file is refused while
// kWindowReserve of the limit would still be free after it, so that the window
// (its threads' stacks, its drawing, its message boxes) keeps room to tell the
// user. The toolkit ends the program where its own allocations fail.
constexpr size_t kWindowReserve = size_t(64) << 20;

// Whether bytes more would leave the process at least kWindowReserve below its
// limit of address space; true without a limit, or where the size the process has
// now cannot be read. Allocates nothing.
BASEKIT_API bool AddressSpaceRoomFor(size_t bytes);
