#pragma once

// Helpers of the action tests: a private network for the test process (so a mail
// server can listen on port 25 of its own loopback), the helper servers and scripts
// under files/, and bounded waits.

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/string.h>

#include "../config/ConfigTestSupport.h"
#include "probecore/engine/ThreadDoAction.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/EventLog.h"

extern char** environ;

namespace actiontest {

using configtest::Exists;
using configtest::LogCapture;
using configtest::ReadFile;
using configtest::TempDir;

inline std::string HelperPath(const std::string& name) {
    return std::string(TARVINE_TEST_DIR) + "/probecore/engine/files/" + name;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Polls condition until it holds or the limit passes; whether it held.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Children of this process that have ended and were not reaped (zombies).
inline int ZombieChildren() {
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::isdigit(static_cast<unsigned char>(name[0])) || !std::getline(stat, line)) {
            continue;
        }
        // pid (name) state ppid ...: the name may hold blanks and parentheses.
        const size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 > line.size()) {
            continue;
        }
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && state == 'Z' &&
            parent == getpid()) {
            ++zombies;
        }
    }
    return zombies;
}

// Lines of a file, none when it does not exist.
inline std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Moves the test process into a network namespace of its own with only its
// loopback up, once: port 25 is then free for a test server and no traffic leaves.
// Threads started afterwards (the action thread, helper servers) share it.
inline bool EnterPrivateNetwork() {
    static const bool entered = [] {
        if (unshare(CLONE_NEWNET) != 0) {
            ADD_FAILURE() << "unshare(CLONE_NEWNET): " << std::strerror(errno) << " (the tests run as root)";
            return false;
        }
        const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strcpy(request.ifr_name, "lo");
        const bool up = ioctl(probe, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags |= IFF_UP, ioctl(probe, SIOCSIFFLAGS, &request) == 0);
        close(probe);
        EXPECT_TRUE(up) << "bringing lo up: " << std::strerror(errno);
        return up;
    }();
    return entered;
}

// A helper server started with Debian's python (not whichever python is first on
// PATH), stopped and reaped by the destructor. Ready once it has written
// <folder>/ready, which holds its port.
class HelperServer {
public:
    HelperServer(const std::string& script, const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"/usr/bin/python3", HelperPath(script)};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
    }
    ~HelperServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    HelperServer(const HelperServer&) = delete;
    HelperServer& operator=(const HelperServer&) = delete;

    // Waits (bounded) for the ready file in folder; the port, 0 when it never came.
    int WaitReady(const std::string& folder) const {
        const std::string ready = folder + "ready";
        if (m_pid <= 0 || !WaitUntil([&] { return Exists(ready); })) {
            ADD_FAILURE() << "helper server did not start";
            return 0;
        }
        return std::stoi(ReadFile(ready));
    }

private:
    pid_t m_pid = -1;
};

// aiosmtpd on port 25 of the private network, keeping each mail under folder.
class MailServer {
public:
    explicit MailServer(const std::string& account = "", const std::string& password = "")
        : m_server("smtp_server.py", Arguments(m_folder.Path(), account, password)) {
        m_server.WaitReady(m_folder.Path());
    }
    // The n-th mail received (from 1), waited for; "" when it does not come.
    std::string Mail(int n) const {
        const std::string path = m_folder.Path() + "mail-" + std::to_string(n) + ".txt";
        return WaitUntil([&] { return Exists(path); }) ? ReadFile(path) : std::string();
    }
    bool HasMail(int n) const { return Exists(m_folder.Path() + "mail-" + std::to_string(n) + ".txt"); }

private:
    static std::vector<std::string> Arguments(const std::string& folder, const std::string& account,
                                              const std::string& password) {
        EnterPrivateNetwork();
        std::vector<std::string> arguments = {"25", folder};
        if (!account.empty()) {
            arguments.push_back(account);
            arguments.push_back(password);
        }
        return arguments;
    }

    TempDir m_folder;
    HelperServer m_server;
};

// What the probe actions saw, shared with the test.
struct Seen {
    std::mutex lock;
    std::vector<std::string> runs;  // description of each record, "null" without one
    std::atomic<bool> gateOpen{true};
    std::atomic<int> running{0};

    size_t Count() {
        std::lock_guard<std::mutex> guard(lock);
        return runs.size();
    }
    std::vector<std::string> Runs() {
        std::lock_guard<std::mutex> guard(lock);
        return runs;
    }
};

// Records each run and waits at the gate, giving up when its thread is stopped.
// Clones share what they saw.
class ProbeAction : public ActionBase {
public:
    ProbeAction(std::shared_ptr<Seen> seen, bool needRecord) : m_seen(std::move(seen)), m_needRecord(needRecord) {}

    ActionType GetType() const override { return ACTION_EXECUTE; }
    wxString GetDescription() const override { return L"probe"; }
    ActionBase* Clone() const override { return new ProbeAction(*this); }
    bool NeedEventLog() const override { return m_needRecord; }
    bool DoAction(const EventLog* record) const override {
        ++m_seen->running;
        {
            std::lock_guard<std::mutex> guard(m_seen->lock);
            m_seen->runs.push_back(record ? wxString(record->description).utf8_string() : "null");
        }
        while (!m_seen->gateOpen.load() && !ThreadDoAction::StopRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        --m_seen->running;
        return true;
    }

private:
    std::shared_ptr<Seen> m_seen;
    bool m_needRecord;
};

// The misbehaving server in one mode, on a free port of 127.0.0.1 or on the given
// port and loopback address.
class FaultServer {
public:
    explicit FaultServer(const std::string& mode, int port = 0, const std::string& address = "127.0.0.1")
        : m_server("smtp_fault_server.py", {mode, m_folder.Path(), std::to_string(port), address}),
          m_port(m_server.WaitReady(m_folder.Path())) {}
    int Port() const { return m_port; }
    // What the client sent, one line each, "---" after each connection.
    std::string Transcript() const { return ReadFile(m_folder.Path() + "transcript.txt"); }

private:
    TempDir m_folder;
    HelperServer m_server;
    int m_port;
};

}  // namespace actiontest
