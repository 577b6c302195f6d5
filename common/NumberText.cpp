#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <locale>
#include <optional>
#include <sstream>
#include <system_error>

namespace {

// std::to_chars is locale-independent and, unlike the C++ streams of this
// runtime, never switches the process's C locale while formatting a double.
template <typename T, typename... Format>
std::wstring ToText(T value, Format... format) {
    char digits[128];
    auto result = std::to_chars(digits, digits + sizeof digits, value, format...);
    if (result.ec != std::errc()) return std::wstring();
    return std::wstring(digits, result.ptr);
}

// A stream over the text in the classic locale: integer extraction skips
// leading white space and takes an optional sign, as every reader expects.
std::wistringstream ClassicInput(const std::wstring& text) {
    std::wistringstream in(text);
    in.imbue(std::locale::classic());
    return in;
}

bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

}  // namespace

std::wstring IntToWString(int value) { return ToText(value); }
std::wstring LongToWString(std::uint32_t value) { return ToText(value); }
std::wstring Int64ToText(std::int64_t value) { return ToText(value); }
std::wstring ULongToText(unsigned long value) { return ToText(value); }
std::wstring UIntToText(std::uint32_t value) { return ToText(value); }
std::wstring DoubleToWString(double value) { return ToText(value, std::chars_format::general, 6); }
std::wstring DoubleToText(double value) { return ToText(value, std::chars_format::fixed, 15); }
std::wstring BoolToText(bool value) { return value ? L"1" : L"0"; }

int TextToInt(const std::wstring& text) {
    auto in = ClassicInput(text);
    int value = 0;
    in >> value;
    return in.fail() ? 0 : value;
}

bool TextToBool(const std::wstring& text) {
    auto in = ClassicInput(text);
    bool value = false;
    // Without boolalpha a stream reads a number: 0 and 1 succeed, any other
    // number fails (and would leave true behind).
    in >> value;
    return !in.fail() && value;
}

// Accepts what a stream would: white space, a sign, digits with an optional
// point and exponent.
std::optional<double> LeadingFiniteDouble(const std::wstring& text) {
    std::size_t start = 0;
    while (start < text.size() && IsSpace(text[start])) ++start;
    std::string ascii;
    for (std::size_t i = start; i < text.size() && text[i] < 0x80; ++i) ascii += static_cast<char>(text[i]);
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // from_chars would also take "inf" and "nan"; a settings value never
    // means those.
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.')) return std::nullopt;
    double value = 0;
    auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

double TextToDouble(const std::wstring& text) { return LeadingFiniteDouble(text).value_or(0.0); }

std::wstring NarrowToWide(const std::string& text) {
    std::size_t length = std::mbstowcs(nullptr, text.c_str(), 0);
    if (length == static_cast<std::size_t>(-1)) return std::wstring();
    std::wstring wide(length, L'\0');
    std::mbstowcs(wide.data(), text.c_str(), length + 1);
    return wide;
}
