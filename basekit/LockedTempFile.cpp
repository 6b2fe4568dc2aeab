#include "basekit/LockedTempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<unsigned> g_tempSerial{0};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// An open file description lock (F_OFD_SETLK), not a pid's: the kernel keeps it with
// the open file, so a writer in another pid namespace holds it as any other, and it
// conflicts with another open of the file in the same process too, which a classic
// record lock does not (and that one goes when the process closes any descriptor of
// the file). It is a byte-range lock, the kind network file systems that honour locks
// carry to their server (NFS's lock manager and NFSv4, SMB), so a writer on another
// machine holds it as well; flock reaches the server only where the client emulates
// it with such a lock.
bool LockedTempFile::LockWhole(int fd, bool exclusive) {
    struct flock range {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;  // to the end, however far the file grows
    return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

int LockedTempFile::Create(const std::string& target, mode_t mode) {
    Discard();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = target + ".tmp" + std::to_string(getpid()) + "." + std::to_string(g_tempSerial++);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        if (!LockWhole(fd, true) && errno != ENOLCK && errno != EINVAL && errno != EOPNOTSUPP) {
            // A start judging temporaries took it before us: it removes it.
            close(fd);
            continue;
        }
        // Between the creation and the lock a start may have found it free and
        // removed it: a name that no longer leads to this file is given up.
        struct stat opened {};
        struct stat named {};
        if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0 || !SameFile(opened, named)) {
            close(fd);
            continue;
        }
        m_lock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (m_lock < 0) {
            const int error = errno;
            unlink(path.c_str());
            close(fd);
            errno = error;
            return -1;
        }
        m_path = path;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

void LockedTempFile::Release() {
    m_path.clear();
    if (m_lock >= 0) {
        close(m_lock);
        m_lock = -1;
    }
}

void LockedTempFile::Discard() {
    // Removed while still locked: no start can judge the name free meanwhile.
    if (!m_path.empty()) {
        unlink(m_path.c_str());
    }
    Release();
}
