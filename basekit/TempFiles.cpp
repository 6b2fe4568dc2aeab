#include "basekit/TempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "basekit/LockedTempFile.h"
#include "basekit/VaeLogger.h"

namespace {

bool IsDecimal(const std::string& text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The stem of a temporary file's name "<stem>.tmp<pid>.<n>"; empty when the name is
// not one.
std::string TempFileStem(const std::string& name) {
    const size_t dot = name.rfind('.');
    const size_t tmp = dot == std::string::npos || dot == 0 ? std::string::npos : name.rfind(".tmp", dot - 1);
    if (tmp == std::string::npos || tmp == 0 || !IsDecimal(name.substr(dot + 1)) ||
        !IsDecimal(name.substr(tmp + 4, dot - tmp - 4))) {
        return std::string();
    }
    return name.substr(0, tmp);
}

// Removes temp when no writer holds it: it is locked while it is removed, so no
// writer can take it meanwhile, and only the file that was judged goes. Not a
// regular file, one this process may not read, or one on a file system that keeps
// no locks, stays.
bool RemoveIfUnheld(const std::string& temp) {
    struct stat named {};
    if (lstat(temp.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
        return false;
    }
    const int fd = open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    bool removed = false;
    if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        LockedTempFile::LockWhole(fd, false)) {
        struct stat still {};
        removed = lstat(temp.c_str(), &still) == 0 && still.st_dev == opened.st_dev && still.st_ino == opened.st_ino &&
                  unlink(temp.c_str()) == 0;
    }
    close(fd);
    return removed;
}

}  // namespace

void RemoveStaleTemps(const std::string& folder, const std::function<bool(const std::string&)>& ours) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') {
        prefix += '/';
    }
    DIR* dir = opendir(prefix.empty() ? "." : prefix.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = readdir(dir)) {
        const std::string stem = TempFileStem(entry->d_name);
        if (!stem.empty() && ours(stem)) {
            candidates.push_back(prefix + entry->d_name);
        }
    }
    closedir(dir);
    for (const std::string& temp : candidates) {
        if (RemoveIfUnheld(temp)) {
            VaeLogger::AddLineV("Removed %s, left by a save that did not finish", temp.c_str());
        }
    }
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A second name fails on an existing one; the temporary name then goes.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
        return false;
    }
    if (access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

bool SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}
