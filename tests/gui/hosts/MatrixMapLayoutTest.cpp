#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gui/hosts/MatrixMapLayout.h"
#include "probecore/include/IGeneralConfig.h"

// The matrix map's layout on its own: no window, no engine.
namespace {

Address Host(uint32_t n) {
    const uint8_t bytes[4] = {10, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    return Address(Address::IPV4, bytes);
}

// One placement pass over hosts, as the map runs it; the hosts left without a
// place are returned.
size_t PlacementPass(MatrixMapLayout& layout, const std::vector<Address>& hosts,
                     std::vector<MapPoint>* places = nullptr) {
    layout.SwapPositionStores();
    std::vector<bool> placed(hosts.size(), false);
    std::vector<MapPoint> at(hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i) {
        placed[i] = layout.TakePreviousPosition(hosts[i], at[i]);
    }
    layout.ReleasePrevious();
    size_t left = 0;
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (!placed[i] && !layout.TakeFreeSlot(hosts[i], at[i])) {
            left = size_t(std::count(placed.begin() + long(i), placed.end(), false));
            break;
        }
        placed[i] = true;
    }
    if (places != nullptr) {
        *places = at;
    }
    return left;
}

MatrixSlot SlotOf(const MatrixMapLayout& layout, const Address& host) {
    MatrixSlot slot{999, false};
    layout.FindCurrentSlot(host, slot);
    return slot;
}

}  // namespace

TEST(MatrixMapLayout, SizesGiveTheirCentresRadiiAndSlots) {
    struct Case {
        int width, height;
        bool tight;
        int cx, cy, rx, ry;
        size_t rows, slots;
    };
    const Case cases[] = {
        {600, 300, false, 300, 150, 140, 140, 9, 34},
        {600, 300, true, 300, 150, 140, 140, 9, 34},
        {1000, 300, false, 500, 150, 340, 140, 9, 34},
        {1000, 300, true, 500, 150, 140, 140, 9, 34},   // a circle
        {601, 301, false, 300, 150, 140, 140, 9, 34},   // integer halves
        {600, 800, true, 300, 400, 140, 390, 26, 102},  // rx already the smaller: an ellipse
        {600, 40, false, 300, 20, 140, 10, 0, 0},       // no row fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.tight ? " tight" : ""));
        MatrixConfig settings;
        settings.tightMode = c.tight;
        MatrixMapLayout layout(&settings);
        EXPECT_EQ(layout.GetSlotCount(), 0u) << "nothing before the first size";
        layout.SetSize(c.width, c.height);
        EXPECT_EQ(layout.GetCentre(), (MapPoint{c.cx, c.cy}));
        EXPECT_EQ(layout.GetRadiusX(), c.rx);
        EXPECT_EQ(layout.GetRadiusY(), c.ry);
        EXPECT_EQ(layout.GetHalfWidths().size(), c.rows);
        EXPECT_EQ(layout.GetSlotCount(), c.slots);
        EXPECT_EQ(layout.GetFreeSlotCount(), c.slots);
        EXPECT_EQ(MatrixMapLayout::SlotCountForHeight(c.height), c.slots);
        if (!layout.GetHalfWidths().empty()) {
            EXPECT_EQ(layout.GetHalfWidths().front(), c.rx) << "the middle row spans the whole radius";
        }
    }
    // The half widths of 600x300 row by row: rx * sqrt(1 - y²/ry²), truncated.
    MatrixConfig settings;
    MatrixMapLayout layout(&settings);
    layout.SetSize(600, 300);
    EXPECT_EQ(layout.GetHalfWidths(), (std::vector<int>{140, 139, 136, 132, 126, 118, 107, 92, 72}));
    // Row offsets: 15 pixels per row, the ends at cx -/+ the half width.
    EXPECT_EQ(layout.GetSlotPosition({0, false}), (MapPoint{440, 150}));
    EXPECT_EQ(layout.GetSlotPosition({0, true}), (MapPoint{160, 150}));
    EXPECT_EQ(layout.GetSlotPosition({-8, false}), (MapPoint{372, 30}));
    EXPECT_EQ(layout.GetSlotPosition({3, true}), (MapPoint{168, 195}));
}

