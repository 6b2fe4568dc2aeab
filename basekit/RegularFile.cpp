#include "basekit/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

RegularFile OpenRegularFile(const std::string& path, int flags, mode_t mode, bool keepNonBlocking) {
    RegularFile file;
    int fd = -1;
    do {
        fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    if (fstat(fd, &file.info) != 0) {
        file.error = errno;
        close(fd);
        return file;
    }
    if (!S_ISREG(file.info.st_mode)) {
        file.notRegular = true;
        close(fd);
        return file;
    }
    // A regular file never blocks; later reads and writes need no retry loop for it.
    // The status flags are the ones just opened with: F_SETFL ignores the access mode
    // and the creation flags in them, so no F_GETFL is needed (a system call counts in
    // reading a small file).
    if (!keepNonBlocking) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    file.fd = fd;
    return file;
}
