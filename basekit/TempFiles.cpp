#include "basekit/TempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <vector>

#include "basekit/VaeLogger.h"

namespace {

bool IsDecimal(const std::string& text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The pid of a temporary file's name "<stem>.tmp<pid>.<n>", with stem set; 0 when the
// name is not one.
pid_t TempFileOwner(const std::string& name, std::string& stem) {
    const size_t dot = name.rfind('.');
    const size_t tmp = dot == std::string::npos || dot == 0 ? std::string::npos : name.rfind(".tmp", dot - 1);
    if (tmp == std::string::npos || tmp == 0 || !IsDecimal(name.substr(dot + 1))) {
        return 0;
    }
    const std::string pid = name.substr(tmp + 4, dot - tmp - 4);
    if (!IsDecimal(pid)) {
        return 0;
    }
    const unsigned long long value = std::stoull(pid);
    if (value == 0 || value > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) {
        return 0;
    }
    stem = name.substr(0, tmp);
    return static_cast<pid_t>(value);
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
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        std::string stem;
        const pid_t owner = TempFileOwner(entry->d_name, stem);
        // A process that still runs may be saving right now.
        if (owner == 0 || owner == getpid() || !ours(stem) || kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat info {};
        const std::string temp = prefix + entry->d_name;
        if (lstat(temp.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            stale.push_back(temp);
        }
    }
    closedir(dir);
    for (const std::string& temp : stale) {
        if (unlink(temp.c_str()) == 0) {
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
