// The tray's logic that needs no window: the notification-area record and
// its add/modify/delete calls, the recent periods and their grouping, and
// the owner-drawn menu's colours and item sizes.
#include <gtest/gtest.h>

#include <vector>

#include "CoolMenuLook.h"
#include "NotificationArea.h"
#include "RecentCommands.h"
#include "RecentPeriods.h"
#include "TrayIconData.h"

namespace {

// One recorded call: the message and a copy of the record passed with it, so later changes to the
// tray data don't alter what was seen.
struct Call {
    DWORD message;
    NOTIFYICONDATAW data;
};

// Records each notification-area call and answers as the shell would: an
// add of an icon already there fails.
class RecordedShell {
public:
    // `present` mirrors whether the shell holds the icon. An add fails while it is set, a modify
    // fails while it is clear, and a delete always succeeds and clears it.
    RecordedShell() {
        SetNotifyIconHandler([this](DWORD message, const NOTIFYICONDATAW& data) {
            calls.push_back({message, data});
            if (message == NIM_ADD) {
                if (present) return FALSE;
                present = true;
            } else if (message == NIM_DELETE) {
                present = false;
            } else if (message == NIM_MODIFY && !present) {
                return FALSE;
            }
            return TRUE;
        });
    }
    // Removes the handler before the members go, since the lambda captures `this`.
    ~RecordedShell() { SetNotifyIconHandler({}); }
    // The messages in call order, so whole sequences can be compared.
    std::vector<DWORD> Messages() const {
        std::vector<DWORD> out;
        for (const auto& c : calls) out.push_back(c.message);
        return out;
    }

    std::vector<Call> calls;
    bool present = false;
};

// uFlags is compared as one whole value, so adding or dropping any flag in TrayIconData breaks
// this test.
TEST(TrayIconData, VersionTwoLayoutWithTheTrayFields) {
    TrayIconData data(reinterpret_cast<HWND>(0x1234), 212, WM_USER + 1, nullptr);
    EXPECT_EQ(data.Data().cbSize, 952u) << "smaller sizes lose the balloon on x64";
    EXPECT_EQ(data.Data().uID, 212u);
    EXPECT_EQ(data.Data().uFlags, 23u);
    EXPECT_EQ(data.Data().uCallbackMessage, 1025u);
    EXPECT_STREQ(data.Data().szTip, L"");
    EXPECT_STREQ(data.Data().szInfoTitle, L"");
}

// The tooltip keeps at most 127 characters and the balloon at most 255. Length 128 gives a tip of
// 127 and a balloon of 128; length 1000 gives 127 and 255. Every balloon set uses the info icon
// flag.
TEST(TrayIconData, TextsAreCutToTheirFields) {
    TrayIconData data(nullptr, 212, WM_USER + 1, nullptr);
    struct Case {
        size_t length;
        size_t tip;
        size_t balloon;
    } cases[] = {{0, 0, 0}, {127, 127, 127}, {128, 127, 128}, {255, 127, 255}, {256, 127, 255}, {1000, 127, 255}};
    for (const auto& c : cases) {
        const std::wstring text(c.length, L'a');
        data.SetTooltip(text);
        data.SetBalloon(text);
        EXPECT_EQ(std::wstring(data.Data().szTip), std::wstring(c.tip, L'a')) << c.length;
        EXPECT_EQ(std::wstring(data.Data().szInfo), std::wstring(c.balloon, L'a')) << c.length;
        EXPECT_EQ(data.Data().dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
    }
}

// Clearing must empty the balloon text and reset the icon flags to 0, so a later modify can't show
// the old balloon again.
TEST(TrayIconData, NoBalloonLeavesNoOldText) {
    TrayIconData data(nullptr, 212, WM_USER + 1, nullptr);
    data.SetBalloon(L"Kelvarin v3.0 is now available.");
    data.ClearBalloon();
    EXPECT_STREQ(data.Data().szInfo, L"");
    EXPECT_EQ(data.Data().dwInfoFlags, 0u);
}

// Hide before any Show sends nothing, and a second Show becomes a modify. A second Hide also sends
// nothing, so the calls are add, modify, delete, add.
TEST(NotificationIcon, AddsOnceThenModifiesAndDeletesOnlyWhatIsShown) {
    RecordedShell shell;
    TrayIconData data(nullptr, 212, WM_USER + 1, nullptr);
    NotificationIcon icon;
    icon.Hide(data.Data());
    EXPECT_TRUE(shell.calls.empty()) << "nothing to delete yet";
    EXPECT_TRUE(icon.Show(data.Data()));
    EXPECT_TRUE(icon.Show(data.Data()));
    icon.Hide(data.Data());
    icon.Hide(data.Data());
    EXPECT_TRUE(icon.Show(data.Data()));
    EXPECT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_ADD}));
    // Every call carries the full record size, not just the add.
    for (const auto& c : shell.calls) EXPECT_EQ(c.data.cbSize, 952u);
}

