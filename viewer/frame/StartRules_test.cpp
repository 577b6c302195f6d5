/*
 * Tests the start rules with a table of identity lists and one status-bar rectangle.
 */
#include "StartRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryIniFile.h"

namespace {

using Names = std::vector<std::wstring>;

TEST(StartRules, UsersToShow) {
    struct Case {
        const char* name;
        Names identities;
        Names expected;
    };
    const Case cases[] = {
        {"one identity, even the own one", {L"me"}, {L"me"}},
        {"several: the own one is left out", {L"me", L"alice", L"bob"}, {L"alice", L"bob"}},
        {"empty ones are skipped", {L"", L"alice", L""}, {L"alice"}},
        {"nothing", {}, {}},
    };
    // "me" is the own identity in every case.
    for (const Case& c : cases) EXPECT_EQ(UsersToShow(c.identities, L"me"), c.expected) << c.name;
}

TEST(StartRules, ProgressBarSitsLeftOfTheRightEdge) {
    // Left is expected at 600 - 130 = 470, and the height at 22 - 4 = 18, starting 2 px down.
    const RECT place = ProgressBarPlace(RECT{0, 0, 600, 22});
    EXPECT_EQ(place.left, 470);
    EXPECT_EQ(place.top, 2);
    EXPECT_EQ(place.right - place.left, 100);
    EXPECT_EQ(place.bottom - place.top, 18);
}

}  // namespace
