/*
 * Checks the style table against an in-memory settings file: the defaults an empty file gives,
 * single keys that override one value, reloading, a save and load round trip, a clone's
 * independence, and the readers that pick a style by row kind. Each case builds its own
 * ColorAttributes and MemoryIniFile, so no state carries from one case to the next. Styles are
 * compared whole with SameStyle and against DefaultColorAttribute, so a key can be shown to change
 * only its own style.
 */
#include "ColorAttributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "MemoryIniFile.h"

namespace {

using MemoryIni = testsupport::MemoryIniFile;

// Compares every field, the font byte by byte with memcmp, so two fonts with the same face name
// still differ when the bytes after the name's terminating zero differ.
bool SameStyle(const ColorAttribute& a, const ColorAttribute& b) {
    return a.id == b.id && a.name == b.name && a.background == b.background && a.textColour == b.textColour &&
           a.backgroundEditable == b.backgroundEditable && std::memcmp(&a.font, &b.font, sizeof a.font) == 0;
}

// The row for style i is what Load gives with no settings; the last check ties
// DefaultColorAttribute(i) to that same record.
TEST(ColorAttributes, DefaultTable) {
    struct Row {
        const wchar_t* name;
        COLORREF background, text;
        LONG height, weight;
        BYTE charSet, pitch;
        bool editable;
    };
    const Row expected[] = {
        {L"Incoming contact name", 0xF3F3F3, 0x000000, -13, 700, 204, 0x22, false},
        {L"Outgoing contact name", 0xFFFFFF, 0x000000, -13, 700, 204, 0x22, false},
        {L"Incoming timestamp", 0xF3F3F3, 0x999999, -11, 400, 0, 0x12, false},
        {L"Outgoing timestamp", 0xFFFFFF, 0x999999, -11, 400, 0, 0x12, false},
        {L"Incoming message", 0xF3F3F3, 0x000000, -13, 400, 0, 0x12, true},
        {L"Outgoing message", 0xFFFFFF, 0x000000, -13, 400, 0, 0x12, true},
        {L"Chat header", 0xF3F3F3, 0x000000, -11, 700, 204, 0x22, false},
    };
    // With no keys at all, every value falls back to its built-in default.
    MemoryIni noFile;
    ColorAttributes styles;
    styles.Load(noFile);
    ASSERT_EQ(styles.Size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const ColorAttribute& s = styles.At(i);
        const Row& e = expected[i];
        EXPECT_EQ(s.id, i);
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.background, e.background) << i;
        EXPECT_EQ(s.textColour, e.text) << i;
        EXPECT_EQ(s.backgroundEditable, e.editable) << i;
        EXPECT_EQ(s.font.lfHeight, e.height) << i;
        EXPECT_EQ(s.font.lfWeight, e.weight) << i;
        EXPECT_EQ(s.font.lfCharSet, e.charSet) << i;
        EXPECT_EQ(s.font.lfPitchAndFamily, e.pitch) << i;
        EXPECT_EQ(s.font.lfOutPrecision, 3) << i;
        EXPECT_EQ(s.font.lfClipPrecision, 2) << i;
        EXPECT_EQ(s.font.lfQuality, 1) << i;
        // OR-ing the three fields checks with one comparison that all of them are zero.
        EXPECT_EQ(s.font.lfWidth | s.font.lfEscapement | s.font.lfOrientation, 0) << i;
        EXPECT_EQ(s.font.lfItalic | s.font.lfUnderline | s.font.lfStrikeOut, 0) << i;
        EXPECT_STREQ(s.font.lfFaceName, L"Tahoma") << i;
        EXPECT_TRUE(SameStyle(s, DefaultColorAttribute(i))) << i;
    }
}

