#include "Placement.h"

#include <gtest/gtest.h>

namespace {

struct CenterCase {
    const char* name;
    RECT window;
    RECT over;
    POINT expected;
};

TEST(Placement, CentresOverTheOwnerAndStaysOnTheWorkArea) {
    const RECT work{0, 0, 1000, 700};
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
