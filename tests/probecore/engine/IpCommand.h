#pragma once

// Network set-up for the live capture tests and the receive-path benchmark: `ip`
// run without a shell, and writes into /proc/sys.

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace livetest {

// Runs `ip` with arguments; whether it exited with 0.
inline bool Ip(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"ip"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline void WriteProc(const std::string& path, const char* value) {
    if (FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs(value, file);
        std::fclose(file);
    }
}

}  // namespace livetest
