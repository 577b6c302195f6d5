/*
 * Builds and serves the month name tables. InitMonthNames formats a time record with %B for each
 * month through the user's DateFormatter. It builds local tables and swaps them in under g_lock,
 * so readers see either the old set or the new one whole. GetMonthName and FindMonthByName read
 * the tables under the same lock. GetUserLocaleName joins English language, country and code page
 * names from Windows locale information.
 */
#include "MonthNames.h"

#include <windows.h>

#include <array>
#include <ctime>
#include <cwchar>
#include <map>
#include <mutex>

#include "DateFormatter.h"
#include "Seams.h"

namespace {

// The viewer thread fills the tables while event threads may read them.
std::mutex g_lock;
std::array<std::wstring, 12> g_names;
std::map<std::wstring, MonthOfName> g_byName;

std::wstring LocaleInfo(LCID locale, LCTYPE type) {
    wchar_t text[1024] = {};
    // The size is in characters; a failed call gives an empty string, and the caller then skips
    // that part.
    if (GetLocaleInfoW(locale, type, text, sizeof text / sizeof text[0]) == 0) return std::wstring();
    return text;
}

}  // namespace

std::wstring GetUserLocaleName() {
    std::wstring name = LocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE);
    std::wstring country = LocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SENGCOUNTRY);
    if (!country.empty()) name += L"_" + country;
    // The code page comes from the system locale, not the user's.
    std::wstring codePage = LocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE);
    if (!codePage.empty()) name += L"." + codePage;
    return name;
}

void InitMonthNames() {
    const DateFormatter& formatter = UserDateFormatter();
    __time64_t now = seams::CurrentUnixTime();
    std::tm record{};
    // Only tm_mon changes below; the other fields keep the current local time.
    _localtime64_s(&record, &now);

    std::array<std::wstring, 12> names;
    std::map<std::wstring, MonthOfName> byName;
    for (int i = 0; i < 12; ++i) {
        record.tm_mon = i;
        wchar_t twoDigits[3] = {};
        // Three characters hold two digits and the terminator: month index 0 gives "01".
        std::swprintf(twoDigits, 3, L"%02d", i + 1);
        names[i] = formatter.Format(record, L"%B");
        // Should two months format to the same text, the later one wins the name.
        byName[names[i]] = MonthOfName{i + 1, twoDigits};
    }
    std::lock_guard<std::mutex> guard(g_lock);
    g_names = std::move(names);
    g_byName = std::move(byName);
}

std::wstring GetMonthName(int monthIndex) {
    // Out-of-range indexes return before taking the lock.
    if (monthIndex < 0 || monthIndex > 11) return std::wstring();
    std::lock_guard<std::mutex> guard(g_lock);
    return g_names[monthIndex];
}

std::optional<MonthOfName> FindMonthByName(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = g_byName.find(name);
    if (found == g_byName.end()) return std::nullopt;
    return found->second;
}
