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
    for (const Case& c : cases) EXPECT_EQ(UsersToShow(c.identities, L"me"), c.expected) << c.name;
}

TEST(StartRules, FirstTimeRunFollowsTheProgramsTime) {
    testsupport::MemoryIniFile ini;
    EXPECT_TRUE(CheckFirstTimeRun(ini, 1700000000, false));
    EXPECT_EQ(ini.Value(L"ApplicationRun", L"FirstTimeRun"), ini.kAbsent) << "not written unless asked";
    EXPECT_TRUE(CheckFirstTimeRun(ini, 1700000000, true));
    EXPECT_EQ(ini.Value(L"ApplicationRun", L"FirstTimeRun"), L"1700000000");
    EXPECT_FALSE(CheckFirstTimeRun(ini, 1700000000, true));
    EXPECT_TRUE(CheckFirstTimeRun(ini, -1, true)) << "an unreadable program counts as changed";
    EXPECT_EQ(ini.Value(L"ApplicationRun", L"FirstTimeRun"), L"-1");
    EXPECT_GT(HostProgramTime(), 0);
}

TEST(StartRules, ProgressBarSitsLeftOfTheRightEdge) {
    const RECT place = ProgressBarPlace(RECT{0, 0, 600, 22});
    EXPECT_EQ(place.left, 470);
    EXPECT_EQ(place.top, 2);
    EXPECT_EQ(place.right - place.left, 100);
    EXPECT_EQ(place.bottom - place.top, 18);
}

}  // namespace
