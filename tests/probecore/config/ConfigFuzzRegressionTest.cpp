// Replays every input the configuration, data-file and name-table fuzzers have found a
// fault with (tests/fuzz/regressions/config/, .../datafile/, .../nametable/) through the
// same target functions;
// under the sanitizers a regression shows as a crash or a report.
#include <gtest/gtest.h>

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
#include "tests/support/ChildRun.h"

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
    const int status = childrun::RunChild("ConfigFuzzRegression.OutcomesDoNotDependOnFreshMemory",
                                {"ASAN_OPTIONS=malloc_fill_byte=255:max_malloc_fill_size=1048576",
                                 std::string(kOutcomesVariable) + "=" + path},
                                log);
    ASSERT_EQ(status, 0) << configtest::ReadFile(log);
    EXPECT_EQ(configtest::ReadFile(path), outcomes);
}
