#pragma once
#include <string>
#include <string_view>

// Text matched literally by SQL LIKE: the wildcards % and _ and the escape
// character itself are preceded by kLikeEscape, which the LIKE clause must
// name ("like ... escape '\'").
inline constexpr char kLikeEscape = '\\';

template <class Char>
std::basic_string<Char> EscapeLikeText(std::basic_string_view<Char> text) {
    const Char escape = static_cast<Char>(kLikeEscape);
    std::basic_string<Char> escaped;
    escaped.reserve(text.size());
    for (Char c : text) {
        if (c == static_cast<Char>('%') || c == static_cast<Char>('_') || c == escape) escaped += escape;
        escaped += c;
    }
    return escaped;
}
