/*
 * Tests three text helpers case by case: the "!"-terminated list of group names, bookmark titles
 * cut to 50 characters with line breaks turned into dots, and menu points moved onto a monitor.
 */
#include <gtest/gtest.h>

#include "BookmarkTitle.h"
#include "GroupNames.h"
#include "MenuPlacement.h"

namespace {

TEST(GroupNamesTest, EveryNameIsFollowedByTheMark) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> names;
    };
    // A lone "!" gives one empty name, while empty text gives none.
    const Case cases[] = {
        {L"", {}},
        {L"a!", {L"a"}},
        {L"a!b", {L"a"}},  // text after the last mark is not a name
        {L"Recent Users!Friends!", {L"Recent Users", L"Friends"}},
        {L"!", {L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitNames(c.text), c.names) << c.text;
    EXPECT_EQ(JoinNames({L"Recent Users", L"Friends"}), L"Recent Users!Friends!");
    EXPECT_EQ(JoinNames({}), L"");
    const std::vector<std::wstring> names{L"\u00c4rzte", L"Work mates"};
    // The round trip keeps non-ASCII letters and spaces.
    EXPECT_EQ(SplitNames(JoinNames(names)), names);
}

TEST(BookmarkTitleTest, LongTextsAreCutAndLineBreaksBecomeDots) {
    const std::wstring fifty(50, L'x');
    const std::wstring fiftyOne(51, L'y');
    EXPECT_EQ(MakeBookmarkTitle(fifty), fifty);
    // 51 characters exceed 50, so 47 remain, and with three dots the result is 50 long.
    EXPECT_EQ(MakeBookmarkTitle(fiftyOne), std::wstring(47, L'y') + L"...");
    EXPECT_EQ(MakeBookmarkTitle(L"one\r\ntwo"), L"one..two");
    EXPECT_EQ(MakeBookmarkTitle(L"a\nb"), L"a.b");
    EXPECT_EQ(MakeBookmarkTitle(L""), L"");
    // A pair of surrogates straddling the cut is dropped whole.
    const std::wstring straddling = std::wstring(46, L'z') + L"\U0001F600" + std::wstring(10, L'z');
    // The surrogate pair sits at positions 46 and 47; a cut to 47 would split it, so both halves
    // go and the title is 46 z plus the dots.
    EXPECT_EQ(MakeBookmarkTitle(straddling), std::wstring(46, L'z') + L"...");
}

TEST(MenuPlacementTest, TheMenuOpensOnAMonitor) {
    // Two monitors side by side, covering x 0..1279 and 1280..2559.
    const std::vector<RECT> two{{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}};
    struct Case {
        POINT cursor;
        std::vector<RECT> monitors;
        POINT expected;
    };
    // x 3000 lies past the last pixel 2559, so it becomes 2559; at 1280,1100 the point is below
    // both monitors but already inside the right one's x range.
    const Case cases[] = {
        {{100, 100}, two, {100, 100}},
        {{2000, 500}, two, {2000, 500}},
        {{3000, 500}, two, {2559, 500}},   // right of every monitor
        {{-50, 500}, two, {0, 500}},       // left of every monitor
        {{1280, 1100}, two, {1280, 1100}}, // below: x already on the nearest one
        {{40, 40}, {}, {40, 40}},          // no monitors known: unchanged
    };
    for (const Case& c : cases) {
        const POINT p = PlaceMenuPoint(c.cursor, c.monitors);
        EXPECT_EQ(p.x, c.expected.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(p.y, c.expected.y) << c.cursor.x << "," << c.cursor.y;
    }
}

}  // namespace
