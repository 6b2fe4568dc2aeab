#include "probecore/config/ConfigOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale>
#include <mutex>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basekit/RegularFile.h"
#include "basekit/TempFiles.h"
#include "basekit/VaeLogger.h"

namespace {

// Files that exist but were not read, by device and inode, each with the path it
// was read at: a file made later at another path may get the inode of one deleted
// since, and is not that file.
std::mutex g_unreadLock;
std::map<std::pair<dev_t, ino_t>, std::string> g_unread;  // guarded by g_unreadLock
// Backups tried before a save gives up: "<name>.bak", "<name>.bak2" ... up to
// kMaxBackups, then kSpareBackups names no earlier run can have used.
constexpr int kMaxBackups = 100;
constexpr int kSpareBackups = 100;

bool FileKey(const std::string& path, std::pair<dev_t, ino_t>& key) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return false;
    }
    key = {info.st_dev, info.st_ino};
    return true;
}

// The path with every link and "." or ".." resolved; the path itself when it cannot be.
std::string ResolvedPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    if (resolved == nullptr) {
        return path;
    }
    return std::string(resolved.get());
}

// A character XML 1.0 has: every file the program writes is XML every reader takes.
bool IsXmlCharacter(char32_t c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Wide text out as UTF-8, each character XML 1.0 cannot carry (a control, a
// surrogate, U+FFFE, U+FFFF, beyond U+10FFFF) as U+FFFD: there is no way to spell one
// in XML 1.0, not even by reference, and a file holding one is refused by every
// reader but this program's. What the file then holds is what any reader reads back.
class XmlUtf8Facet : public std::codecvt<wchar_t, char, std::mbstate_t> {
protected:
    result do_out(std::mbstate_t& /*state*/, const wchar_t* from, const wchar_t* fromEnd, const wchar_t*& fromNext,
                  char* to, char* toEnd, char*& toNext) const override {
        for (; from < fromEnd; ++from) {
            char32_t c = static_cast<char32_t>(*from);
            if (!IsXmlCharacter(c)) {
                c = 0xFFFD;
            }
            const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
            if (toEnd - to < length) {
                break;
            }
            if (length == 1) {
                *to++ = static_cast<char>(c);
                continue;
            }
            static constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
            for (int i = length - 1; i > 0; --i) {
                to[i] = static_cast<char>(0x80 | (c & 0x3F));
                c >>= 6;
            }
            to[0] = static_cast<char>(kLead[length] | c);
            to += length;
        }
        fromNext = from;
        toNext = to;
        return from == fromEnd ? ok : partial;
    }
    // Written, never read.
    result do_in(std::mbstate_t& /*state*/, const char* from, const char* /*fromEnd*/, const char*& fromNext,
                 wchar_t* to, wchar_t* /*toEnd*/, wchar_t*& toNext) const override {
        fromNext = from;
        toNext = to;
        return error;
    }
    result do_unshift(std::mbstate_t& /*state*/, char* to, char* /*toEnd*/, char*& toNext) const override {
        toNext = to;
        return noconv;
    }
    int do_encoding() const noexcept override { return 0; }
    bool do_always_noconv() const noexcept override { return false; }
    int do_max_length() const noexcept override { return 4; }
};

}  // namespace

void ConfigOutputFile::KeepUnread(const std::string& path) {
    std::pair<dev_t, ino_t> key;
    if (FileKey(path, key)) {
        const std::string resolved = ResolvedPath(path);
        std::lock_guard<std::mutex> lock(g_unreadLock);
        g_unread[key] = resolved;
    }
}

void ConfigOutputFile::ForgetUnread(const std::string& path) {
    // Every read file comes here: with nothing kept there is nothing to look up.
    {
        std::lock_guard<std::mutex> lock(g_unreadLock);
        if (g_unread.empty()) {
            return;
        }
    }
    std::pair<dev_t, ino_t> key;
    if (FileKey(path, key)) {
        std::lock_guard<std::mutex> lock(g_unreadLock);
        g_unread.erase(key);
    }
}

namespace configbackup {

// "<name>.bak", "<name>.bak2" ... "<name>.bak100"; past those (all of them the user's
// own backups) "<name>.bak-<time>-<pid>-<n>", which no earlier run used.
std::string BackupName(const std::string& path, int n) {
    if (n <= kMaxBackups) {
        return path + ".bak" + (n > 1 ? std::to_string(n) : std::string());
    }
    static const std::string run = "-" + std::to_string(time(nullptr)) + "-" + std::to_string(getpid()) + "-";
    return path + ".bak" + run + std::to_string(n - kMaxBackups);
}

// Renames path to the first free backup name; never over an older backup, which is
// the user's too. False, with error set, when that fails.
bool MoveToFreeBackup(const std::string& path, std::string& backup, std::string& error) {
    for (int n = 1; n <= kMaxBackups + kSpareBackups; ++n) {
        backup = BackupName(path, n);
        // A file system without the flag is asked whether the name is free first.
        bool moved = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0;
        if (!moved && errno == EINVAL) {
            errno = EEXIST;
            moved = access(backup.c_str(), F_OK) != 0 && rename(path.c_str(), backup.c_str()) == 0;
        }
        if (moved) {
            return true;
        }
        if (errno != EEXIST) {
            error = std::string("cannot keep the unread file aside: ") + std::strerror(errno);
            return false;
        }
    }
    error = "cannot keep the unread file aside: every backup name is taken";
    return false;
}

// A descriptor closed however the scope ends.
struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// Whether the rest of the files at from and to hold the same bytes, compared a
// block at a time on the stack.
bool SameBytes(int from, int to) {
    char ours[16384];
    char theirs[sizeof ours];
    for (;;) {
        const ssize_t got = read(from, ours, sizeof ours);
        if (got < 0) {
            return false;
        }
        size_t held = 0;
        while (held < static_cast<size_t>(got)) {
            const ssize_t part = read(to, theirs + held, static_cast<size_t>(got) - held);
            if (part <= 0) {
                return false;
            }
            held += static_cast<size_t>(part);
        }
        if (std::memcmp(ours, theirs, held) != 0) {
            return false;
        }
        if (got == 0) {
            return read(to, theirs, 1) == 0;
        }
    }
}

// Copies the rest of from into to by the kernel (copy_file_range: no byte passes
// through the program, and a file system that shares blocks shares them), or a block
// at a time through the stack where it cannot; nothing is read whole, so a file
// refused for want of memory is kept all the same.
bool CopyBytes(int from, int to) {
    for (;;) {
        const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0) {
            return true;
        }
        if (copied > 0) {
            continue;
        }
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            return false;
        }
        break;
    }
    char block[16384];
    for (;;) {
        const ssize_t got = read(from, block, sizeof block);
        if (got <= 0) {
            return got == 0;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t wrote = write(to, block + done, static_cast<size_t>(got - done));
            if (wrote <= 0) {
                return false;
            }
            done += wrote;
        }
    }
}

