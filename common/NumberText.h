#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Number and text conversions of the plug-in. Everything here uses the
// classic "C" conventions (no digit grouping, "." as decimal point) whatever
// locale the process has set, and never changes the process locale, so SQL
// text and settings values come out the same on every thread.

std::wstring IntToWString(int value);
// Second name for IntToWString, used by the store's statement builders.
inline std::wstring IntToText(int value) { return IntToWString(value); }
std::wstring LongToWString(std::uint32_t value);
std::wstring Int64ToText(std::int64_t value);
std::wstring ULongToText(unsigned long value);
std::wstring UIntToText(std::uint32_t value);
// Six significant digits, like a stream's default: 0.6, 1234.57, 1e-07.
std::wstring DoubleToWString(double value);
// Fixed notation with fifteen decimals: 0.500000000000000.
std::wstring DoubleToText(double value);
// "1" or "0".
std::wstring BoolToText(bool value);

// The number at the start of the text after optional white space; 0 when the
// text does not start with one or it does not fit an int.
int TextToInt(const std::wstring& text);
// The number at the start of the text: true only for 1 ("1", " 1", "1x");
// "0", "2", "-1", "true" and "" are false.
bool TextToBool(const std::wstring& text);
// The decimal number at the start of the text; 0 when there is none.
double TextToDouble(const std::wstring& text);
// The same, told apart from no number: none when the text does not start
// with a finite decimal number ("nan", "inf", "1e999", "x").
std::optional<double> LeadingFiniteDouble(const std::wstring& text);

// Multibyte text in the C runtime's current locale to UTF-16; empty when the
// text holds a sequence that locale cannot convert.
std::wstring NarrowToWide(const std::string& text);
