#pragma once

// Shared helpers of the configuration tests: temporary folders, file access, the
// log, and running a piece of a test in a child process (another user, a file-size
// limit) so the test process itself keeps its rights and limits.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "probecore/config/ConfigOutputFile.h"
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

// A save of target under way in a process of its own: the program's writer, holding
// its temporary file (Path(), "being written" in it) until End or the helper's end.
// With sandboxed, the writer runs in a pid namespace of its own (root only), under a
// pid no process of this one's namespace has, as a writer in a sandbox or container
// looks from outside. Path() is empty when no writer could be made.
class HeldTemporary {
public:
    HeldTemporary(const std::string& target, bool sandboxed) {
        int named[2];
        int hold[2];
        if (pipe2(named, O_CLOEXEC) != 0 || pipe2(hold, O_CLOEXEC) != 0) {
            return;
        }
        const std::string free = sandboxed ? EndedProcessId() : std::string();
        m_child = fork();
        if (m_child == 0) {
            // Only its own ends: another helper's writer must see its end of the hold close.
            const int low = std::min(named[1], hold[0]);
            const int high = std::max(named[1], hold[0]);
            close_range(3, low - 1, 0);
            close_range(low + 1, high - 1, 0);
            close_range(high + 1, ~0U, 0);
            BoundChild();
            _exit(sandboxed ? Sandbox(target, free, named[1], hold[0]) : Write(target, named[1], hold[0]));
        }
        close(named[1]);
        close(hold[0]);
        m_hold = hold[1];
        char path[4096];
        const ssize_t length = m_child > 0 ? read(named[0], path, sizeof path) : -1;
        close(named[0]);
        if (length > 0) {
            m_path.assign(path, size_t(length));
        }
    }
    ~HeldTemporary() { End(); }
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

    const std::string& Path() const { return m_path; }
    // The writer goes without a word, as a killed save: its temporary stays.
    void End() {
        if (m_hold >= 0) {
            close(m_hold);
            m_hold = -1;
        }
        if (m_child > 0) {
            waitpid(m_child, nullptr, 0);
            m_child = -1;
        }
    }

private:
    // The writer: tells its temporary's path, then holds it until told to go.
    static int Write(const std::string& target, int named, int hold) {
        ConfigOutputFile file(target);
        if (!file.IsOpen()) {
            return 1;
        }
        file.GetStream() << L"being written" << std::flush;
        // The temporary is the one file of target's beside it.
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        const std::string stem = std::filesystem::path(target).filename().string() + ".tmp" + std::to_string(getpid()) + ".";
        std::string temp;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with(stem)) {
                temp = entry.path().string();
            }
        }
        if (temp.empty() || write(named, temp.data(), temp.size()) != ssize_t(temp.size())) {
            return 1;
        }
        char byte = 0;
        while (read(hold, &byte, 1) > 0) {
        }
        _exit(0);  // as a killed save: no destructor removes the temporary
    }
    // A new pid namespace whose first process makes the writer under the pid free.
    static int Sandbox(const std::string& target, const std::string& free, int named, int hold) {
        if (free.empty() || unshare(CLONE_NEWPID) != 0) {
            return 1;
        }
        const pid_t init = fork();
        if (init == 0) {
            std::ofstream("/proc/sys/kernel/ns_last_pid") << std::stoi(free) - 1 << std::flush;
            const pid_t writer = fork();
            if (writer == 0) {
                _exit(getpid() == std::stoi(free) ? Write(target, named, hold) : 1);
            }
            int status = 0;
            waitpid(writer, &status, 0);
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        }
        int status = 0;
        waitpid(init, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }

    std::string m_path;
    pid_t m_child = -1;
    int m_hold = -1;
};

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
