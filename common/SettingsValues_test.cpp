/*
 * Checks the text forms of settings values, mostly as tables of stored text and expected result,
 * each failure printing the text that caused it. The fraction test reads and writes under a
 * decimal-comma locale, then restores "C" before checking, so a failed check leaves no locale
 * change behind for later tests.
 */
#include "SettingsValues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

#include "SettingsKeys.h"

namespace {

using namespace settings;

TEST(SettingsFlag, OnlyOneIsOn) {
    struct Case {
        const wchar_t* stored;
        bool on;
    } cases[] = {
        {L"1", true}, {L" 1", true}, {L"0", false}, {L"2", false}, {L"-1", false},
        {L"yes", false}, {L"true", false}, {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFlag(c.stored), c.on) << testing::PrintToString(std::wstring(c.stored));
    EXPECT_EQ(FormatFlag(true), L"1");
    EXPECT_EQ(FormatFlag(false), L"0");
}

TEST(SettingsInteger, SignedDecimal) {
    EXPECT_EQ(FormatInteger(-13), L"-13");
    EXPECT_EQ(FormatInteger(700), L"700");
    EXPECT_EQ(ParseInteger(L"-13"), -13);
    EXPECT_EQ(ParseInteger(L"210"), 210);
    EXPECT_EQ(ParseInteger(L"x"), 0);
}

// With range -144 to 144 and fallback 99, "145" and "-145" fall just outside. "2147483647" and
// "-2147483648" fit an int yet lie outside the range. "4294967297" passes 2^32 while being read
// and gives the fallback before any range check. "+7x" stops at the x and reads 7, and a text with
// no number reads 0, which is inside.
TEST(SettingsInteger, WithinARangeOrTheFallback) {
    struct Case {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"-13", -13},         {L" 144", 144},       {L"+7x", 7},          {L"-144", -144},
        {L"145", 99},          {L"-145", 99},        {L"x", 0},            {L"", 0},
        {L"2147483647", 99},   {L"-2147483648", 99}, {L"4294967297", 99},  {L"99999999999999999999", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIntegerWithin(c.text, -144, 144, 99), c.expected) << testing::PrintToString(std::wstring(c.text));
    // With range 1 to 7, the 0 read from "x" lies outside, so the fallback 5 comes back.
    EXPECT_EQ(ParseIntegerWithin(L"x", 1, 7, 5), 5) << "no number reads as 0, which may itself be out of range";
}

TEST(SettingsColour, UnsignedDecimal) {
    struct Case {
        COLORREF colour;
        const wchar_t* text;
    } roundTrips[] = {
        {RGB(0xFF, 0xFF, 0xFF), L"16777215"},
        {RGB(0xF3, 0xF3, 0xF3), L"15987699"},
        {0xFF000000, L"4278190080"},  // the colour button's "Automatic"
        {0xFFFFFFFF, L"4294967295"},
        {0, L"0"},
    };
    // Each row must format to its text and parse back to its colour; the fallback 123 matches no
    // row, and 0xFF000000 and 0xFFFFFFFF lie above INT_MAX, so both directions must stay unsigned.
    for (const auto& c : roundTrips) {
        EXPECT_EQ(FormatColour(c.colour), c.text);
        EXPECT_EQ(ParseColour(c.text, 123), c.colour) << testing::PrintToString(std::wstring(c.text));
    }

    struct Bad {
        const wchar_t* text;
    } notColours[] = {{L""}, {L"red"}, {L"-1"}, {L"4294967296"}, {L"99999999999999999999999"}};
    // "-1" has a sign the colour parser does not accept, and "4294967296" is one past the 32-bit
    // maximum, so each gives the fallback 0x00123456.
    for (const auto& c : notColours)
        EXPECT_EQ(ParseColour(c.text, 0x00123456), 0x00123456u) << testing::PrintToString(std::wstring(c.text));
}

TEST(SettingsFraction, SixSignificantDigitsInTheClassicLocale) {
    // This locale writes a decimal comma; if it is not installed, setlocale returns null, nothing
    // changes and the ASSERT ends the test.
    ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr);
    std::wstring sixTenths = FormatFraction(0.6);
    std::wstring third = FormatFraction(1.0 / 3.0);
    double parsed = ParseFraction(L"0.4", 9.0);
    std::setlocale(LC_ALL, "C");

    EXPECT_EQ(sixTenths, L"0.6");
    EXPECT_EQ(third, L"0.333333");
    EXPECT_DOUBLE_EQ(parsed, 0.4);
    EXPECT_DOUBLE_EQ(ParseFraction(NestedWindowParam::TopPartSizeDefault, 9.0), 0.6);
    EXPECT_DOUBLE_EQ(ParseFraction(L"0", 9.0), 0.0);
    EXPECT_DOUBLE_EQ(ParseFraction(L".5", 9.0), 0.5);
    EXPECT_DOUBLE_EQ(ParseFraction(L"abc", 9.0), 9.0);
    EXPECT_DOUBLE_EQ(ParseFraction(L"", 9.0), 9.0);
    EXPECT_DOUBLE_EQ(ParseFraction(L"0,6", 9.0), 0.0) << "a decimal comma ends the number";
    // No finite number: a share of nothing must not read as 0.
    for (const wchar_t* notFinite : {L"nan", L"-nan", L"inf", L"-inf", L"infinity", L"1e999", L"-1e999"})
        EXPECT_DOUBLE_EQ(ParseFraction(notFinite, 9.0), 9.0) << testing::PrintToString(std::wstring(notFinite));

    for (double share : {0.0, 0.25, 1.0}) EXPECT_TRUE(IsShare(share)) << share;
    // -0.1 and 1.0001 fall just outside 0 to 1, 1e308 is finite but far above 1, and HUGE_VAL and
    // NAN fail the finiteness check.
    for (double share : {-0.1, 1.0001, 1e308, -1e308, HUGE_VAL, static_cast<double>(NAN)}) EXPECT_FALSE(IsShare(share)) << share;
}

TEST(SettingsFaceName, CutToThirtyOneCharacters) {
    std::wstring forty(40, L'F');
    EXPECT_EQ(CutFaceName(forty), std::wstring(31, L'F'));
    EXPECT_EQ(CutFaceName(L"Tahoma"), L"Tahoma");
    EXPECT_EQ(CutFaceName(std::wstring(31, L'x')), std::wstring(31, L'x'));
    // A character outside the basic plane at the cut stays whole or goes.
    std::wstring pairAtCut = std::wstring(30, L'a') + L"\U0001F600" + L"tail";
    // Indices 30 and 31 hold the pair, so the 31st kept character would be its high half; the cut
    // drops it and keeps 30.
    EXPECT_EQ(CutFaceName(pairAtCut), std::wstring(30, L'a'));
}

TEST(SettingsDbPath, TrailingDatabaseFileNameIsCut) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* folder;
    } cases[] = {
        {L"D:\\Hist\\tovralin.db", L"D:\\Hist\\"},
        {L"D:\\Hist\\", L"D:\\Hist\\"},
        {L"D:\\Hist\\old.db.bak", L"D:\\Hist\\"},
        {L"D:\\Hist\\notes.txt", L"D:\\Hist\\notes.txt"},
        {L"D:\\my.db\\Hist", L"D:\\my.db\\Hist"},  // ".db" only counts after the last separator
        {L"D:/Hist/tovralin.db", L"D:/Hist/"},
        {L"tovralin.db", L"tovralin.db"},  // no separator: unchanged
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseFolderFromPathSetting(c.stored), c.folder) << testing::PrintToString(std::wstring(c.stored));
    // Cutting the stored file name and appending it again gives back the stored path, so the two
    // functions round-trip.
    EXPECT_EQ(HistoryDatabasePath(DatabaseFolderFromPathSetting(L"D:\\Hist\\tovralin.db")), L"D:\\Hist\\tovralin.db");
    EXPECT_EQ(HistoryDatabasePath(L"C:\\Data\\Kelvarin\\"), L"C:\\Data\\Kelvarin\\tovralin.db");
}

TEST(SettingsKeys, StyleFontSectionsAppendWithoutBlank) {
    EXPECT_EQ(Style::FontSection(Style::Names[6]), L"Chat headerFontParam");
}

}  // namespace
