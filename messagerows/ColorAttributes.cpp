/*
 * Holds the message-row styles, each with colours and a LOGFONTW built from a per-index default
 * table, and moves them to and from an INI file. Load builds every index from its default,
 * overrides the colours and the thirteen font numbers from the file, and passes the numbers
 * through range checks so a damaged file still gives readable text. Save writes each stored entry
 * back under the same keys. SetAttribute replaces by id or appends, and Get and ForKind return a
 * shared empty style for anything out of range.
 */
#include "ColorAttributes.h"

#include <array>
#include <cstring>

#include "IIniFile.h"
#include "SettingsKeys.h"
#include "SettingsValues.h"

namespace {

// One row of kDefaults per style index; a negative height is a character height in the LOGFONTW
// sense.
struct StyleDefault {
    COLORREF background;
    COLORREF text;
    LONG height;
    LONG weight;
    BYTE charSet;
    BYTE pitchAndFamily;
    bool backgroundEditable;
};

constexpr StyleDefault kDefaults[ColorAttributes::Count] = {
    {0xF3F3F3, 0x000000, -13, 700, RUSSIAN_CHARSET, VARIABLE_PITCH | FF_SWISS, false},
    {0xFFFFFF, 0x000000, -13, 700, RUSSIAN_CHARSET, VARIABLE_PITCH | FF_SWISS, false},
    {0xF3F3F3, 0x999999, -11, 400, ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, false},
    {0xFFFFFF, 0x999999, -11, 400, ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, false},
    {0xF3F3F3, 0x000000, -13, 400, ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, true},
    {0xFFFFFF, 0x000000, -13, 400, ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, true},
    {0xF3F3F3, 0x000000, -11, 700, RUSSIAN_CHARSET, VARIABLE_PITCH | FF_SWISS, false},
};

// The thirteen numeric fields in the order of settings::Style::FontKeys.
std::array<LONG, 13> FontNumbers(const LOGFONTW& f) {
    // The order here must match SetFontNumbers and kFontRanges, since all three are indexed by the
    // same k.
    return {f.lfHeight,      f.lfWidth,        f.lfEscapement,    f.lfOrientation, f.lfWeight,
            f.lfItalic,      f.lfUnderline,    f.lfStrikeOut,     f.lfCharSet,     f.lfOutPrecision,
            f.lfClipPrecision, f.lfQuality,    f.lfPitchAndFamily};
}

// What each of those fields may hold for the text to stay readable; a
// value outside gives way to the style's default. The height (in either
// sign convention of LOGFONTW) is 0, the system's size, or a size that can
// be read on a screen; the byte fields are bytes.
constexpr LONG kMinFontHeight = 6;
constexpr LONG kMaxFontHeight = 144;
struct FieldRange {
    LONG low;
    LONG high;
};
constexpr std::array<FieldRange, 13> kFontRanges = {{
    {-kMaxFontHeight, kMaxFontHeight},  // Height (also kept off 1 to 5 below)
    {-kMaxFontHeight, kMaxFontHeight},  // Width
    {-3600, 3600},                      // Escapement, tenths of a degree
    {-3600, 3600},                      // Orientation
    {0, 1000},                          // Weight
    {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255},
}};

bool FontNumberFits(std::size_t field, LONG value) {
    if (value < kFontRanges[field].low || value > kFontRanges[field].high) return false;
    // The range alone lets heights 1 to 5 and -1 to -5 through; they are refused here, so 3 or -5
    // falls back to the default while 0, 6 and -144 stay.
    if (field == 0 && value != 0 && value > -kMinFontHeight && value < kMinFontHeight) return false;
    return true;
}

// The numbers with every field that does not fit replaced by the default's.
std::array<LONG, 13> SaneFontNumbers(std::array<LONG, 13> numbers, const std::array<LONG, 13>& defaults) {
    for (std::size_t k = 0; k < numbers.size(); ++k)
        if (!FontNumberFits(k, numbers[k])) numbers[k] = defaults[k];
    return numbers;
}

void SetFontNumbers(LOGFONTW& f, const std::array<LONG, 13>& n) {
    f.lfHeight = n[0];
    f.lfWidth = n[1];
    f.lfEscapement = n[2];
    f.lfOrientation = n[3];
    f.lfWeight = n[4];
    f.lfItalic = static_cast<BYTE>(n[5]);
    f.lfUnderline = static_cast<BYTE>(n[6]);
    f.lfStrikeOut = static_cast<BYTE>(n[7]);
    f.lfCharSet = static_cast<BYTE>(n[8]);
    f.lfOutPrecision = static_cast<BYTE>(n[9]);
    f.lfClipPrecision = static_cast<BYTE>(n[10]);
    f.lfQuality = static_cast<BYTE>(n[11]);
    f.lfPitchAndFamily = static_cast<BYTE>(n[12]);
}

void SetFaceName(LOGFONTW& f, const std::wstring& face) {
    const std::wstring cut = settings::CutFaceName(face);
    std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
    // Clearing the whole array first leaves no characters of an earlier name behind the copy.
    std::memcpy(f.lfFaceName, cut.c_str(), cut.size() * sizeof(wchar_t));
}

const ColorAttribute& EmptyStyle() {
    // One default-built style is shared by every miss, so the references returned stay valid.
    static const ColorAttribute empty;
    return empty;
}

}  // namespace

