#include "basekit/FreshMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void MapInForWriting(void* at, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    // Small ranges fault in no faster than one call costs.
    constexpr size_t kLeastBytes = 256 * 1024;
    if (bytes < kLeastBytes) {
        return;
    }
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes) & ~(page - 1);
    if (end > begin) {
        // Refused by a kernel before 5.14 (EINVAL): then the faults do the work.
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }
#else
    (void)at;
    (void)bytes;
#endif
}