TEST(ColorAttributes, SettingsOverrideSingleValues) {
    const std::wstring face40(40, L'F');
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        int style;
        std::function<bool(const ColorAttribute&)> check;
    };
    // Edge cases of the parser: 4278190080 is above INT_MAX yet is read as an unsigned colour,
    // while -1 leaves the default 0x999999. A char set of 460 does not fit a byte and keeps the
    // default 204. A 40-character face name keeps its first 31 characters. A single font key
    // leaves the other font fields at their defaults.
    const Case cases[] = {
        {L"Incoming message", L"BackGroundColour", L"255", 4, [](auto& s) { return s.background == 255; }},
        {L"Chat headerFontParam", L"Weight", L"400", 6,
         [](auto& s) { return s.font.lfWeight == 400 && s.font.lfHeight == -11 &&
                              std::wstring(s.font.lfFaceName) == L"Tahoma"; }},
        {L"Outgoing timestamp", L"TextColour", L"4278190080", 3,
         [](auto& s) { return s.textColour == 0xFF000000u; }},
        {L"Outgoing timestamp", L"TextColour", L"-1", 3, [](auto& s) { return s.textColour == 0x999999u; }},
        {L"Incoming contact nameFontParam", L"CharSet", L"460", 0, [](auto& s) { return s.font.lfCharSet == 204; }},
        {L"Incoming messageFontParam", L"FaceName", face40.c_str(), 4,
         [&](auto& s) { return std::wstring(s.font.lfFaceName) == face40.substr(0, 31); }},
    };
    for (const Case& c : cases) {
        MemoryIni ini;
        // One key per file, in either the style's own section or its name + "FontParam" section.
        ini.values[{c.section, c.key}] = c.value;
        ColorAttributes styles;
        styles.Load(ini);
        ASSERT_EQ(styles.Size(), 7u);
        EXPECT_TRUE(c.check(styles.At(c.style))) << c.section << L" " << c.key << L"=" << c.value;
        // Every other style must still equal its default: a key in one section changes only the
        // style named by that section.
        for (int i = 0; i < 7; ++i) {
            if (i == c.style) continue;
            EXPECT_TRUE(SameStyle(styles.At(i), DefaultColorAttribute(i))) << c.key << " " << i;
        }
    }
}

TEST(ColorAttributes, LoadTwiceReplacesAndSaveLoadRoundTrips) {
    MemoryIni ini;
    ColorAttributes styles;
    // The second Load runs over a table that already holds seven styles; the size stays 7 because
    // the entries are replaced, not appended.
    styles.Load(ini);
    ini.values[{L"Outgoing message", L"BackGroundColour"}] = L"123";
    styles.Load(ini);
    ASSERT_EQ(styles.Size(), 7u);
    EXPECT_EQ(styles.At(5).background, 123u);

    styles.At(2).textColour = 0xFF000000;
    styles.At(6).font.lfItalic = 1;
    styles.At(6).font.lfHeight = -20;
    wcscpy(styles.At(0).font.lfFaceName, L"Courier New");
    MemoryIni saved;
    styles.Save(saved);
    // 16 keys per style, 2 colours and 14 font fields, since id, name and backgroundEditable are
    // not written.
    EXPECT_EQ(saved.values.size(), 7u * (2 + 14));
    // The colour is written as an unsigned decimal, the same form the parser accepted above.
    EXPECT_EQ((saved.values[{L"Incoming timestamp", L"TextColour"}]), L"4278190080");

    ColorAttributes reloaded;
    reloaded.Load(saved);
    ASSERT_EQ(reloaded.Size(), 7u);
    // The reload gets id, name and backgroundEditable from the defaults, so a full match shows
    // that Save wrote every other field.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(SameStyle(reloaded.At(i), styles.At(i))) << i;

    // Clone copies the entries, so a change to the clone leaves the original as it was.
    auto clone = reloaded.Clone();
    clone->At(1).background = 7;
    EXPECT_NE(reloaded.At(1).background, 7u);
}

TEST(ColorAttributes, ReadersByKind) {
    MemoryIni ini;
    ColorAttributes styles;
    styles.Load(ini);
    // Kind 1 takes the named (incoming) index, kind 0 the index after it: IncomingMessage 4 for
    // kind 1, 5 for kind 0.
    EXPECT_EQ(&ColorAttributes::ForKind(&styles, 1, ColorAttributes::IncomingMessage), &styles.At(4));
    EXPECT_EQ(&ColorAttributes::ForKind(&styles, 0, ColorAttributes::IncomingMessage), &styles.At(5));
    // A default-constructed record stands for the fallback style that the readers return.
    const ColorAttribute empty;
    for (int kind : {2, -1})
        EXPECT_TRUE(SameStyle(ColorAttributes::ForKind(&styles, kind, ColorAttributes::IncomingName), empty));
    EXPECT_TRUE(SameStyle(ColorAttributes::ForKind(nullptr, 1, ColorAttributes::IncomingName), empty));
    EXPECT_TRUE(SameStyle(ColorAttributes::Get(nullptr, ColorAttributes::ChatHeader), empty));
    // A table that was never loaded is empty, so even ChatHeader is out of range and gives the
    // fallback.
    ColorAttributes unloaded;
    EXPECT_TRUE(SameStyle(ColorAttributes::Get(&unloaded, ColorAttributes::ChatHeader), empty));

    ColorAttribute extra;
    extra.id = 9;
    // No entry has id 9, so SetAttribute appends it.
    styles.SetAttribute(9, extra);
    EXPECT_EQ(styles.Size(), 8u);
}

}  // namespace
