#include "basekit/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

RegularFile OpenRegularFile(const std::string& path, int flags, mode_t mode) {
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
    const int status = fcntl(fd, F_GETFL);
    if (status >= 0) {
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    file.fd = fd;
    return file;
}
