#include "basekit/AddressSpaceRoom.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The process's address space now, in bytes (/proc/self/statm: its first field, in
// pages); 0 when it cannot be read.
size_t AddressSpaceNow() {
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char text[128];
    const ssize_t got = read(fd, text, sizeof(text) - 1);
    close(fd);
    if (got <= 0) {
        return 0;
    }
    text[got] = 0;
    return size_t(strtoull(text, nullptr, 10)) * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

bool AddressSpaceRoomFor(size_t bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return true;
    }
    const size_t now = AddressSpaceNow();
    if (now == 0) {
        return true;
    }
    const size_t cap = size_t(limit.rlim_cur);
    return now < cap && cap - now >= kWindowReserve && cap - now - kWindowReserve >= bytes;
}