TEST(MatrixMapLayout, FreeSlotsSpreadOutFromTheMiddleRow) {
    EXPECT_TRUE(MatrixSlotOrder()({0, false}, {0, true}));
    EXPECT_FALSE(MatrixSlotOrder()({0, true}, {0, false}));
    MatrixConfig settings;
    MatrixMapLayout layout(&settings);
    layout.SetSize(600, 300);
    std::vector<Address> hosts;
    for (uint32_t i = 0; i < 7; ++i) {
        hosts.push_back(Host(i));
    }
    EXPECT_EQ(PlacementPass(layout, hosts), 0u);
    // Rows 0..8 lie at 0, 6, 12, ..., 59 degrees: the middle row, the top and
    // bottom rows, then row 5 (32 degrees) halves the widest gap.
    const MatrixSlot expected[] = {{0, false}, {0, true}, {-8, false}, {-8, true},
                                   {8, false}, {8, true}, {-5, false}};
    for (size_t i = 0; i < hosts.size(); ++i) {
        EXPECT_EQ(SlotOf(layout, hosts[i]), expected[i]) << "host " << i;
    }
    // A host that leaves the shown set frees its slot in the same pass, and a
    // newcomer takes it; the others keep theirs.
    hosts[2] = Host(100);
    EXPECT_EQ(PlacementPass(layout, hosts), 0u);
    EXPECT_EQ(SlotOf(layout, Host(100)), (MatrixSlot{-8, false}));
    for (size_t i : {0u, 1u, 3u, 4u, 5u, 6u}) {
        EXPECT_EQ(SlotOf(layout, hosts[i]), expected[i]) << "host " << i << " kept its place";
    }
    EXPECT_TRUE(layout.CheckInvariant(nullptr));
}

TEST(MatrixMapLayout, AFewHostsSpreadOverTheWholeHeight) {
    // Virtual sizes of a map on small and large screens, and the smallest one.
    const MatrixMapLayout::Size sizes[] = {{600, 300}, {1000, 420}, {1240, 560}, {1560, 760}};
    for (const auto& size : sizes) {
        for (bool tight : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (tight ? " tight" : ""));
            MatrixConfig settings;
            settings.tightMode = tight;
            MatrixMapLayout layout(&settings);
            layout.SetSize(size.width, size.height);
            std::vector<Address> hosts;
            for (uint32_t i = 0; i < 6; ++i) {
                hosts.push_back(Host(i));
            }
            std::vector<MapPoint> at;
            ASSERT_EQ(PlacementPass(layout, hosts, &at), 0u);
            const auto [top, bottom] = std::minmax_element(
                at.begin(), at.end(), [](const MapPoint& a, const MapPoint& b) { return a.y < b.y; });
            EXPECT_GE(bottom->y - top->y, 2 * layout.GetRadiusY() * 3 / 4) << "six hosts span the ellipse's height";
            // No two nodes crowd each other: each pair at least half the smaller radius apart.
            const int64_t least = std::min(layout.GetRadiusX(), layout.GetRadiusY()) / 2;
            for (size_t i = 0; i < at.size(); ++i) {
                for (size_t j = i + 1; j < at.size(); ++j) {
                    const int64_t dx = at[i].x - at[j].x;
                    const int64_t dy = at[i].y - at[j].y;
                    EXPECT_GE(dx * dx + dy * dy, least * least) << "hosts " << i << " and " << j;
                }
            }
        }
    }
}

TEST(MatrixMapLayout, FullSlotsStopThePassAndAResizeMakesRoom) {
    MatrixConfig settings;
    MatrixMapLayout layout(&settings);
    layout.SetSize(600, 300);
    std::vector<Address> hosts;
    for (uint32_t i = 0; i < 40; ++i) {
        hosts.push_back(Host(i));
    }
    EXPECT_EQ(PlacementPass(layout, hosts), 6u) << "34 slots for 40 hosts";
    // The map then grows by the virtual-size rule, and every host finds a slot.
    const auto size = MatrixMapLayout::VirtualSize(hosts.size(), 600, 300);
    EXPECT_EQ(size, (MatrixMapLayout::Size{600, 380}));
    layout.SetSize(size.width, size.height);
    EXPECT_EQ(PlacementPass(layout, hosts), 0u);
    EXPECT_TRUE(layout.CheckInvariant(nullptr));
}

