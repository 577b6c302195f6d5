/*
 * Table tests for CenteredPosition and PlaceOnWorkAreas; each case carries a name so a failure
 * says which one it was.
 */
#include "Placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CenterCase {
    const char* name;
    RECT window;
    RECT over;
    POINT expected;
};

TEST(Placement, CentresOverTheOwnerAndStaysOnTheWorkArea) {
    const RECT work{0, 0, 1000, 700};
    // Traced: an owner from x 900 to 1000 centres a 300-wide window at 800, which is pulled back
    // to 1000 - 300 = 700. A 1200-wide window centres at -100, is pulled to -200 by the right
    // edge, then to 0 by the left.
    const CenterCase cases[] = {
        {"centred", {0, 0, 200, 100}, {100, 100, 500, 400}, {200, 200}},
        {"odd size rounds towards the top-left", {0, 0, 201, 101}, {0, 0, 400, 300}, {99, 99}},
        {"owner at the right edge", {0, 0, 300, 100}, {900, 0, 1000, 100}, {700, 0}},
        {"owner above the screen", {0, 0, 300, 100}, {0, -500, 300, -400}, {0, 0}},
        {"larger than the work area keeps the top-left", {0, 0, 1200, 900}, {0, 0, 1000, 700}, {0, 0}},
        {"over the whole work area", {50, 50, 250, 150}, {0, 0, 1000, 700}, {400, 300}},
    };
    for (const auto& c : cases) {
        const POINT got = winui::CenteredPosition(c.window, c.over, work);
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
    }
}

}  // namespace

TEST(Placement, AStoredWindowOpensOnAMonitor) {
    // A primary screen with the task bar at the bottom and a second screen to
    // its left; the minimum is the history window's.
    const std::vector<RECT> twoScreens{{0, 0, 1920, 1040}, {-1280, 0, 0, 984}};
    const std::vector<RECT> oneScreen{{0, 0, 1920, 1040}};
    const std::vector<RECT> tinyScreen{{0, 0, 320, 240}};
    const std::vector<RECT> noScreen;
    const SIZE minimum{400, 500};
    // INT_MAX, the largest value a RECT coordinate can hold.
    constexpr long long kMax = 2147483647;
    struct Case {
        const char* name;
        const std::vector<RECT>* monitors;
        winui::StoredPlace stored;
        RECT expected;
    };
    // Traced with the minimum 400 by 500: the largest-int size is capped at the span plus twice
    // 32, giving 1984 by 1104. The place at -5000, 1600 by 1200, meets neither screen, is nearest
    // the second, and shrinks to its 1280 by 984 at its left edge. On the tiny screen the minimum
    // beats the area's size, and the window sits at its top left.
    const Case cases[] = {
        {"on the primary screen", &twoScreens, {100, 50, 800, 600}, {100, 50, 900, 650}},
        {"on the second screen", &twoScreens, {-1000, 100, 800, 600}, {-1000, 100, -200, 700}},
        {"across both screens", &twoScreens, {-300, 100, 800, 600}, {-300, 100, 500, 700}},
        {"partly below the work area", &oneScreen, {1500, 900, 800, 600}, {1500, 900, 2300, 1500}},
        {"maximised, its frame outside the work area", &oneScreen, {-8, -8, 1936, 1056}, {-8, -8, 1928, 1048}},
        {"the second screen unplugged", &oneScreen, {-1000, 100, 800, 600}, {0, 100, 800, 700}},
        {"far beyond the bottom right", &oneScreen, {5000, 4000, 800, 600}, {1120, 440, 1920, 1040}},
        {"at the largest int", &oneScreen, {kMax, kMax, 800, 600}, {1120, 440, 1920, 1040}},
        {"at the smallest int", &oneScreen, {-kMax - 1, -kMax - 1, 800, 600}, {0, 0, 800, 600}},
        {"larger than the screen it is moved to", &twoScreens, {-5000, 0, 1600, 1200}, {-1280, 0, 0, 984}},
        {"a size of the largest int", &oneScreen, {0, 0, kMax, kMax}, {0, 0, 1984, 1104}},
        {"too small", &oneScreen, {100, 100, 10, -20}, {100, 100, 500, 600}},
        {"a screen smaller than the minimum", &tinyScreen, {900, 900, 800, 600},
         {0, 0, 400, 500}},
        {"no monitor listed", &noScreen, {5000, 4000, 800, 0}, {5000, 4000, 5800, 4500}},
    };
    // The minimum is the same for every case, so only the place and the monitors vary.
    for (const Case& c : cases) {
        const RECT got = winui::PlaceOnWorkAreas(c.stored, *c.monitors, minimum);
        EXPECT_EQ(got.left, c.expected.left) << c.name;
        EXPECT_EQ(got.top, c.expected.top) << c.name;
        EXPECT_EQ(got.right, c.expected.right) << c.name;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.name;
    }
}
