#include "basekit/VaeLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "basekit/RegularFile.h"
#include "basekit/TextFormat.h"

namespace {

// Lines kept in memory while no file is open (before Init, or after a failed rotation).
constexpr size_t kEarlyLines = 256;

struct LoggerState {
    std::mutex lock;
    std::FILE* file = nullptr;
    std::string folder;
    std::string name;
    uint64_t bytesPerFile = 0;
    unsigned files = 1;
    uint64_t written = 0;  // size of the current file
    std::deque<std::string> early;
};

// Built on first use and never destroyed, so threads that log during static
// destruction still find it.
LoggerState& State() {
    static LoggerState* state = new LoggerState;
    return *state;
}

std::string FilePath(const LoggerState& s, unsigned index) {
    std::string path = s.folder;
    path += '/';
    path += s.name;
    if (index > 0) {
        path += '.';
        path += std::to_string(index);
    }
    path += ".log";
    return path;
}

// "2026-12-12 10:22:46.123 " in local time.
std::string Stamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    time_t secs = now.tv_sec;
    char text[48];
    if (localtime_r(&secs, &local) == nullptr) {
        std::snprintf(text, sizeof(text), "%lld.%03d ", static_cast<long long>(secs),
                      static_cast<int>(now.tv_usec / 1000));
        return text;
    }
    size_t n = std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + n, sizeof(text) - n, ".%03d ", static_cast<int>(now.tv_usec / 1000));
    return text;
}

// One call is one line: the caller's own line ends are dropped and inner ones
// flattened, so a text from a packet cannot forge further lines.
std::string MakeLine(const char* text) {
    std::string line = Stamp();
    if (text != nullptr) {
        line += text;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    line += '\n';
    return line;
}

void CloseFile(LoggerState& s) {
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
}

// Says on the standard error, once per process, that the log cannot be written: the
// program goes on without it.
void TellUnopened(const std::string& path, const char* why) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) {
        std::fprintf(stderr, "tarvine: the log %s cannot be written (%s); going on without it\n",
                     path.c_str(), why);
    }
}

// Only a regular file is a log: a pipe or a device at its path would block the open
// or every line (without O_NONBLOCK opening a pipe waits for a reader), and a link
// could make the log append to some other file.
bool OpenFile(LoggerState& s) {
    const std::string path = FilePath(s, 0);
    const RegularFile log = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0666);
    if (log.fd < 0) {
        TellUnopened(path, log.notRegular        ? "not a regular file"
                           : log.error == ELOOP ? "a symbolic link"
                                                : std::strerror(log.error));
        return false;
    }
    s.file = fdopen(log.fd, "ab");
    if (s.file == nullptr) {
        close(log.fd);
        TellUnopened(path, std::strerror(errno));
        return false;
    }
    s.written = static_cast<uint64_t>(log.info.st_size);
    return true;
}

// "<name>.log" becomes "<name>.1.log", and so on; the oldest is dropped.
void Rotate(LoggerState& s) {
    CloseFile(s);
    std::error_code ec;
    std::filesystem::remove(FilePath(s, s.files - 1), ec);
    for (unsigned i = s.files - 1; i > 0; --i) {
        std::filesystem::rename(FilePath(s, i - 1), FilePath(s, i), ec);
    }
    // With one file kept, or when the rename failed, the old file is cut instead.
    std::filesystem::remove(FilePath(s, 0), ec);
    OpenFile(s);
}

void KeepEarly(LoggerState& s, std::string&& line) {
    if (s.early.size() >= kEarlyLines) {
        s.early.pop_front();
    }
    s.early.push_back(std::move(line));
}

// Caller holds the lock.
void WriteLine(LoggerState& s, std::string&& line) {
    if (s.file != nullptr && s.written > 0 && s.written + line.size() > s.bytesPerFile) {
        Rotate(s);
    }
    if (s.file == nullptr) {
        KeepEarly(s, std::move(line));
        return;
    }
    if (std::fwrite(line.data(), 1, line.size(), s.file) == line.size()) {
        s.written += line.size();
    }
    std::fflush(s.file);
}

}  // namespace

bool VaeLogger::Init(const std::string& folder, unsigned kbPerFile, unsigned files, const std::string& name) {
    try {
        LoggerState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        CloseFile(s);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        s.folder = folder.empty() ? "." : folder;
        s.name = name.empty() ? "log" : name;
        s.bytesPerFile = static_cast<uint64_t>(kbPerFile == 0 ? 1 : kbPerFile) * 1024;
        s.files = files == 0 ? 1 : files;
        if (!OpenFile(s)) {
            return false;
        }
        std::deque<std::string> early;
        early.swap(s.early);
        for (std::string& line : early) {
            WriteLine(s, std::move(line));
        }
        return true;
    } catch (...) {
        return false;
    }
}

void VaeLogger::AddLine(const char* line) {
    try {
        std::string text = MakeLine(line);
        LoggerState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        WriteLine(s, std::move(text));
    } catch (...) {
        // Logging never fails its caller; the line is lost.
    }
}

void VaeLogger::AddLineV(const char* format, ...) {
    std::string line;
    bool formatted = true;
    va_list args;
    va_start(args, format);
    try {
        line = FormatTextV(format, args);
    } catch (...) {
        formatted = false;  // out of memory: the bare format still says what happened
    }
    va_end(args);
    AddLine(formatted ? line.c_str() : format);
}

void VaeLogger::Shutdown() {
    LoggerState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    CloseFile(s);
}

std::string VaeLogger::GetCurrentFile() {
    try {
        LoggerState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        return s.file != nullptr ? FilePath(s, 0) : std::string();
    } catch (...) {
        return std::string();
    }
}
