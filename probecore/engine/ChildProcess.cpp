#include "probecore/engine/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

}  // namespace

// The started programs and the reaper of those nobody waits for. One for the
// process; its destructor (at exit) ends the reaper within one poll period and
// leaves programs still running to the system, which reaps them once we are gone.
class ChildProcessTable {
public:
    static ChildProcessTable& Get() {
        static ChildProcessTable table;
        return table;
    }

    ~ChildProcessTable() {
        std::thread reaper;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_closing = true;
            reaper = std::move(m_reaper);
        }
        m_wakeUp.notify_all();
        if (reaper.joinable()) {
            reaper.join();
        }
    }

    // Under the caller's lock of Lock().
    void Add(pid_t child, bool waited) { m_children.push_back({child, waited}); }

    std::mutex& Lock() { return m_lock; }

    // Reaps child when it has ended (or someone else reaped it); the caller holds the
    // lock. True when it is gone from the table.
    bool TryReap(pid_t child) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno == ECHILD)) {
            std::erase_if(m_children, [child](const Entry& entry) { return entry.pid == child; });
            return true;
        }
        return false;
    }

    // Gives child to the reaper; the caller holds lock.
    void Abandon(std::unique_lock<std::mutex>& lock, pid_t child) {
        for (Entry& entry : m_children) {
            if (entry.pid == child) {
                entry.waited = false;
            }
        }
        StartReaper(lock);
    }

    // The caller holds the lock.
    void StartReaper(std::unique_lock<std::mutex>&) {
        if (m_closing || m_reaperActive) {
            return;
        }
        if (m_reaper.joinable()) {
            m_reaper.join();  // it has cleared m_reaperActive and is returning
        }
        try {
            m_reaper = std::thread(&ChildProcessTable::Reap, this);
            m_reaperActive = true;
        } catch (const std::system_error&) {
            // No thread now: the next start of a program tries again.
        }
    }

    size_t Count() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_children.size();
    }

private:
    struct Entry {
        pid_t pid;
        bool waited;  // a thread is in WaitForEnd for it
    };

    static constexpr std::chrono::milliseconds kReapPeriod{100};

    ChildProcessTable() = default;

    // The reaper: runs while programs nobody waits for are in the table.
    void Reap() {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_closing) {
            std::vector<pid_t> unwaited;
            for (const Entry& entry : m_children) {
                if (!entry.waited) {
                    unwaited.push_back(entry.pid);
                }
            }
            for (pid_t child : unwaited) {
                TryReap(child);
            }
            if (std::none_of(m_children.begin(), m_children.end(), [](const Entry& e) { return !e.waited; })) {
                break;
            }
            m_wakeUp.wait_for(lock, kReapPeriod, [this] { return m_closing; });
        }
        m_reaperActive = false;
    }

    std::mutex m_lock;
    std::condition_variable m_wakeUp;
    std::vector<Entry> m_children;  // started and not reaped; under m_lock
    std::thread m_reaper;           // under m_lock
    bool m_reaperActive = false;    // the reaper runs its loop; under m_lock
    bool m_closing = false;         // under m_lock
};

std::vector<std::wstring> ChildProcess::SplitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\\' && i + 1 < text.size() && text[i + 1] == L'"') {
            word += L'"';
            inWord = true;
            ++i;
        } else if (c == L'"') {
            quoted = !quoted;
            inWord = true;  // "" is an empty word
        } else if (IsBlank(c) && !quoted) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

pid_t ChildProcess::Spawn(const std::vector<std::string>& arguments, std::string& error, bool willWait) {
    if (arguments.empty() || arguments[0].empty()) {
        error = "no program given";
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    ChildProcessTable& table = ChildProcessTable::Get();
    // Hold the lock across the start so the reaper never misses the child.
    std::unique_lock<std::mutex> lock(table.Lock());
    // The program starts with no signal blocked or ignored, whatever the starting
    // thread had: it is a program of its own, not part of ours.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int result = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = std::strerror(result);
        return -1;
    }
    table.Add(child, willWait);
    if (!willWait) {
        table.StartReaper(lock);
    }
    return child;
}

bool ChildProcess::WaitForEnd(pid_t child, const std::function<bool()>& giveUp) {
    ChildProcessTable& table = ChildProcessTable::Get();
    // A process descriptor wakes the wait the moment the child ends; without one
    // (old kernels) the wait polls.
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    bool ended = false;
    while (true) {
        if (descriptor >= 0) {
            pollfd ready{descriptor, POLLIN, 0};
            poll(&ready, 1, 100);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::unique_lock<std::mutex> lock(table.Lock());
        if (table.TryReap(child)) {
            ended = true;
            break;
        }
        if (giveUp()) {
            table.Abandon(lock, child);
            break;
        }
    }
    if (descriptor >= 0) {
        close(descriptor);
    }
    return ended;
}

size_t ChildProcess::GetUnreapedCount() {
    return ChildProcessTable::Get().Count();
}
