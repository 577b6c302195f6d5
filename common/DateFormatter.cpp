/*
 * Formats broken-down local times through a locale object of its own with _wcsftime_l, never
 * setting the process-wide locale. The constructor narrows the name to ASCII, tries it and falls
 * back to "C"; the Unix-time methods convert through ToLocalTime first and give empty text when
 * that fails.
 */
#include "DateFormatter.h"

#include <cwchar>

#include "MonthNames.h"

namespace {

// Locale names are English words, digits and punctuation.
std::string AsciiName(const std::wstring& name) {
    std::string narrow;
    narrow.reserve(name.size());
    for (wchar_t c : name) {
        // A NUL or any non-ASCII character gives an empty name, which the constructor treats as
        // unknown, so L"Germän" falls back to "C".
        if (c == 0 || c > 0x7F) return std::string();
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

}  // namespace

bool ToLocalTime(std::int64_t unixTime, std::tm& local) {
    __time64_t time = unixTime;
    local = std::tm{};
    return _localtime64_s(&local, &time) == 0;
}

DateFormatter::DateFormatter(const std::wstring& localeName) {
    std::string narrow = AsciiName(localeName);
    if (!narrow.empty()) locale_ = _create_locale(LC_ALL, narrow.c_str());
    // named_ is taken before the fallback, so the "C" locale never counts as the named one.
    named_ = locale_ != nullptr;
    if (!locale_) locale_ = _create_locale(LC_ALL, "C");
}

DateFormatter::~DateFormatter() {
    if (locale_) _free_locale(locale_);
}

std::wstring DateFormatter::Format(const std::tm& local, const wchar_t* format) const {
    wchar_t text[1024];
    // wcsftime returns 0 when the text does not fit, so the result is empty rather than a partial
    // text.
    std::size_t length = locale_ ? _wcsftime_l(text, sizeof text / sizeof text[0], format, &local, locale_)
                                 : std::wcsftime(text, sizeof text / sizeof text[0], format, &local);
    return std::wstring(text, length);
}

std::wstring DateFormatter::FormatLocal(std::int64_t unixTime, const wchar_t* format) const {
    std::tm local{};
    if (!ToLocalTime(unixTime, local)) return std::wstring();
    return Format(local, format);
}

std::wstring DateFormatter::DateAndTime(std::int64_t unixTime) const {
    std::tm local{};
    if (!ToLocalTime(unixTime, local)) return std::wstring();
    return Format(local, L"%x") + L" " + Format(local, L"%X");
}

std::wstring DateFormatter::LongDate(std::int64_t unixTime) const { return FormatLocal(unixTime, L"%d %B %Y"); }

const DateFormatter& UserDateFormatter() {
    static const DateFormatter formatter(GetUserLocaleName());
    return formatter;
}
