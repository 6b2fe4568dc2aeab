// Sequence holes of one TCP direction: each row feeds segments in order and gives
// the result of each and the holes left.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "probecore/stats/SeqHoleList.h"

namespace {

using Hole = SeqHoleList::Hole;

struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> segments;
    std::vector<uint32_t> results;
    std::vector<std::pair<uint32_t, uint32_t>> holes;
};

const Case kCases[] = {
    {"in order, a gap, filled, then seen again",
     {{1000, 1100}, {1100, 1200}, {1300, 1400}, {1200, 1300}, {1100, 1200}},
     {0, 0, 3, 2, 1},
     {}},
    {"the gap's lower part", {{0, 100}, {200, 300}, {100, 150}}, {0, 3, 2}, {{150, 200}}},
    {"the gap's upper part", {{0, 100}, {200, 300}, {150, 200}}, {0, 3, 2}, {{100, 150}}},
    // The upper remainder sits after the lower one, so a later segment in the lower
    // one fills it instead of counting as seen.
    {"a split gap stays in order",
     {{0, 100}, {200, 300}, {130, 160}, {100, 130}, {160, 200}},
     {0, 3, 2, 2, 2},
     {}},
    {"old data ending inside a gap", {{0, 100}, {200, 300}, {50, 150}}, {0, 3, 1}, {{150, 200}}},
    {"old data ending at a gap's end", {{0, 100}, {200, 300}, {50, 200}}, {0, 3, 1}, {}},
    {"old data ending at a gap's start", {{0, 100}, {200, 300}, {50, 100}}, {0, 3, 1}, {{100, 200}}},
    // A segment over a whole gap: the gap goes instead of standing inverted.
    {"a segment over a whole gap", {{0, 100}, {200, 300}, {50, 250}}, {0, 3, 1}, {}},
    {"a segment over a gap's upper part", {{0, 100}, {200, 300}, {150, 250}}, {0, 3, 1}, {{100, 150}}},
    {"wrap of the sequence space",
     {{0xFFFFFF00, 0xFFFFFFF0}, {0xFFFFFFF0, 0x10}, {0x10, 0x20}},
     {0, 0, 0},
     {}},
    {"a gap across the wrap", {{0xFFFFFF00, 0xFFFFFFF0}, {0x10, 0x20}, {0xFFFFFFF0, 0x10}}, {0, 3, 2}, {}},
    // Data that runs on past the highest segment moves it: the next in-order
    // segment opens no gap.
    {"old data running past the highest", {{0, 100}, {50, 150}, {150, 200}}, {0, 1, 0}, {}},
};

TEST(SeqHoleListTest, ClassifiesSegmentsAndKeepsHoles) {
    for (const Case& c : kCases) {
        SeqHoleList list;
        std::vector<uint32_t> results;
        for (const auto& [begin, end] : c.segments) {
            results.push_back(list.Update(begin, end));
        }
        EXPECT_EQ(results, c.results) << c.name;
        std::vector<std::pair<uint32_t, uint32_t>> holes;
        for (const Hole& hole : list.GetHoles()) {
            holes.emplace_back(hole.begin, hole.end);
        }
        EXPECT_EQ(holes, c.holes) << c.name;
    }
}

TEST(SeqHoleListTest, KeepsAtMost101HolesDroppingTheOldest) {
    SeqHoleList list;
    list.Update(0, 10);
    // Each segment skips 10: hole k is [20k + 10, 20k + 20).
    for (uint32_t k = 0; k < 102; ++k) {
        EXPECT_EQ(list.Update(20 * k + 20, 20 * k + 30), SeqHoleList::SEQ_GAP);
    }
    ASSERT_EQ(list.GetHoles().size(), 101u);
    EXPECT_EQ(list.GetHoles().front().begin, 30u);  // [10, 20) went
    // The dropped hole's data now reads as seen.
    EXPECT_EQ(list.Update(10, 20), SeqHoleList::SEQ_SEEN);
    EXPECT_EQ(list.Update(30, 40), SeqHoleList::SEQ_FILLS);
}

// One-byte segments inside one hole split it again and again: the cap holds after
// a split too, the oldest (lowest) pieces going first.
TEST(SeqHoleListTest, SplittingAHoleKeepsTheCap) {
    SeqHoleList list;
    list.Update(0, 10);
    constexpr uint32_t kSegments = 200000;
    ASSERT_EQ(list.Update(10 + 2 * kSegments + 10, 10 + 2 * kSegments + 20), SeqHoleList::SEQ_GAP);
    size_t largest = 0;
    for (uint32_t i = 0; i < kSegments; ++i) {
        const uint32_t seq = 11 + 2 * i;
        ASSERT_EQ(list.Update(seq, seq + 1), SeqHoleList::SEQ_FILLS) << i;
        largest = std::max(largest, list.GetHoles().size());
    }
    EXPECT_EQ(largest, SeqHoleList::kCapacity + 1);
    // The highest pieces are kept, in ascending order.
    const auto holes = list.GetHoles();
    EXPECT_EQ(holes.back().begin, 10 + 2 * kSegments);
    for (size_t i = 1; i < holes.size(); ++i) {
        EXPECT_LT(holes[i - 1].end, holes[i].begin) << i;
    }
}

TEST(SeqHoleListTest, ResetForgetsEverything) {
    SeqHoleList list;
    list.Update(0, 100);
    list.Update(200, 300);
    list.Reset();
    EXPECT_TRUE(list.GetHoles().empty());
    EXPECT_EQ(list.Update(5000, 5100), SeqHoleList::SEQ_IN_ORDER);
}

}  // namespace