// Copies the regular file open at source to the first free backup name of path
// (mode 0600: settings may hold a password), or names a backup that already holds
// exactly its bytes, so a file that stays unread is not copied again at every start.
bool CopyToFreeBackup(const std::string& path, int source, std::string& backup, std::string& error) {
    for (int n = 1; n <= kMaxBackups + kSpareBackups; ++n) {
        backup = BackupName(path, n);
        if (lseek(source, 0, SEEK_SET) != 0) {
            error = std::string("cannot copy it: ") + std::strerror(errno);
            return false;
        }
        const int fd = open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST) {
                error = std::string("cannot copy it: ") + std::strerror(errno);
                return false;
            }
            const Closer held{OpenRegularFile(backup, O_RDONLY).fd};
            if (held.fd >= 0 && SameBytes(source, held.fd)) {
                return true;
            }
            continue;
        }
        errno = 0;
        const bool ok = CopyBytes(source, fd) && fsync(fd) == 0;
        if (close(fd) != 0 || !ok) {
            error = std::string("cannot copy it: ") + (errno != 0 ? std::strerror(errno) : "write failed");
            unlink(backup.c_str());
            return false;
        }
        return true;
    }
    error = "cannot copy it: every backup name is taken";
    return false;
}

// Unread files larger than this are moved aside rather than copied.
constexpr size_t kMaxCopiedBytes = 64u << 20;

}  // namespace configbackup

