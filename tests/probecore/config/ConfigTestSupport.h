#pragma once

// Shared helpers of the configuration tests: temporary folders, file access, the
// log, and running a piece of a test in a child process (another user, a file-size
// limit) so the test process itself keeps its rights and limits.

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "basekit/VaeLogger.h"
#include "probecore/include/ConfigBase.h"

namespace configtest {

inline std::string FixturePath(const std::string& name) {
    return std::string(TARVINE_TEST_DIR) + "/probecore/config/files/" + name;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file as the program's writer wrote it before it kept to XML 1.0: each U+FFFD it
// wrote for a character XML cannot carry put back as that character.
inline void PutBackRaw(const std::string& path, const std::string& raw) {
    std::string text = ReadFile(path);
    for (size_t at = 0; (at = text.find("\xEF\xBF\xBD", at)) != std::string::npos; at += raw.size()) {
        text.replace(at, 3, raw);
    }
    WriteFile(path, text);
}

// count keys, as make(i) spells the i-th of a run, that the standard library's hash
// of Text puts into the first 8 buckets of a table of `buckets` (a power of two): what
// a file would hold to crowd a table hashed so. Taken from the library's hash itself,
// so the keys follow whatever it is.
template <class Text, class Make>
std::vector<Text> CrowdingKeys(size_t count, size_t buckets, Make make) {
    std::vector<Text> keys;
    for (uint32_t i = 0; keys.size() < count; ++i) {
        Text key = make(i);
        if ((std::hash<Text>()(key) & (buckets - 1)) < 8) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

// The i-th of a run of addresses through 10.0.0.0/8, as its canonical text.
template <class Text>
Text Ipv4Text(uint32_t i) {
    const uint32_t address = 0x0A000000u + i;
    std::string text = std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
                       std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
    return Text(text.begin(), text.end());
}

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

inline unsigned Mode(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// A fresh folder, removed with everything in it. Path() ends with "/".
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/tarvine-config-XXXXXX";
        m_path = std::string(mkdtemp(name)) + "/";
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// What a component holds, as the file it saves; "" when it cannot save.
inline std::string Saved(ConfigBase& component) {
    TempDir dir;
    const std::string path = dir.Path() + "saved.xml";
    return component.Save(path) ? ReadFile(path) : std::string();
}

// The lines logged since construction. The logger writes to a folder of its own
// for the whole test program.
class LogCapture {
public:
    LogCapture() : m_start(ReadFile(LogFile()).size()) {}
    std::string Text() const { return ReadFile(LogFile()).substr(m_start); }

    static const std::string& LogFile() {
        static const std::string file = [] {
            static TempDir folder;
            VaeLogger::Init(folder.Path(), 1024, 2, "test");
            return VaeLogger::GetCurrentFile();
        }();
        return file;
    }

private:
    size_t m_start;
};

// Runs body in a child process and returns its exit code (-1 when it died). body
// returns 0 for success; the child never returns into the test framework.
inline int RunInChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        int code = 3;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pid of a process that has ended (a child forked and reaped), as "<pid>"; the
// owner of a temporary file a killed save left. Empty when no child could be made.
inline std::string EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    if (child < 0) {
        return std::string();
    }
    waitpid(child, nullptr, 0);
    return std::to_string(child);
}

// Inside a child: bounds what it may do. One that keeps working is stopped after a
// minute of CPU time (SIGXCPU), its own work, which a loaded machine does not stretch;
// one that waits for something that never comes, after five minutes by the clock,
// many times what any child here takes on a loaded two-core machine.
inline void BoundChild() {
    const rlimit cpu{60, 61};
    setrlimit(RLIMIT_CPU, &cpu);
    alarm(300);
}

// Exit code of a child that could not drop its rights: the test is skipped.
constexpr int kNoUser = 77;

// Inside a child: become "nobody" when running as root, as permission bits bind
// only ordinary users. False when that fails.
inline bool BecomeNobody() {
    if (geteuid() != 0) {
        return true;
    }
    constexpr uid_t kNobody = 65534;
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0;
}

}  // namespace configtest
