#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the server writes values into SQL text (UTF-8). A text value reaches
// SQL only through QuoteSqlText; numbers are written by SqlNumber, which
// never depends on the locale in force.

// The text as an SQL string literal: in single quotes, each single quote
// inside it doubled.
std::string QuoteSqlText(std::string_view text);

// The number in decimal digits.
std::string SqlNumber(std::int64_t value);

// The leading decimal integer of a text as SQLite hands it over (an
// optional sign, then digits; blanks before it are skipped); 0 when there is
// none. Values beyond 64 bits stop at the nearest limit.
std::int64_t LeadingInteger(std::string_view text);
