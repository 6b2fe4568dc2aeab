// Replays every input kept for a fuzz target (tests/fuzz/regressions/<target>/: the
// seeds made by make_kept_seeds.py and every input the fuzzers found a fault with)
// through the same target function; under the sanitizers a regression shows as a
// crash or a report. A target without inputs fails: a missing folder once made
// three of the four replay nothing and pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTargets.h"

namespace {

struct Target {
    const char* folder;
    void (*run)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"tracefile", fuzz::TraceFileTarget},
    {"dissect", fuzz::DissectTarget},
    {"textparser", fuzz::TextParserTarget},
};

TEST(FuzzRegression, EveryKeptInputRunsClean) {
    namespace fs = std::filesystem;
    for (const Target& target : kTargets) {
        const fs::path folder = fs::path(TARVINE_TEST_DIR) / "fuzz" / "regressions" / target.folder;
        size_t replayed = 0;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
            target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
        EXPECT_GT(replayed, 0u) << folder << (error ? ": " + error.message() : std::string());
    }
}

}  // namespace
