#pragma once
#include <cstdint>
#include <ctime>
#include <locale.h>
#include <string>

// Formats dates and times under one C run-time locale object of its own.
// Formatting never touches the process-wide C locale, so text made on one
// thread cannot change the dates, numbers or SQL another thread is writing.
// (Wine's C runtime ignores per-thread locales: _configthreadlocale fails
// there and setlocale still reaches every thread, so the locale is explicit.)
// The locale object is read-only once made: one formatter may be used from
// several threads at once.
class DateFormatter {
public:
    // A formatter for the named run-time locale ("German_Germany.1252");
    // an empty or unknown name gives the classic "C" locale.
    explicit DateFormatter(const std::wstring& localeName);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // True when the named locale was found, false when "C" stands in for it.
    bool HasNamedLocale() const { return named_; }

    // wcsftime under this formatter's locale; empty when the text does not
    // fit 1024 characters.
    std::wstring Format(const std::tm& local, const wchar_t* format) const;
    // The local time of a Unix time in the given format; empty when the
    // time has no local time.
    std::wstring FormatLocal(std::int64_t unixTime, const wchar_t* format) const;

    // The locale's date and time joined by one blank ("%x %X").
    std::wstring DateAndTime(std::int64_t unixTime) const;
    // Day, full month name and year ("%d %B %Y"), such as "05 July 2017".
    std::wstring LongDate(std::int64_t unixTime) const;

private:
    _locale_t locale_ = nullptr;
    bool named_ = false;
};

// The formatter of the user's locale (GetUserLocaleName), made on first use
// and kept for the life of the process.
const DateFormatter& UserDateFormatter();

// Local time of a Unix time as broken-down time; false when it has none.
bool ToLocalTime(std::int64_t unixTime, std::tm& local);
