/*
 * Runs the left pane's settings through an in-memory ini file: an empty file loads the defaults,
 * saved shares and mask load back unchanged, text that is no number or a mask beyond the three
 * panels' bits loads as the default, and open groups are stored as one string that an empty list
 * replaces by deleting the whole section.
 */
#include "LeftPaneSettings.h"

#include <gtest/gtest.h>

#include "MemoryIniFile.h"

namespace {

using testsupport::MemoryIniFile;

TEST(LeftPaneSettingsTest, SharesAndStateRoundTripWithDefaultsAndBadText) {
    MemoryIniFile ini;
    LeftPaneState fresh = LoadLeftPaneState(ini);
    EXPECT_DOUBLE_EQ(fresh.shares.users, 0.6);
    EXPECT_DOUBLE_EQ(fresh.shares.calendar, 0.4);
    EXPECT_DOUBLE_EQ(fresh.shares.bookmarks, 0.1);
    EXPECT_EQ(fresh.collapsedMask, 0);

    // 0.125 and 0.35 survive the six-digit text, so the loaded shares equal the saved ones.
    SaveLeftPaneState(ini, LeftPaneState{{0.6, 0.35, 0.125}, 5});
    EXPECT_EQ((ini.values[{L"NestedWindowParam", L"TopPartSize"}]), L"0.6");
    EXPECT_EQ((ini.values[{L"NestedWindowParam", L"PanesState"}]), L"5");
    const LeftPaneState back = LoadLeftPaneState(ini);
    EXPECT_DOUBLE_EQ(back.shares.users, 0.6);
    EXPECT_DOUBLE_EQ(back.shares.calendar, 0.35);
    EXPECT_DOUBLE_EQ(back.shares.bookmarks, 0.125);
    EXPECT_EQ(back.collapsedMask, 5);

    ini.values[{L"NestedWindowParam", L"MiddlePartSize"}] = L"wide";
    // 12 is 8 plus 4, and the 8 bit lies beyond Users, Calendar and Bookmarks.
    ini.values[{L"NestedWindowParam", L"PanesState"}] = L"12";
    const LeftPaneState bad = LoadLeftPaneState(ini);
    EXPECT_DOUBLE_EQ(bad.shares.calendar, 0.4) << "text that is no number is the default, not a share of 0";
    EXPECT_EQ(bad.collapsedMask, 0) << "a bit beyond the three panels' makes the mask the default";
}

TEST(LeftPaneSettingsTest, OpenGroupsAreStoredAndNoOpenGroupDeletesTheSection) {
    MemoryIniFile ini;
    EXPECT_TRUE(LoadExpandedGroups(ini).empty());
    SaveExpandedGroups(ini, {L"Recent Users", L"Friends"});
    EXPECT_EQ((ini.values[{L"UserListParam", L"ExpandedGroups"}]), L"Recent Users!Friends!");
    EXPECT_EQ(LoadExpandedGroups(ini), (std::vector<std::wstring>{L"Recent Users", L"Friends"}));

    SaveExpandedGroups(ini, {});
    EXPECT_EQ(ini.deleted, std::vector<std::wstring>{L"UserListParam"});
    EXPECT_TRUE(ini.values.empty());
}

}  // namespace