TEST(MatrixMapLayout, TheVirtualHeightHoldsEveryHostUpToTheToolkitLimit) {
    for (uint64_t n = 0; n <= 5000; ++n) {
        const auto size = MatrixMapLayout::VirtualSize(n, 100, 100);
        ASSERT_EQ(size.width, 600);
        if (size.height < MatrixMapLayout::kMaxSize) {
            ASSERT_GE(MatrixMapLayout::SlotCountForHeight(size.height), n)
                << n << " hosts, height " << size.height;
        }
    }
    EXPECT_EQ(MatrixMapLayout::SlotCountForHeight(MatrixMapLayout::kMaxSize), 4362u)
        << "what fits at the limit";
    // Past what the toolkit can draw the size stops growing, whatever is asked.
    for (uint64_t n : {uint64_t(4400), uint64_t(1) << 40, ~uint64_t(0) - 8}) {
        const auto size = MatrixMapLayout::VirtualSize(n, 40000, 100);
        EXPECT_EQ(size, (MatrixMapLayout::Size{MatrixMapLayout::kMaxSize, MatrixMapLayout::kMaxSize})) << n;
    }
    EXPECT_EQ(MatrixMapLayout::VirtualSize(10, 900, 700), (MatrixMapLayout::Size{900, 700}));
}

TEST(MatrixMapLayout, ResizingKeepsOrFreesTheSlots) {
    MatrixConfig settings;
    settings.tightMode = false;
    MatrixMapLayout layout(&settings);
    layout.SetSize(600, 300);
    const std::vector<Address> hosts = {Host(1), Host(2), Host(3)};
    std::vector<MapPoint> before;
    PlacementPass(layout, hosts, &before);
    layout.DropNode(Host(3), {100, 60});
    ASSERT_TRUE(layout.HasRelativePosition(Host(3)));

    // Only wider: same slots, moved sideways with the new half widths.
    layout.SetSize(1000, 300);
    std::vector<MapPoint> wider;
    PlacementPass(layout, hosts, &wider);
    EXPECT_EQ(SlotOf(layout, Host(1)), (MatrixSlot{0, false}));
    EXPECT_EQ(SlotOf(layout, Host(2)), (MatrixSlot{0, true}));
    EXPECT_EQ(wider[0], (MapPoint{840, 150}));
    EXPECT_EQ(wider[2], (MapPoint{166, 60})) << "the dropped host keeps its relative place";

    // Taller: the rows move, every slot is new; the next pass places anew.
    layout.SetSize(1000, 600);
    EXPECT_EQ(layout.GetFreeSlotCount(), layout.GetSlotCount());
    std::vector<MapPoint> taller;
    EXPECT_EQ(PlacementPass(layout, {Host(2), Host(1), Host(3)}, &taller), 0u);
    EXPECT_EQ(SlotOf(layout, Host(2)), (MatrixSlot{0, false}));
    EXPECT_EQ(taller[2], (MapPoint{166, 120}));
    EXPECT_TRUE(layout.HasRelativePosition(Host(3)));
    EXPECT_TRUE(layout.CheckInvariant(nullptr));

    // A reset frees the slots but keeps the dropped host's relative place.
    layout.ReleaseAll();
    EXPECT_EQ(layout.GetFreeSlotCount(), layout.GetSlotCount());
    EXPECT_TRUE(layout.HasRelativePosition(Host(3)));
}

TEST(MatrixMapLayout, DockingFindsTheNearestRowAndSide) {
    MatrixConfig settings;
    MatrixMapLayout layout(&settings);
    layout.SetSize(600, 300);  // cy 150
    struct Case {
        MapPoint point;
        bool found;
        MatrixSlot slot;
    };
    const Case cases[] = {
        {{400, 143}, true, {0, false}},                           // 7 above the middle row: row 0
        {{400, 142}, true, {-1, false}},                          // 8 above: row -1
        {{400, 157}, true, {0, false}},                           // 7 below
        {{400, 158}, true, {1, false}},                           // 8 below
        {{300, 150}, true, {0, true}},                            // exactly at cx: left
        {{301, 150}, true, {0, false}},  {{300, 10}, false, {}},  // above the top row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        MatrixSlot slot{999, false};
        ASSERT_EQ(layout.FindDockingSlot(c.point, slot), c.found);
        if (c.found) {
            EXPECT_EQ(slot, c.slot);
        }
    }
    // A held slot does not qualify.
    MapPoint at;
    ASSERT_TRUE(layout.TakeFreeSlot(Host(1), at));
    MatrixSlot slot;
    EXPECT_FALSE(layout.FindDockingSlot({400, 150}, slot));
    EXPECT_FALSE(layout.GetDockingPosition({400, 150}, at));
    ASSERT_TRUE(layout.GetDockingPosition({200, 151}, at));
    EXPECT_EQ(at, (MapPoint{160, 150}));
}

