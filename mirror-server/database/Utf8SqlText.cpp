/*
 * Writes values into SQL text and reads integers back. QuoteSqlText and SqlNumber build literals,
 * and LeadingInteger parses blanks, an optional sign and digits, stopping at the first other
 * character and at the 64-bit limits.
 */
#include "Utf8SqlText.h"

#include <limits>

std::string QuoteSqlText(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    for (char c : text) {
        // Doubling each quote keeps it inside the literal, so it's becomes 'it''s'.
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string SqlNumber(std::int64_t value) { return std::to_string(value); }

std::int64_t LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;  // accumulated as a negative number, so the minimum fits
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Stops before value*10-digit would pass the minimum; (min+digit)/10 rounds toward zero,
        // which for a negative sum is the ceiling the bound needs.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) {
            return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        }
        value = value * 10 - digit;
    }
    // Example " -42x": the blank is skipped, value goes -4 then -42, the x stops the loop, and -42
    // is returned as it stands.
    if (negative) return value;
    // A positive text of exactly 9223372036854775808 ends at the minimum, which has no positive
    // counterpart, so it gives the maximum.
    return value == std::numeric_limits<std::int64_t>::min() ? kMax : -value;
}
