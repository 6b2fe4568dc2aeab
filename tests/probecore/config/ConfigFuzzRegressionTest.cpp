// Replays every input the configuration fuzzer has found a fault with
// (tests/fuzz/regressions/config/) through the same target function; under the
// sanitizers a regression shows as a crash or a report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/ConfigFuzzTargets.h"

TEST(ConfigFuzzRegression, EveryKeptInputRunsClean) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TARVINE_TEST_DIR) / "fuzz" / "regressions" / "config";
    size_t replayed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzz::ConfigTarget(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0u);
}