// The add fails because the recorder already holds the icon. Show then falls back to a modify, and
// the icon counts as shown.
TEST(NotificationIcon, AnAddRefusedForAnIconStillThereModifiesIt) {
    RecordedShell shell;
    shell.present = true;  // left by an earlier run
    TrayIconData data(nullptr, 212, WM_USER + 1, nullptr);
    NotificationIcon icon;
    EXPECT_TRUE(icon.Show(data.Data()));
    EXPECT_TRUE(icon.Shown());
    EXPECT_EQ(shell.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
}

// Period 1 takes today and negative day counts, 2 takes one day, 3 takes two to seven, 4 takes
// eight to thirty and 5 takes up to 365. Beyond that, 0 means no period.
TEST(RecentPeriods, DaysToPeriods) {
    struct Case {
        std::int64_t days;
        int period;
    } cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {7, 3}, {8, 4}, {30, 4}, {31, 5}, {365, 5}, {366, 0}, {10000, 0}};
    for (const auto& c : cases) EXPECT_EQ(RecentPeriodOfDays(c.days), c.period) << c.days;
    const auto& periods = RecentPeriods();
    ASSERT_EQ(periods.size(), 5u);
    EXPECT_EQ(periods[0].menuId, 3003u);
    EXPECT_STREQ(periods[2].text, L"Less than 1 week ago");
    EXPECT_EQ(periods[4].menuId, 3007u);
    EXPECT_STREQ(periods[4].text, L"Older than 1 month");
}

// The name is the identity plus " name", the time is as given, and the third field is fixed at 1.
NameRecord Record(const std::wstring& identity, int time) { return {identity, identity + L" name", 1, time}; }

std::vector<std::wstring> Names(const std::vector<NameRecord>& records) {
    std::vector<std::wstring> names;
    for (const auto& r : records) names.push_back(r.name);
    return names;
}

