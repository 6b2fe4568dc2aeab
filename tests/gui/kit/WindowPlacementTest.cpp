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

// A dialog opened from a control used to centre on the control (a rule tree low in
// its editor), not on the window it belongs to; and a large one over a window near
// the screen's edge must stay whole on the screen.
TEST(WindowPlacement, CentredOverTheOwnerInsideTheWorkArea) {
    const wxRect area(0, 30, 1280, 770);
    struct Case {
        const char* what;
        wxRect owner;
        wxSize size;
        wxRect expected;
    } const cases[] = {
        {"inside the owner", {190, 75, 900, 650}, {400, 300}, {440, 250, 400, 300}},
        {"an owner smaller than the window", {600, 300, 100, 100}, {400, 300}, {450, 200, 400, 300}},
        {"an owner at the bottom: pushed up", {0, 600, 1280, 200}, {400, 300}, {440, 500, 400, 300}},
        {"an owner off the screen's left: pushed right", {-500, 100, 400, 400}, {300, 200}, {0, 200, 300, 200}},
        {"no owner: the work area's centre", {}, {400, 300}, {440, 265, 400, 300}},
        {"taller than the work area: the work area's height", {190, 75, 900, 650}, {500, 900},
         {390, 30, 500, 770}},
    };
    for (const Case& c : cases) {
        const wxRect placed = CentreOver(area, c.owner, c.size);
        EXPECT_EQ(placed, c.expected) << c.what << ": " << placed.x << "," << placed.y << " " << placed.width
                                      << "x" << placed.height;
        EXPECT_TRUE(area.Contains(placed)) << c.what;
    }
}

// Find used to leave its dialog over the row it had just selected.
TEST(WindowPlacement, MovedClearOfTheRowUpOrDownTheLeast) {
    const wxRect area(0, 0, 1280, 800);
    struct Case {
        const char* what;
        wxRect window;
        wxRect keep;
        wxRect expected;
    } const cases[] = {
        {"not covering: stays", {400, 200, 300, 400}, {0, 650, 1200, 20}, {400, 200, 300, 400}},
        {"row near its top: moves down", {400, 200, 300, 400}, {0, 210, 1200, 20}, {400, 238, 300, 400}},
        {"row near its bottom: moves up", {400, 200, 300, 400}, {0, 560, 1200, 20}, {400, 152, 300, 400}},
        {"no room below: up", {400, 480, 300, 300}, {0, 500, 1200, 20}, {400, 192, 300, 300}},
        {"no room either side: stays", {400, 100, 300, 600}, {0, 390, 1200, 20}, {400, 100, 300, 600}},
    };
    for (const Case& c : cases) {
        const wxRect placed = MovedClearOf(area, c.window, c.keep);
        EXPECT_EQ(placed, c.expected) << c.what << ": " << placed.x << "," << placed.y;
        if (placed != c.window) {
            EXPECT_FALSE(placed.Intersects(c.keep)) << c.what;
            EXPECT_TRUE(area.Contains(placed)) << c.what;
        }
    }
}

}  // namespace
