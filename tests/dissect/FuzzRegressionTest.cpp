// Replays every input the fuzzers have found a fault with (tests/fuzz/regressions/
// <target>/) through the same target function; under the sanitizers a
// regression shows as a crash or a report.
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
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
    }
}

}  // namespace
