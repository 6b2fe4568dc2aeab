/*
 * Pins down the free functions that decide which hosts a map shows, which lines stand out, how
 * large a node is and where its label and loop go. The tests feed plain numbers, points and
 * addresses straight into those functions and compare the results with literal values, sharing no
 * state with one another. Several walk a local table of cases, so covering another boundary there
 * means adding a row. The expected values are exact, so a change in rounding, in a strict
 * comparison or in tie-breaking fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gui/hosts/MatrixMapRules.h"
#include "probecore/include/IGeneralConfig.h"

// The matrix map's decisions without a window.

TEST(MatrixMapRules, TheShowConditionPicksTheStoredStatistic) {
    // The stored numbers as the options page lists them: 0 "Total Packets", 1 "Total Bytes".
    const MatrixHostCounters host{3, 4, 1000, 2000};
    struct Case {
        int32_t condition;
        uint64_t statistic;
    };
    // Both directions are added: 3 + 4 = 7 packets, 1000 + 2000 = 3000 bytes. The raw 0 and 1
    // beside the named constants tie the stored numbers to their meaning, so swapping the
    // constants fails here.
    const Case cases[] = {
        {MatrixShowPackets, 7},
        {MatrixShowBytes, 3000},
        {0, 7},
        {1, 3000},
        {2, 7},  // out of range: the default, packets
        {-1, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatrixNodeStatistic(c.condition, host), c.statistic) << "condition " << c.condition;
    }
    EXPECT_EQ(MatrixConfig().showCondition, MatrixShowPackets) << "the default ranks by packets";
}

TEST(MatrixMapRules, RankingKeepsTheHighestOrTheLowest) {
    const std::vector<uint64_t> keys = {50, 10, 90, 10, 70, 30, 90, 0};
    struct Case {
        size_t shown;
        bool highest;
        std::set<uint32_t> indices;
    };
    const Case cases[] = {
        {3, true, {2, 6, 4}},
        {3, false, {7, 1, 3}},
        {2, false, {7, 1}},  // equal keys: the earlier host
        {1, true, {2}},
        {8, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {20, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + (c.highest ? " highest" : " lowest"));
        std::vector<MatrixRankEntry> entries;
        for (size_t i = 0; i < keys.size(); ++i) {
            // The index leads back to the host once the entries are reordered.
            entries.push_back({keys[i], uint32_t(i)});
        }
        // Reorders the entries in place and leaves the chosen ones at the front. With 3 highest,
        // keys 90, 90 and 70 bring indices 2, 6 and 4 forward; a set is compared, so their order
        // among themselves is free.
        SelectShownHosts(entries, c.shown, c.highest);
        std::set<uint32_t> front;
        // A limit of 20 exceeds the eight entries, so the smaller number bounds the loop.
        for (size_t i = 0; i < std::min(c.shown, entries.size()); ++i) {
            front.insert(entries[i].index);
        }
        EXPECT_EQ(front, c.indices);
        // Nothing is lost or doubled.
        std::vector<uint32_t> all;
        for (const MatrixRankEntry& entry : entries) {
            all.push_back(entry.index);
        }
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
}

TEST(MatrixMapRules, ALineStandsOutForOneSecondOfRecentTraffic) {
    constexpr uint64_t kSecond = 1000000000;
    struct Case {
        const char* what;
        bool recent;
        uint64_t lastSeen, hostListTime;
        bool active;
    };
    // Times are in nanoseconds and the window is open at its old end: an age of exactly one second
    // is already inactive. Unsigned arithmetic can wrap at both extremes: subtracting a second
    // from an update at 0.5 s, or adding one to the largest time, would turn an active line
    // inactive.
    const Case cases[] = {
        {"seen 0.9 s before", true, 10 * kSecond - 900000000, 10 * kSecond, true},
        {"seen at the update", true, 10 * kSecond, 10 * kSecond, true},
        {"seen exactly 1 s before", true, 9 * kSecond, 10 * kSecond, false},
        {"seen 2 s before", true, 8 * kSecond, 10 * kSecond, false},
        {"no new data", false, 10 * kSecond, 10 * kSecond, false},
        // Near time 0 the window must not wrap around to the far future.
        {"both at 0", true, 0, 0, true},
        {"update at 0.5 s", true, 0, kSecond / 2, true},
        {"update at 1 s, seen at 0", true, 0, kSecond, false},
        {"largest times", true, ~uint64_t(0), ~uint64_t(0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsActiveLine(c.recent, c.lastSeen, c.hostListTime), c.active) << c.what;
    }
}

TEST(MatrixMapRules, NodeRadiusRunsFromTwoToSix) {
    struct Case {
        uint64_t sent, largest;
        int radius;
    };
    // The radius is 4 * sent / largest + 2.5, truncated and capped at 6: 625 of 1000 gives 2.5 +
    // 2.5 = 5, while 5000 of 1000 would give 22 without the cap.
    const Case cases[] = {
        {0, 0, 2},  // nothing sent anywhere: the smallest, no division by 0
        {5, 0, 2},
        {0, 1000, 2},
        {1000, 1000, 6},
        {500, 1000, 4},   // 0.5 * 4 + 2 + 0.5 = 4.5, truncated
        {625, 1000, 5},   // 5.0
        {5000, 1000, 6},  // sent more since the last poll
        {~uint64_t(0), ~uint64_t(0), 6},
        {1, ~uint64_t(0), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatrixNodeRadius(c.sent, c.largest), c.radius) << c.sent << " of " << c.largest;
    }
}

TEST(MatrixMapRules, LabelsAndLoopsLieOnTheirSide) {
    // Right of the centre: the loop inside (left), the label to the right edge.
    EXPECT_EQ(SelfLoopCentre({440, 150}, 300), (MapPoint{420, 150}));
    EXPECT_EQ(SelfLoopCentre({160, 150}, 300), (MapPoint{180, 150}));
    EXPECT_EQ(SelfLoopCentre({300, 150}, 300), (MapPoint{320, 150})) << "at the centre counts as left";

    // The box starts 10 pixels from the node, at 440 + 10 = 450, and runs to the edge inclusive:
    // 600 - 450 + 1 = 151. Its top is 150 - 13 / 2 = 144 in integer division.
    const MatrixLabelBox right = LabelBoxFor({440, 150}, 300, 600, 13);
    EXPECT_EQ(right.x, 450);
    EXPECT_EQ(right.y, 144);
    EXPECT_EQ(right.width, 151);
    EXPECT_EQ(right.height, 13);
    EXPECT_FALSE(right.rightAligned);
    const MatrixLabelBox left = LabelBoxFor({160, 150}, 300, 600, 13);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.width, 151);
    EXPECT_TRUE(left.rightAligned);
    EXPECT_EQ(LabelBoxFor({5, 150}, 300, 600, 13).width, 0) << "never negative";

    // A dragged node keeps its label inside the area on either side.
    struct Case {
        MapPoint point;
        bool fits;
    };
    // Sideways the node needs the 10 pixel gap plus the 100 pixel label, so x may run from 110 to
    // 490. Vertically it needs a full text height of 13, so y may run from 13 to 287.
    const Case cases[] = {{{110, 20}, true}, {{109, 20}, false}, {{490, 20}, true},  {{491, 20}, false},
                          {{300, 13}, true}, {{300, 12}, false}, {{300, 287}, true}, {{300, 288}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DraggedNodeFits(c.point, 100, 13, 600, 300), c.fits) << c.point.x << "," << c.point.y;
    }
}

TEST(MatrixMapRules, TheTooltipHasSixLines) {
    const uint8_t ip[4] = {10, 99, 1, 20};
    // The counters are packets received, packets sent, bytes received, bytes sent, whereas the
    // text lists sent first. Sizes divide by 1024: 132674 becomes 129.56 KB.
    const wxString text =
        MatrixHostTooltip(Address(Address::IPV4, ip), "www.shop.test", {99, 184, 16104, 132674});
    EXPECT_EQ(text,
              "IP Address:  10.99.1.20\r\nHost Name:  www.shop.test\r\nPackets Sent:  184\r\n"
              "Packets Received:  99\r\nBytes Sent:  129.56 KB\r\nBytes Received:  15.73 KB");
    const uint8_t mac[6] = {0x52, 0x54, 0x00, 0x6b, 0x12, 0x20};
    const wxString macText =
        MatrixHostTooltip(Address(Address::MAC, mac), "52:54:00:6b:12:20", {0, 1234567, 0, 1023});
    EXPECT_TRUE(macText.StartsWith("MAC Address:  52:54:00:6b:12:20\r\n")) << macText;
    EXPECT_TRUE(macText.Contains("Packets Sent:  1,234,567\r\n")) << macText;
    EXPECT_TRUE(macText.EndsWith("Bytes Received:  0 B")) << macText;
}
