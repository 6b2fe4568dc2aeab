// Replays every input the configuration fuzzer has found a fault with
// (tests/fuzz/regressions/config/) through the same target function; under the
// sanitizers a regression shows as a crash or a report.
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

extern char** environ;

namespace {

constexpr char kOutcomesVariable[] = "TARVINE_CONFIG_OUTCOMES";

// Each kept input's name and outcomes, one line each; fails when there is none.
std::string ReplayAll() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TARVINE_TEST_DIR) / "fuzz" / "regressions" / "config";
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
                    fuzz::ConfigTarget(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) + "\n";
    }
    return outcomes;
}

// This test program run again with the replay filter and env added to its environment;
// its exit status.
int RunChild(const std::string& filter, const std::vector<std::string>& env) {
    std::vector<std::string> texts = env;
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
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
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
    const int status = RunChild("ConfigFuzzRegression.OutcomesDoNotDependOnFreshMemory",
                                {"ASAN_OPTIONS=malloc_fill_byte=255:max_malloc_fill_size=1048576",
                                 std::string(kOutcomesVariable) + "=" + path});
    ASSERT_EQ(status, 0);
    EXPECT_EQ(configtest::ReadFile(path), outcomes);
}
