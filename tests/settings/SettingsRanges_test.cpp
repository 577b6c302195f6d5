/*
 * Checks that each stored setting is taken only within its range and that saving writes back only
 * in-range values. Loaded gathers the message styles, the left pane state and the history window
 * parameters. LoadAll and SaveAll run the three loaders and savers against one IIniFile, always
 * with the same 800 by 600 window on one screen. A Reader pulls one numeric field out of a Loaded
 * as a double, so a single table of cases can cover fonts, shares, masks and the splitter. Each
 * case starts from a file that holds only its one key, so every other value comes from the
 * defaults.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ColorAttributes.h"
#include "HistoryWindowParams.h"
#include "LeftPaneSettings.h"
#include "MemoryIniFile.h"

namespace {

using testsupport::MemoryIniFile;

// Everything the message view's styles, the left pane and the history
// window read from one file; the window opens 800 pixels wide on one screen.
struct Loaded {
    // Per-style fonts; At(index) picks one style, and the cases use indexes 0, 2, 4, 5 and 6.
    ColorAttributes styles;
    LeftPaneState leftPane;
    HistoryWindowParams window;
};

// Width 900 - 100 = 800 and height 650 - 50 = 600. It is passed to both load and save, so the
// splitter limit is the same in each direction.
const RECT kInitialWindow{100, 50, 900, 650};
const std::vector<RECT> kScreen{{0, 0, 1920, 1040}};

// The MemoryIniFile returns the caller's default for any key it lacks, so every key except the one
// under test loads as if there were no file.
Loaded LoadAll(IIniFile& ini) {
    Loaded loaded;
    loaded.styles.Load(ini);
    loaded.leftPane = LoadLeftPaneState(ini);
    loaded.window = LoadHistoryWindowParams(ini, kInitialWindow, kScreen);
    return loaded;
}

// The HistoryWindowState is rebuilt from the loaded splitter position, bottom pane and rectangle,
// with its second field passed as false.
void SaveAll(Loaded& loaded, IIniFile& ini) {
    loaded.styles.Save(ini);
    SaveLeftPaneState(ini, loaded.leftPane);
    SaveHistoryWindowParams(
        ini, HistoryWindowState{loaded.window.vertSplitterPos, false, loaded.window.bottomPane, loaded.window.rect},
        kInitialWindow, kScreen);
}

using Reader = std::function<double(const Loaded&)>;

// The field is read through a pointer to member and converted to double, so LONG, BYTE, share and
// mask readers share one type and EXPECT_DOUBLE_EQ can compare them all.
Reader FontField(int style, LONG LOGFONTW::*field) {
    return [=](const Loaded& l) { return static_cast<double>(l.styles.At(style).font.*field); };
}
Reader ByteField(int style, BYTE LOGFONTW::*field) {
    return [=](const Loaded& l) { return static_cast<double>(l.styles.At(style).font.*field); };
}
// Reads one of the left pane's panel shares.
Reader Share(double panel_layout::Shares::*share) {
    return [=](const Loaded& l) { return l.leftPane.shares.*share; };
}
const Reader kMask = [](const Loaded& l) { return static_cast<double>(l.leftPane.collapsedMask); };
const Reader kSplitter = [](const Loaded& l) { return static_cast<double>(l.window.vertSplitterPos); };

TEST(SettingsRanges, EachValueIsTakenOnlyWithinItsRangeAndOnlySaneValuesAreWrittenBack) {
    using panel_layout::Shares;
    // stored is the text placed in the file, expected is what loading yields, and savedBack is the
    // text that saving writes under the same key.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* stored;
        Reader read;
        double expected;
        const wchar_t* savedBack;
    };
    // For example, Height -2147483648 for style 4 loads as -13, and saving writes "-13", so a
    // value outside the range never goes back to the file.
    const Case cases[] = {
        // Font sizes: a readable height is kept, anything else is the style's.
        {L"Incoming messageFontParam", L"Height", L"-20", FontField(4, &LOGFONTW::lfHeight), -20, L"-20"},
        {L"Incoming messageFontParam", L"Height", L"0", FontField(4, &LOGFONTW::lfHeight), 0, L"0"},
        {L"Incoming messageFontParam", L"Height", L"-2147483648", FontField(4, &LOGFONTW::lfHeight), -13, L"-13"},
        {L"Incoming messageFontParam", L"Height", L"2147483647", FontField(4, &LOGFONTW::lfHeight), -13, L"-13"},
        {L"Incoming messageFontParam", L"Height", L"99999999999", FontField(4, &LOGFONTW::lfHeight), -13, L"-13"},
        {L"Chat headerFontParam", L"Height", L"-3", FontField(6, &LOGFONTW::lfHeight), -11, L"-11"},
        {L"Chat headerFontParam", L"Height", L"500", FontField(6, &LOGFONTW::lfHeight), -11, L"-11"},
        {L"Outgoing messageFontParam", L"Width", L"2147483647", FontField(5, &LOGFONTW::lfWidth), 0, L"0"},
        {L"Outgoing messageFontParam", L"Escapement", L"900", FontField(5, &LOGFONTW::lfEscapement), 900, L"900"},
        {L"Outgoing messageFontParam", L"Escapement", L"-99999", FontField(5, &LOGFONTW::lfEscapement), 0, L"0"},
        {L"Incoming contact nameFontParam", L"Weight", L"5000", FontField(0, &LOGFONTW::lfWeight), 700, L"700"},
        {L"Incoming contact nameFontParam", L"Weight", L"-1", FontField(0, &LOGFONTW::lfWeight), 700, L"700"},
        {L"Incoming timestampFontParam", L"Italic", L"256", ByteField(2, &LOGFONTW::lfItalic), 0, L"0"},
        {L"Incoming timestampFontParam", L"CharSet", L"-1", ByteField(2, &LOGFONTW::lfCharSet), 0, L"0"},
        {L"Incoming timestampFontParam", L"CharSet", L"238", ByteField(2, &LOGFONTW::lfCharSet), 238, L"238"},
        // The left pane's shares: 0 to 1, else the default share.
        {L"NestedWindowParam", L"TopPartSize", L"0.75", Share(&Shares::users), 0.75, L"0.75"},
        {L"NestedWindowParam", L"TopPartSize", L"1", Share(&Shares::users), 1, L"1"},
        {L"NestedWindowParam", L"TopPartSize", L"1e308", Share(&Shares::users), 0.6, L"0.6"},
        {L"NestedWindowParam", L"TopPartSize", L"-0.5", Share(&Shares::users), 0.6, L"0.6"},
        {L"NestedWindowParam", L"MiddlePartSize", L"-1e308", Share(&Shares::calendar), 0.4, L"0.4"},
        {L"NestedWindowParam", L"BottomPartSize", L"1.5", Share(&Shares::bookmarks), 0.1, L"0.1"},
        {L"NestedWindowParam", L"TopPartSize", L"0", Share(&Shares::users), 0, L"0"},
        {L"NestedWindowParam", L"TopPartSize", L"2", Share(&Shares::users), 0.6, L"0.6"},
        // ... and so is anything that is no finite number, rather than 0.
        {L"NestedWindowParam", L"TopPartSize", L"nan", Share(&Shares::users), 0.6, L"0.6"},
        {L"NestedWindowParam", L"TopPartSize", L"inf", Share(&Shares::users), 0.6, L"0.6"},
        {L"NestedWindowParam", L"MiddlePartSize", L"-inf", Share(&Shares::calendar), 0.4, L"0.4"},
        {L"NestedWindowParam", L"MiddlePartSize", L"half", Share(&Shares::calendar), 0.4, L"0.4"},
        {L"NestedWindowParam", L"BottomPartSize", L"1e999", Share(&Shares::bookmarks), 0.1, L"0.1"},
        // The collapsed panels: the three panels' bits, else none collapsed.
        {L"NestedWindowParam", L"PanesState", L"5", kMask, 5, L"5"},
        {L"NestedWindowParam", L"PanesState", L"7", kMask, 7, L"7"},
        {L"NestedWindowParam", L"PanesState", L"2147483647", kMask, 0, L"0"},
        {L"NestedWindowParam", L"PanesState", L"8", kMask, 0, L"0"},
        {L"NestedWindowParam", L"PanesState", L"-1", kMask, 0, L"0"},
        // The vertical splitter leaves the message grid at least 157 of the
        // window's 800 pixels, else it sits where it sits by default.
        {L"HistoryWindowParams", L"VertSplitterPos", L"300", kSplitter, 300, L"300"},
        {L"HistoryWindowParams", L"VertSplitterPos", L"643", kSplitter, 643, L"643"},
        {L"HistoryWindowParams", L"VertSplitterPos", L"644", kSplitter, 210, L"210"},
        {L"HistoryWindowParams", L"VertSplitterPos", L"2147483647", kSplitter, 210, L"210"},
        {L"HistoryWindowParams", L"VertSplitterPos", L"-1", kSplitter, 210, L"210"},
    };
    for (const Case& c : cases) {
        // Labels each failure with the section, key and stored text of its case.
        const std::wstring what = std::wstring(c.section) + L" " + c.key + L"=" + c.stored;
        // A fresh file for each case, so that no earlier case's key leaks in.
        MemoryIniFile stored;
        stored.values[{c.section, c.key}] = c.stored;
        Loaded loaded = LoadAll(stored);
        EXPECT_DOUBLE_EQ(c.read(loaded), c.expected) << testing::PrintToString(what);
        // A separate file for saving, so the checked text can only come from SaveAll. A key that
        // SaveAll never wrote reads as kAbsent and fails the check.
        MemoryIniFile saved;
        SaveAll(loaded, saved);
        EXPECT_EQ(saved.Value(c.section, c.key), c.savedBack) << testing::PrintToString(what);
    }
}

// Puts values outside their ranges directly into memory, skipping the loaders, and checks that the
// savers write defaults instead. Style 4's weight falls back to 400, while style 0's fell back to
// 700 in the load cases.
TEST(SettingsRanges, ValuesOutOfRangeInMemoryAreNotWritten) {
    MemoryIniFile none;
    // Starts from the defaults of an empty file.
    Loaded loaded = LoadAll(none);
    loaded.styles.At(4).font.lfHeight = INT_MIN;
    loaded.styles.At(4).font.lfWeight = INT_MAX;
    // Each share is either out of range or not a finite number.
    loaded.leftPane.shares = {1e308, -1.0, NAN};
    loaded.leftPane.collapsedMask = INT_MAX;
    loaded.window.vertSplitterPos = INT_MAX;
    MemoryIniFile saved;
    SaveAll(loaded, saved);
    EXPECT_EQ(saved.Value(L"Incoming messageFontParam", L"Height"), L"-13");
    EXPECT_EQ(saved.Value(L"Incoming messageFontParam", L"Weight"), L"400");
    EXPECT_EQ(saved.Value(L"NestedWindowParam", L"TopPartSize"), L"0.6");
    EXPECT_EQ(saved.Value(L"NestedWindowParam", L"MiddlePartSize"), L"0.4");
    EXPECT_EQ(saved.Value(L"NestedWindowParam", L"BottomPartSize"), L"0.1");
    EXPECT_EQ(saved.Value(L"NestedWindowParam", L"PanesState"), L"0");
    EXPECT_EQ(saved.Value(L"HistoryWindowParams", L"VertSplitterPos"), L"210");
}

}  // namespace
