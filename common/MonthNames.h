#pragma once
#include <optional>
#include <string>

// The user's locale in the form the C runtime's setlocale accepts:
// English language name, "_" and English country name, "." and the system's
// ANSI code page, such as "English_United States.1252".
std::wstring GetUserLocaleName();

// Fills the process-wide month tables with the full month names of the
// user's locale (UserDateFormatter; the process's C locale is left alone).
void InitMonthNames();

// Name of month 0 (January) to 11 as filled by InitMonthNames; empty before
// it ran or for an index outside 0 to 11.
std::wstring GetMonthName(int monthIndex);

struct MonthOfName {
    int number;              // 1 to 12
    std::wstring twoDigits;  // "01" to "12"
};
// The month whose localised name is exactly the given text.
std::optional<MonthOfName> FindMonthByName(const std::wstring& name);
