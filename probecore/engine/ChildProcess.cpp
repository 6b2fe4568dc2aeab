#include "probecore/engine/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace {

std::mutex g_childrenLock;
std::vector<pid_t> g_children;  // started and not reaped; under g_childrenLock

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

}  // namespace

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

pid_t ChildProcess::Spawn(const std::vector<std::string>& arguments, std::string& error) {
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
    // Hold the lock across the start so a concurrent reap never misses the child.
    std::lock_guard<std::mutex> lock(g_childrenLock);
    const int result = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (result != 0) {
        error = std::strerror(result);
        return -1;
    }
    g_children.push_back(child);
    return child;
}

void ChildProcess::ReapFinished() {
    std::lock_guard<std::mutex> lock(g_childrenLock);
    std::erase_if(g_children, [](pid_t child) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        // ECHILD: someone else has reaped it.
        return done == child || (done < 0 && errno == ECHILD);
    });
}

size_t ChildProcess::GetUnreapedCount() {
    std::lock_guard<std::mutex> lock(g_childrenLock);
    return g_children.size();
}
