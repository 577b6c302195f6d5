#pragma once
#include <sstream>
#include <string>
#include <vector>

// How values are written into SQL text. Numbers never depend on the locale
// in force; text values go through QuoteSqlText and nothing else.

// A wide string stream in the classic "C" locale.
std::wostringstream MakeCLocaleStream();

// The value formatted with "%d".
std::wstring FormatDecimal(int value);

// The membership condition written after a column name: "" for no ids,
// "=5" for one, " in(5,6)" for several.
std::wstring MakeIdCondition(const std::vector<int>& ids);

// The text as an SQL string literal: in single quotes, each single quote
// inside it doubled. The only way a text value may reach SQL text.
std::wstring QuoteSqlText(const std::wstring& value);
