#include "SettingsValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "NumberText.h"
#include "SettingsKeys.h"

namespace settings {

std::wstring FormatFlag(bool on) { return BoolToText(on); }
bool ParseFlag(const std::wstring& text) { return TextToBool(text); }

std::wstring FormatInteger(int value) { return IntToWString(value); }
int ParseInteger(const std::wstring& text) { return TextToInt(text); }

int ParseIntegerWithin(const std::wstring& text, int low, int high, int fallback) {
    // Parsed by hand so that a number beyond 32 bits is told apart from a
    // text without a number (which reads as 0, as every integer does).
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > std::int64_t{1} << 32) return fallback;
    }
    if (negative) value = -value;
    return value < low || value > high ? fallback : static_cast<int>(value);
}

std::wstring FormatColour(COLORREF colour) { return LongToWString(static_cast<std::uint32_t>(colour)); }

COLORREF ParseColour(const std::wstring& text, COLORREF fallback) {
    // Parsed by hand: a signed reader would overflow on 4278190080, and an
    // unsigned stream would quietly wrap "-1" into a colour.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    if (i < text.size() && text[i] == L'+') ++i;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return fallback;
    }
    if (digits == 0) return fallback;
    return static_cast<COLORREF>(value);
}

std::wstring FormatFraction(double value) { return DoubleToWString(value); }

double ParseFraction(const std::wstring& text, double fallback) {
    return LeadingFiniteDouble(text).value_or(fallback);
}

bool IsShare(double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; }

std::wstring CutFaceName(const std::wstring& text) {
    constexpr std::size_t kMaxFaceName = LF_FACESIZE - 1;
    if (text.size() <= kMaxFaceName) return text;
    std::size_t length = kMaxFaceName;
    if (IS_HIGH_SURROGATE(text[length - 1])) --length;
    return text.substr(0, length);
}

std::wstring DatabaseFolderFromPathSetting(const std::wstring& text) {
    // "\" is what the writers store; "/" is taken as well because Windows
    // accepts it and a typed path may use it.
    std::size_t separator = text.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return text;
    if (text.find(L".db", separator + 1) == std::wstring::npos) return text;
    return text.substr(0, separator + 1);
}

std::wstring HistoryDatabasePath(const std::wstring& folder) { return folder + kHistoryDatabaseFile; }

}  // namespace settings
