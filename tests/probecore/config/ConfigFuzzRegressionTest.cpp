// Replays every input the configuration, data-file and name-table fuzzers have found a
// fault with (tests/fuzz/regressions/config/, .../datafile/, .../nametable/) through the
// same target functions;
// under the sanitizers a regression shows as a crash or a report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "tests/fuzz/ConfigFuzzTargets.h"
#include "tests/fuzz/DataFileFuzzTargets.h"
#include "tests/fuzz/NameTableFuzzTargets.h"

extern char** environ;

namespace {

constexpr char kOutcomesVariable[] = "TARVINE_CONFIG_OUTCOMES";

// Each input kept for target in tests/fuzz/regressions/<name>/, with its outcomes, one
// line each; fails when there is none.
std::string ReplayAll(const char* name = "config",
                      std::string (*target)(const uint8_t*, size_t) = fuzz::ConfigTarget) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TARVINE_TEST_DIR) / "fuzz" / "regressions" / name;
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    EXPECT_FALSE(inputs.empty()) << folder;
    std::string outcomes;
    for (const fs::path& path : inputs) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        outcomes += path.filename().string() + ": " +
                    target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) + "\n";
    }
    return outcomes;
}

// This test program run again with only the test filter, its environment changed by
// env (whole "NAME=value" entries; an entry "ASAN_OPTIONS=..." is appended to the
// current options), its output into log; its exit status, -1 when it did not exit.
int RunChild(const std::string& filter, const std::vector<std::string>& env, const std::string& log) {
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
    std::string program = "/proc/self/exe";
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

}  // namespace

TEST(ConfigFuzzRegression, EveryKeptInputRunsClean) {
    ReplayAll();
}

// The kept data files are read or refused as when they were kept.
TEST(ConfigFuzzRegression, EveryKeptDataFileRunsClean) {
    EXPECT_EQ(ReplayAll("datafile", fuzz::DataFileTarget),
              "entries: unread: 2 entries were left out.\n"
              "literal-quote-nested: unread: It is damaged at line 3: an element \"r\", which this file does not "
              "have.\n"
              "subset-comment-quote: unread: It is damaged at line 1: a document type with an internal subset.\n"
              "subset-pi-quote: unread: It is damaged at line 1: a document type with an internal subset.\n");
}

// The kept name table files have one answer from both readers (the target aborts
// otherwise): the written form takes what it reads as the archive does, the archive
// alone reads or refuses the rest (single quotes, as XML reads them). Each line: the file as it is, then the spelling of
// a table Save wrote that its bytes choose.
TEST(ConfigFuzzRegression, EveryKeptNameTableHasOneAnswer) {
    EXPECT_EQ(ReplayAll("nametable", fuzz::NameTableTarget),
              "blank-as-reference-between-tags: - -\n"
              "blanks-around-count: archive -\n"
              "byte-order-mark: archive -\n"
              "comment-in-item: archive -\n"
              "count-as-reference: - -\n"
              "empty-table-after: - -\n"
              "empty-table-before: - -\n"
              "names-as-references: written -\n"
              "no-declaration: archive -\n"
              "single-quoted-class-id: archive -\n"
              "single-quoted-object-id: archive -\n"
              "single-quoted-signature: archive -\n"
              "single-quoted-version: archive -\n"
              "version-65554: - -\n");
}

// A read that takes a value from memory it never set loads or fails by what that
// memory held: a pointer element without its class number did. The sanitizers fill
// fresh memory with 0xBE; a second run fills it with 0xFF, and every kept input must
// come out the same.
TEST(ConfigFuzzRegression, OutcomesDoNotDependOnFreshMemory) {
    if (const char* out = std::getenv(kOutcomesVariable)) {
        std::ofstream(out) << ReplayAll();
        return;
    }
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the AddressSanitizer build, which fills fresh memory";
#endif
    const std::string outcomes = ReplayAll();
    configtest::TempDir dir;
    const std::string path = dir.Path() + "outcomes.txt";
    const std::string log = dir.Path() + "child.log";
    const int status = RunChild("ConfigFuzzRegression.OutcomesDoNotDependOnFreshMemory",
                                {"ASAN_OPTIONS=malloc_fill_byte=255:max_malloc_fill_size=1048576",
                                 std::string(kOutcomesVariable) + "=" + path},
                                log);
    ASSERT_EQ(status, 0) << configtest::ReadFile(log);
    EXPECT_EQ(configtest::ReadFile(path), outcomes);
}