TEST(MatrixMapLayout, ADropDocksWithinSixPixels) {
    MatrixConfig settings;
    MatrixMapLayout layout(&settings);
    layout.SetSize(600, 300);
    const MapPoint slot = layout.GetSlotPosition({-1, true});  // (161, 135)
    struct Case {
        int dx, dy;
        bool docks;
    };
    const Case cases[] = {{5, 0, true},  {0, -5, true}, {3, 4, true},
                          {6, 0, false}, {0, 6, false}, {5, 4, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const bool docks = cases[i].docks;
        SCOPED_TRACE(i);
        MatrixMapLayout fresh(&settings);
        fresh.SetSize(600, 300);
        const MapPoint drop{slot.x + cases[i].dx, slot.y + cases[i].dy};
        fresh.DropNode(Host(9), drop);
        MatrixSlot held;
        EXPECT_EQ(fresh.FindCurrentSlot(Host(9), held), docks);
        EXPECT_EQ(fresh.HasRelativePosition(Host(9)), !docks);
        if (docks) {
            EXPECT_EQ(held, (MatrixSlot{-1, true}));
            EXPECT_FALSE(fresh.IsFree(held));
        }
        EXPECT_TRUE(fresh.CheckInvariant(nullptr));
    }
    EXPECT_TRUE(IsInsideCircle({5, 0}, 6, {0, 0}));
    EXPECT_FALSE(IsInsideCircle({6, 0}, 6, {0, 0})) << "on the circle is outside";

    // A host dropped twice holds one place: the first slot comes back free.
    layout.DropNode(Host(9), slot);
    layout.DropNode(Host(9), layout.GetSlotPosition({2, false}));
    EXPECT_TRUE(layout.IsFree({-1, true}));
    EXPECT_EQ(layout.GetFreeSlotCount(), layout.GetSlotCount() - 1);
    std::string why;
    EXPECT_TRUE(layout.CheckInvariant(&why)) << why;
}

// Random placement passes, drags, drops, resizes and resets never lose a slot nor
// give a host two places.
TEST(MatrixMapLayout, RandomOperationsKeepTheSlotInvariant) {
    std::mt19937 random(4242);
    for (int run = 0; run < 40; ++run) {
        MatrixConfig settings;
        settings.tightMode = run % 2 == 0;
        MatrixMapLayout layout(&settings);
        layout.SetSize(600, 300);
        std::vector<Address> shown;
        for (int step = 0; step < 300; ++step) {
            const int what = int(random() % 10);
            if (what < 4) {
                // A new shown set: some old hosts, some new, in random order.
                shown.clear();
                const size_t n = random() % 60;
                for (size_t i = 0; i < n; ++i) {
                    shown.push_back(Host(uint32_t(random() % 80)));
                }
                std::sort(shown.begin(), shown.end(),
                          [](const Address& a, const Address& b) { return a.bytes.view() < b.bytes.view(); });
                shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
                std::shuffle(shown.begin(), shown.end(), random);
                PlacementPass(layout, shown);
            } else if (what < 7 && !shown.empty()) {
                // A drag of a shown host and its drop somewhere, often near a slot.
                const Address host = shown[random() % shown.size()];
                layout.RemoveNode(host);
                MapPoint drop{int(random() % 600), int(random() % uint32_t(layout.GetHeight()))};
                MapPoint dock;
                if (random() % 2 == 0 && layout.GetDockingPosition(drop, dock)) {
                    drop = {dock.x + int(random() % 7) - 3, dock.y + int(random() % 5) - 2};
                }
                layout.DropNode(host, drop);
            } else if (what < 9) {
                layout.SetSize(600 + int(random() % 3) * 200, 300 + int(random() % 4) * 30);
            } else {
                layout.ReleaseAll();
            }
            std::string why;
            ASSERT_TRUE(layout.CheckInvariant(&why)) << "run " << run << " step " << step << ": " << why;
        }
    }
}
