#pragma once

// Runs this test program again, as a child, with only the test filter: for what a
// test must do in a process of its own (other sanitizer options, a limit the
// process itself sets).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace childrun {

// This test program run again with only the test filter, its environment changed by
// env (whole "NAME=value" entries; an entry "ASAN_OPTIONS=..." is appended to the
// current options), its output into log; its exit status, -1 when it did not exit.
inline int RunChild(const std::string& filter, const std::vector<std::string>& env, const std::string& log) {
    std::vector<std::string> texts;
    std::string asan = "ASAN_OPTIONS=";
    if (const char* options = std::getenv("ASAN_OPTIONS")) {
        asan += std::string(options) + ":";
    }
    for (const std::string& text : env) {
        if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
            asan += text.substr(13);
        } else {
            texts.push_back(text);
        }
    }
    texts.push_back(asan);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (text.rfind("ASAN_OPTIONS=", 0) != 0 && text.rfind("GTEST_", 0) != 0) {
            texts.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& text : texts) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    // The link read, not the link run: under valgrind the process is the tool's, the
    // link's text the program's.
    std::error_code error;
    std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) {
        return -1;
    }
    std::string filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {program.data(), filterArgument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace childrun
