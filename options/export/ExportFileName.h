#pragma once
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

enum class ExportPeriodKind;

// The default file name of a period export: for exactly one conversation
// its display name (made safe) and " - "; then the year unless tm_year is 0;
// for a month or a day "-" and the English month name; for a day "-" and
// the day of the month. For example "Alice - 2017-July-5" or
// "2017-January". At most 258 characters.
std::wstring MakeExportFileName(const std::tm& start, const std::vector<int>& conversationIds,
                                ExportPeriodKind kind);

// Text usable as part of a file name: \ / : * ? " < > | and control
// characters become "_", trailing dots and blanks go, and a reserved device
// name (CON, NUL, COM1, ...) gets a "_" in front.
std::wstring MakeSafeFileName(std::wstring_view name);