// Days 3 and 5 both fall into period 3 and merge. Records go newest first, and of c and d, which
// share time 300, only c is kept, giving e (350), c, f (200). Day 400 is in no period, so only two
// groups exist.
TEST(RecentPeriods, GroupsNewestFirstAndKeepsTheFirstOfEqualTimes) {
    RecentConversationMap byDays;
    byDays[0] = {Record(L"a", 500), Record(L"b", 900)};
    byDays[3] = {Record(L"c", 300), Record(L"d", 300), Record(L"e", 350)};  // d ties with c
    byDays[5] = {Record(L"f", 200)};
    byDays[400] = {Record(L"old", 10)};
    const RecentGroups groups = GroupRecentConversations(byDays);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(Names(groups.at(1)), (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_EQ(Names(groups.at(3)), (std::vector<std::wstring>{L"e", L"c", L"f"}));
}

// Ids are handed out upward from kFirstId, and an id outside the range, such as the exit command,
// finds nothing.
TEST(RecentCommands, IdsStayInTheirOwnRange) {
    RecentCommands commands;
    const UINT first = commands.Add(L"alice");
    const UINT second = commands.Add(L"bob");
    EXPECT_EQ(first, RecentCommands::kFirstId);
    EXPECT_EQ(second, RecentCommands::kFirstId + 1);
    ASSERT_NE(commands.Find(second), nullptr);
    EXPECT_EQ(*commands.Find(second), L"bob");
    EXPECT_EQ(commands.Find(tray_menu::kExit), nullptr);
    // The fixed tray menu ids must lie outside the recent range, so a click on one is never taken
    // for a recent entry.
    for (UINT fixed : {3001u, 3007u, 32820u, 32821u, 32825u})
        EXPECT_TRUE(fixed < RecentCommands::kFirstId || fixed > RecentCommands::kLastId) << fixed;
    static_assert(RecentCommands::kLastId <= 0xFFFF, "a menu command keeps 16 bits");
    // Add answers 0 once the range is used up, which ends this loop. The range then holds exactly
    // kLastId - kFirstId + 1 entries.
    while (commands.Add(L"x") != 0) {
    }
    EXPECT_EQ(commands.Size(), RecentCommands::kLastId - RecentCommands::kFirstId + 1);
}

TEST(CoolMenuLook, ColourTable) {
    using namespace cool_menu;
    struct Case {
        const char* what;
        COLORREF result;
        COLORREF expected;
    } cases[] = {
        {"white lightened", Lighten(RGB(255, 255, 255), 50), RGB(255, 255, 255)},
        {"black lightened by half", Lighten(RGB(0, 0, 0), 50), RGB(127, 127, 127)},
        {"blue lightened by half", Lighten(RGB(0, 0, 255), 50), RGB(127, 127, 255)},
        {"red without saturation", Desaturate(RGB(255, 0, 0), 100), RGB(128, 128, 128)},
        {"red kept", Desaturate(RGB(255, 0, 0), 0), RGB(255, 0, 0)},
        {"grey darkened to half", DarkenTo(RGB(200, 200, 200), 50), RGB(100, 100, 100)},
        {"button face darkened to 82 %", DarkenTo(RGB(212, 208, 200), 82), RGB(179, 171, 157)},
        {"highlight fill", Desaturate(Lighten(RGB(10, 36, 106), 70), 57), RGB(176, 186, 216)},
    };
    // Each channel may differ from the expectation by up to 2, which allows for rounding in the
    // conversions.
    for (const auto& c : cases) {
        EXPECT_NEAR(GetRValue(c.result), GetRValue(c.expected), 2) << c.what;
        EXPECT_NEAR(GetGValue(c.result), GetGValue(c.expected), 2) << c.what;
        EXPECT_NEAR(GetBValue(c.result), GetBValue(c.expected), 2) << c.what;
    }
    const Hls hls = ToHls(RGB(0, 0, 255));
    EXPECT_EQ(hls.hue, 170);
    EXPECT_EQ(hls.luminance, 128);
    EXPECT_EQ(hls.saturation, 255);
}

// Each case changes one field from the small-font row. The width moves only with the fifth field
// (7 more gives 94). The height stays at 22 until the font height field is -32 (33) or a positive
// 40 (40).
TEST(CoolMenuLook, ItemSizeTable) {
    using cool_menu::ItemMeasure;
    struct Case {
        const char* what;
        ItemMeasure in;
        SIZE expected;
    } cases[] = {
        {"separator", {true, 19, -11, 96, 0, 50, 13}, {0, 9}},
        {"small font keeps the button height", {false, 19, -11, 96, 0, 50, 13}, {87, 22}},
        {"large font", {false, 19, -32, 96, 0, 50, 13}, {87, 33}},
        {"positive height", {false, 19, 40, 96, 0, 50, 13}, {87, 40}},
        {"high resolution", {false, 19, -22, 192, 0, 50, 13}, {87, 22}},
        {"extra spacing", {false, 19, -11, 96, 7, 50, 13}, {94, 22}},
    };
    for (const auto& c : cases) {
        const SIZE size = cool_menu::MeasureItem(c.in);
        EXPECT_EQ(size.cx, c.expected.cx) << c.what;
        EXPECT_EQ(size.cy, c.expected.cy) << c.what;
    }
}

}  // namespace