bool ConfigOutputFile::KeepAside(const std::string& path, const char* what, std::string& backup,
                                 std::string& error) {
    const RegularFile opened = OpenRegularFile(path, O_RDONLY);
    const configbackup::Closer source{opened.fd};
    const bool readable =
        source.fd >= 0 && static_cast<uint64_t>(opened.info.st_size) <= configbackup::kMaxCopiedBytes;
    std::pair<dev_t, ino_t> key;
    const bool known = FileKey(path, key);
    std::lock_guard<std::mutex> lock(g_unreadLock);
    bool kept = readable && configbackup::CopyToFreeBackup(path, source.fd, backup, error);
    if (!kept && !readable) {
        kept = configbackup::MoveToFreeBackup(path, backup, error);
    }
    if (!kept) {
        backup.clear();
        VaeLogger::AddLineV("Config file %s %s; %s", path.c_str(), what, error.c_str());
        return false;
    }
    error.clear();
    // Its bytes are safe: the program's next save may replace the file.
    if (known) {
        g_unread.erase(key);
    }
    VaeLogger::AddLineV("Config file %s %s; it is kept as %s", path.c_str(), what, backup.c_str());
    return true;
}

bool ConfigOutputFile::MoveAsideIfUnread() {
    std::pair<dev_t, ino_t> key;
    const std::string resolved = ResolvedPath(m_target);
    std::lock_guard<std::mutex> lock(g_unreadLock);
    if (!FileKey(m_target, key)) {
        return true;
    }
    const auto unread = g_unread.find(key);
    if (unread == g_unread.end() || unread->second != resolved) {
        return true;
    }
    std::string backup;
    if (!configbackup::MoveToFreeBackup(m_target, backup, m_error)) {
        return false;
    }
    g_unread.erase(key);
    VaeLogger::AddLineV("Config file %s could not be read when loaded; it is kept as %s", m_target.c_str(),
                        backup.c_str());
    return true;
}

void ConfigOutputFile::RemoveStaleTemps(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    ::RemoveStaleTemps(folder, [&name](const std::string& stem) { return stem == name; });
}

ConfigOutputFile::ConfigOutputFile(const std::string& path) : m_target(path) {
    const int fd = m_temp.Create(path, 0600);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return;
    }
    m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<wchar_t>>(fd, std::ios::out);
    m_stream = std::make_unique<std::wostream>(m_buffer.get());
    // On the stream, not only its buffer: a writer that puts its own locale on the
    // stream for a while puts this one back.
    m_stream->imbue(std::locale(std::locale::classic(), new XmlUtf8Facet));
}

ConfigOutputFile::~ConfigOutputFile() {
    Discard();
}

void ConfigOutputFile::Discard() {
    m_stream.reset();
    m_buffer.reset();  // closes the descriptor
    m_temp.Discard();
}

bool ConfigOutputFile::Commit() {
    if (m_stream == nullptr) {
        return false;
    }
    errno = 0;
    m_stream->flush();
    bool ok = !m_stream->fail();
    // A full disk shows at the flush or at the sync; the file is complete only if
    // both pass and it closes cleanly.
    ok = ok && fsync(m_buffer->fd()) == 0;
    if (ok) {
        try {
            ok = m_buffer->close() != nullptr;
        } catch (const std::exception&) {
            // A failed write while the archive restored the stream's locale leaves
            // the buffer without its converter; closing then throws.
            ok = false;
        }
    }
    if (!ok) {
        m_error = errno != 0 ? std::strerror(errno) : "write failed";
        Discard();
        return false;
    }
    if (!MoveAsideIfUnread()) {
        Discard();
        return false;
    }
    if (rename(m_temp.GetPath().c_str(), m_target.c_str()) != 0) {
        m_error = std::strerror(errno);
        Discard();
        return false;
    }
    m_temp.Release();
    Discard();
    // The new name lasts a power cut only once its folder is synced. A sync that
    // fails is logged, but the file is whole under its name and the one it replaced
    // is gone: the save is done.
    if (!SyncFolderOf(m_target)) {
        VaeLogger::AddLineV("Cannot sync the folder of %s: %s", m_target.c_str(), std::strerror(errno));
    }
    return true;
}
