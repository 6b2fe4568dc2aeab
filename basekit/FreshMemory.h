#pragma once

#include <cstddef>

#include "basekit/BaseKitExport.h"

// Maps in, in one system call, the pages of [at, at + bytes) about to be written
// whole. Memory a large allocation gets fresh from the system is mapped a page at a
// time on first touch otherwise, and on a virtual machine each such fault can cost
// more than reading or parsing the bytes that land in it. Only whole pages inside the
// range are touched, and nothing is written; below a few pages, or where the system
// cannot do it, nothing happens and the pages come as they are touched.
BASEKIT_API void MapInForWriting(void* at, size_t bytes);
