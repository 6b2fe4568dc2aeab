#include <gtest/gtest.h>

#include "gui/kit/WindowPlacement.h"

namespace {

// Help used to open at the screen's left edge, over the dialog it explains. It
// goes beside the dialog where the screen has room, narrower where that makes it
// fit, and else where it covers least of the dialog; always on the screen.
TEST(WindowPlacement, BesideTheOwnerWhereTheScreenHasRoomElseCoveringLeast) {
    const wxRect wide(0, 0, 1600, 1000);
    const wxRect small(0, 0, 1280, 800);
    struct Case {
        const char* what;
        wxRect area;
        wxRect owner;
        wxSize size;
        wxRect expected;
    } const cases[] = {
        {"room on the right", wide, {450, 250, 500, 400}, {700, 480}, {958, 250, 700 - 58, 480}},
        {"room on the right, whole", wide, {200, 250, 500, 400}, {700, 480}, {708, 250, 700, 480}},
        {"owner at the right edge: left of it", wide, {1000, 100, 580, 400}, {700, 480}, {292, 100, 700, 480}},
        {"owner low on the screen: pushed up", wide, {100, 700, 500, 280}, {700, 480}, {608, 520, 700, 480}},
        {"a work area below a panel", {0, 30, 1600, 970}, {100, 0, 500, 280}, {700, 480}, {608, 30, 700, 480}},
        {"no room for the width but for a narrower one", small, {390, 200, 500, 400}, {700, 480},
         {898, 200, 382, 480}},
        {"no room beside it: below, over the least of it", small, {200, 150, 880, 500}, {700, 480},
         {200, 320, 700, 480}},
        {"larger than the screen: the screen", small, {0, 0, 1280, 800}, {2000, 1000}, {0, 0, 1280, 800}},
    };
    for (const Case& c : cases) {
        const wxRect placed = PlaceBeside(c.area, c.owner, c.size, 360);
        EXPECT_EQ(placed, c.expected) << c.what << ": " << placed.x << "," << placed.y << " " << placed.width
                                      << "x" << placed.height;
        EXPECT_TRUE(c.area.Contains(placed)) << c.what;
    }
}

}  // namespace
