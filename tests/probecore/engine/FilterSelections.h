#pragma once

// The frames that tshark display filters select in each shared capture
// (files/filter-selections.tsv, made by files/make_filter_selections.py; the script
// states which of our filters each case stands for).

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace filtertest {

using FrameList = std::vector<uint32_t>;  // tshark frame numbers, from 1

// Rows of the committed table: case -> capture -> selected frames.
using Selections = std::map<std::string, std::map<std::string, FrameList>>;

inline Selections ReadSelections() {
    Selections selections;
    std::ifstream in(std::string(TARVINE_TEST_DIR) + "/probecore/engine/files/filter-selections.tsv");
    EXPECT_TRUE(in) << "filter-selections.tsv is missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("case\t", 0) == 0) {
            continue;
        }
        std::stringstream row(line);
        std::string name, capture, count, frames;
        std::getline(row, name, '\t');
        std::getline(row, capture, '\t');
        std::getline(row, count, '\t');
        std::getline(row, frames, '\t');
        FrameList& list = selections[name][capture];
        std::stringstream numbers(frames);
        for (std::string number; std::getline(numbers, number, ',');) {
            list.push_back(static_cast<uint32_t>(std::stoul(number)));
        }
        EXPECT_EQ(list.size(), std::stoul(count)) << line;
    }
    return selections;
}

}  // namespace filtertest
