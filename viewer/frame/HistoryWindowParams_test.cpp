#include "HistoryWindowParams.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MemoryIniFile.h"

namespace {

class FakeIni : public testsupport::MemoryIniFile {
public:
    std::wstring Value(const std::wstring& key) const { return MemoryIniFile::Value(L"HistoryWindowParams", key); }
};

// One screen with the task bar at the bottom.
const std::vector<RECT> kScreen{{0, 0, 1920, 1040}};

TEST(HistoryWindowParams, LoadingFallsBackKeyByKey) {
    const RECT initial{100, 50, 900, 650};
    struct Case {
        const char* name;
        std::map<std::wstring, std::wstring> stored;
        int splitter;
        int bottomPane;
        RECT rect;
    };
    const Case cases[] = {
        {"empty file", {}, 210, 0, {100, 50, 900, 650}},
        {"everything stored",
         {{L"VertSplitterPos", L"300"}, {L"StateBottomPane", L"2"}, {L"PositionX", L"10"},
          {L"PositionY", L"20"}, {L"Width", L"500"}, {L"Height", L"600"}},
         300, 2, {10, 20, 510, 620}},
        // Without a stored size the initial right and bottom edges stay.
        {"position only", {{L"PositionX", L"0"}, {L"PositionY", L"0"}}, 210, 0, {0, 0, 900, 650}},
        // ... and a width of 0 is raised to the window's minimum.
        {"garbage reads as 0", {{L"StateBottomPane", L"x"}, {L"Width", L"wide"}}, 210, 0, {100, 50, 500, 650}},
        // A place no monitor shows is moved onto the screen.
        {"beyond the screen",
         {{L"PositionX", L"5000"}, {L"PositionY", L"4000"}, {L"Width", L"800"}, {L"Height", L"600"}},
         210, 0, {1120, 440, 1920, 1040}},
        {"at the largest int",
         {{L"PositionX", L"2147483647"}, {L"PositionY", L"2147483647"}, {L"Width", L"2147483647"},
          {L"Height", L"2147483647"}},
         210, 0, {0, 0, 1920, 1040}},
    };
    for (const Case& c : cases) {
        FakeIni ini;
        for (const auto& [key, value] : c.stored) ini.values[{L"HistoryWindowParams", key}] = value;
        const HistoryWindowParams params = LoadHistoryWindowParams(ini, initial, kScreen);
        EXPECT_EQ(params.vertSplitterPos, c.splitter) << c.name;
        EXPECT_EQ(params.horizBookmarkSplitterPos, 340) << c.name;
        EXPECT_EQ(params.bottomPane, c.bottomPane) << c.name;
        EXPECT_EQ(params.rect.left, c.rect.left) << c.name;
        EXPECT_EQ(params.rect.top, c.rect.top) << c.name;
        EXPECT_EQ(params.rect.right, c.rect.right) << c.name;
        EXPECT_EQ(params.rect.bottom, c.rect.bottom) << c.name;
    }
}

TEST(HistoryWindowParams, SavingMinimisedAndOffScreenWindows) {
    const RECT initial{100, 50, 900, 650};
    struct Case {
        const char* name;
        RECT window;
        const wchar_t* x;
        const wchar_t* y;
        const wchar_t* width;
        const wchar_t* height;
        const wchar_t* splitter = L"250";
    };
    const Case cases[] = {
        {"normal", {30, 40, 830, 740}, L"30", L"40", L"800", L"700"},
        // Minimised: the rectangle the window opened with.
        {"minimised", {-32000, -32000, -31840, -31972}, L"100", L"50", L"800", L"600"},
        // Partly off the left and top: the position is kept at 0, the size
        // stays the window's.
        {"negative x and y", {-8, -8, 1928, 1048}, L"0", L"0", L"1936", L"1056"},
        // Left on a screen since unplugged: saved where the next start shows it.
        {"off every screen", {2500, 100, 3300, 700}, L"1120", L"100", L"800", L"600"},
        // 400 pixels wide: a bar at 250 would leave the grid less than 157.
        {"smaller than the minimum", {10, 20, 110, 120}, L"10", L"20", L"400", L"500", L"210"},
    };
    for (const Case& c : cases) {
        FakeIni ini;
        SaveHistoryWindowParams(ini, HistoryWindowState{250, true, 1, c.window}, initial, kScreen);
        EXPECT_EQ(ini.Value(L"PositionX"), c.x) << c.name;
        EXPECT_EQ(ini.Value(L"PositionY"), c.y) << c.name;
        EXPECT_EQ(ini.Value(L"Width"), c.width) << c.name;
        EXPECT_EQ(ini.Value(L"Height"), c.height) << c.name;
        EXPECT_EQ(ini.Value(L"VertSplitterPos"), c.splitter) << c.name;
        EXPECT_EQ(ini.Value(L"IsShowBookmarkPane"), L"1") << c.name;
        EXPECT_EQ(ini.Value(L"StateBottomPane"), L"1") << c.name;
        EXPECT_EQ(ini.Value(L"HorizBookmarkSplitterPos"), L"<absent>") << c.name;
    }
}

TEST(HistoryWindowParams, ASavedWindowLoadsBack) {
    FakeIni ini;
    const RECT initial{0, 0, 640, 480};
    SaveHistoryWindowParams(ini, HistoryWindowState{333, false, 2, RECT{15, 25, 715, 625}}, initial, kScreen);
    const HistoryWindowParams params = LoadHistoryWindowParams(ini, initial, kScreen);
    EXPECT_EQ(params.vertSplitterPos, 333);
    EXPECT_EQ(params.bottomPane, 2);
    EXPECT_EQ(params.rect.left, 15);
    EXPECT_EQ(params.rect.top, 25);
    EXPECT_EQ(params.rect.right, 715);
    EXPECT_EQ(params.rect.bottom, 625);
}

}  // namespace