// index must lie within kDefaults; it is not checked here. The precision and quality fields are
// the same for every style.
ColorAttribute DefaultColorAttribute(int index) {
    const StyleDefault& d = kDefaults[index];
    ColorAttribute style;
    style.id = index;
    style.name = settings::Style::Names[index];
    style.background = d.background;
    style.textColour = d.text;
    style.backgroundEditable = d.backgroundEditable;
    LOGFONTW& f = style.font;
    f.lfHeight = d.height;
    f.lfWeight = d.weight;
    f.lfCharSet = d.charSet;
    f.lfOutPrecision = OUT_STROKE_PRECIS;
    f.lfClipPrecision = CLIP_STROKE_PRECIS;
    f.lfQuality = DRAFT_QUALITY;
    f.lfPitchAndFamily = d.pitchAndFamily;
    SetFaceName(f, settings::Style::FaceNameDefault);
    return style;
}

void ColorAttributes::Load(IIniFile& file) {
    namespace keys = settings::Style;
    for (int i = 0; i < Count; ++i) {
        const ColorAttribute defaults = DefaultColorAttribute(i);
        ColorAttribute style = defaults;
        style.background = settings::ParseColour(
            file.GetString(style.name, keys::BackGroundColour, settings::FormatColour(defaults.background)),
            defaults.background);
        style.textColour = settings::ParseColour(
            file.GetString(style.name, keys::TextColour, settings::FormatColour(defaults.textColour)),
            defaults.textColour);

        const std::wstring fontSection = keys::FontSection(style.name);
        const std::array<LONG, 13> fallback = FontNumbers(defaults.font);
        std::array<LONG, 13> numbers{};
        // Each field falls back to its default when the key is missing, and ParseIntegerWithin
        // gets that field's range; SaneFontNumbers then catches the small heights a plain range
        // lets through, so a stored height of 4 becomes the style's default.
        for (std::size_t k = 0; k < numbers.size(); ++k)
            numbers[k] = settings::ParseIntegerWithin(
                file.GetString(fontSection, keys::FontKeys[k], settings::FormatInteger(fallback[k])),
                kFontRanges[k].low, kFontRanges[k].high, fallback[k]);
        numbers = SaneFontNumbers(numbers, fallback);
        // Starting from a zeroed LOGFONTW drops the default's face name before the file's face
        // name is set.
        style.font = LOGFONTW{};
        SetFontNumbers(style.font, numbers);
        SetFaceName(style.font, file.GetString(fontSection, keys::FaceName, defaults.font.lfFaceName));
        SetAttribute(i, style);
    }
}

void ColorAttributes::Save(IIniFile& file) {
    namespace keys = settings::Style;
    for (const ColorAttribute& style : entries_) {
        file.WriteString(style.name, keys::BackGroundColour, settings::FormatColour(style.background));
        file.WriteString(style.name, keys::TextColour, settings::FormatColour(style.textColour));
        const std::wstring fontSection = keys::FontSection(style.name);
        // Only values that can be read back are written.
        const bool known = style.id >= 0 && style.id < Count;
        // An id outside the table has no defaults to fall back on, so its numbers are written
        // unchanged.
        const std::array<LONG, 13> numbers =
            known ? SaneFontNumbers(FontNumbers(style.font), FontNumbers(DefaultColorAttribute(style.id).font))
                  : FontNumbers(style.font);
        for (std::size_t k = 0; k < numbers.size(); ++k)
            file.WriteString(fontSection, keys::FontKeys[k], settings::FormatInteger(numbers[k]));
        file.WriteString(fontSection, keys::FaceName, style.font.lfFaceName);
    }
}

void ColorAttributes::SetAttribute(int id, const ColorAttribute& record) {
    for (ColorAttribute& entry : entries_)
        if (entry.id == id) {
            // An existing id is overwritten in place, so entries keep the order in which their ids
            // were first set.
            entry = record;
            return;
        }
    entries_.push_back(record);
}

const ColorAttribute& ColorAttributes::ForKind(const ColorAttributes* table, int kind, Index incoming) {
    if (kind != 0 && kind != 1) return EmptyStyle();
    // Kind 0 reads the style one past incoming and kind 1 reads incoming itself: with incoming 2,
    // kind 0 gives index 3. Any other kind gives the empty style.
    return Get(table, static_cast<Index>(incoming + (kind == 0 ? 1 : 0)));
}

const ColorAttribute& ColorAttributes::Get(const ColorAttributes* table, Index index) {
    // A null table or an index past the end gives the shared empty style; a negative index turns
    // into a huge size and fails the same check.
    if (!table || static_cast<std::size_t>(index) >= table->Size()) return EmptyStyle();
    return table->At(index);
}
