#include "basekit/VaeLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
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
#include <string_view>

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

// "2026-12-12 10:22:46.123 " in local time, at out; its length. Allocates nothing.
size_t WriteStamp(char (&out)[48]) {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    time_t secs = now.tv_sec;
    int written = 0;
    if (localtime_r(&secs, &local) == nullptr) {
        written = std::snprintf(out, sizeof(out), "%lld.%03d ", static_cast<long long>(secs),
                                static_cast<int>(now.tv_usec / 1000));
    } else {
        const size_t n = std::strftime(out, sizeof(out), "%Y-%m-%d %H:%M:%S", &local);
        written = static_cast<int>(n) + std::snprintf(out + n, sizeof(out) - n, ".%03d ",
                                                      static_cast<int>(now.tv_usec / 1000));
    }
    return std::min(static_cast<size_t>(written > 0 ? written : 0), sizeof(out) - 1);
}

// One call is one line: the caller's own line ends are dropped and inner ones
// flattened, so a text from a packet cannot forge further lines. The line is
// written into out, at most capacity bytes (the text cut to fit, the line end kept);
// its length. Allocates nothing.
size_t MakeLine(const char* text, char* out, size_t capacity) {
    char stamp[48];
    size_t length = std::min(WriteStamp(stamp), capacity - 1);
    std::memcpy(out, stamp, length);
    size_t textLength = text != nullptr ? std::strlen(text) : 0;
    while (textLength > 0 && (text[textLength - 1] == '\n' || text[textLength - 1] == '\r')) {
        --textLength;
    }
    textLength = std::min(textLength, capacity - 1 - length);
    for (size_t i = 0; i < textLength; ++i) {
        out[length++] = text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
    }
    out[length++] = '\n';
    return length;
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

// May throw std::bad_alloc: the line is then lost.
void KeepEarly(LoggerState& s, std::string_view line) {
    if (s.early.size() >= kEarlyLines) {
        s.early.pop_front();
    }
    s.early.emplace_back(line);
}

// Caller holds the lock. Writing to an open file allocates nothing; rotating and
// keeping a line early may throw std::bad_alloc.
void WriteLine(LoggerState& s, std::string_view line) {
    if (s.file != nullptr && s.written > 0 && s.written + line.size() > s.bytesPerFile) {
        Rotate(s);
    }
    if (s.file == nullptr) {
        KeepEarly(s, line);
        return;
    }
    if (std::fwrite(line.data(), 1, line.size(), s.file) == line.size()) {
        s.written += line.size();
    }
    std::fflush(s.file);
}

// A line in a buffer of the stack: the path of a line that must be written when
// memory is short (the log of a refusal for want of it).
constexpr size_t kFixedLine = 1024;

// Writes line; when rotating fails, it goes to the file still open (or is lost).
void WriteFixedLine(LoggerState& s, std::string_view line) {
    try {
        WriteLine(s, line);
    } catch (...) {
        if (s.file != nullptr && std::fwrite(line.data(), 1, line.size(), s.file) == line.size()) {
            s.written += line.size();
            std::fflush(s.file);
        }
    }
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
        for (const std::string& line : early) {
            WriteLine(s, line);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void VaeLogger::AddLine(const char* line) {
    LoggerState& s = State();
    // A line that fits goes through a buffer of the stack; only a longer one is
    // built in the heap, and cut to the buffer when that fails.
    char fixed[kFixedLine];
    const size_t textLength = line != nullptr ? std::strlen(line) : 0;
    if (textLength + 64 > sizeof(fixed)) {
        try {
            std::string text(textLength + 64, '\0');
            text.resize(MakeLine(line, text.data(), text.size()));
            std::lock_guard<std::mutex> guard(s.lock);
            WriteLine(s, text);
            return;
        } catch (...) {
            // Cut to the fixed buffer below.
        }
    }
    const size_t length = MakeLine(line, fixed, sizeof(fixed));
    std::lock_guard<std::mutex> guard(s.lock);
    WriteFixedLine(s, std::string_view(fixed, length));
}

void VaeLogger::AddLineV(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    std::string line;
    bool formatted = true;
    try {
        line = FormatTextV(format, args);
    } catch (...) {
        formatted = false;
    }
    va_end(args);
    if (formatted) {
        va_end(again);
        AddLine(line.c_str());
        return;
    }
    // Out of memory: formatted into the stack, cut to its size.
    char fixed[kFixedLine];
    if (format == nullptr || std::vsnprintf(fixed, sizeof(fixed), format, again) < 0) {
        fixed[0] = '\0';
    }
    va_end(again);
    AddLine(fixed);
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
