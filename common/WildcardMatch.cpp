/*
 * Matches a wildcard pattern by consuming it from the front in a loop. A star skips ahead to the
 * first occurrence of the literal run after it, a question mark takes one character, and a leading
 * literal run is also taken at its first occurrence. Once the pattern is used up the text must be
 * too, unless it ended in a lone star.
 */
#include "WildcardMatch.h"

#include <algorithm>

namespace {
constexpr auto npos = std::wstring_view::npos;
}

// Written as a loop rather than recursion: every step consumes pattern, and
// a long pattern typed into a search box must not exhaust the stack.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view text) {
    for (;;) {
        if (!pattern.empty() && pattern.front() == L'*') {
            if (pattern.size() == 1) return true;
            // The segment runs up to the next wildcard of either kind: for "*ab?c" it is "ab"; for
            // "**" it is empty and found at offset 0, so the second star is handled next round.
            std::size_t next = std::min(pattern.find(L'*', 1), pattern.find(L'?', 1));
            if (next == npos) next = pattern.size();
            std::wstring_view segment = pattern.substr(1, next - 1);
            std::size_t at = text.find(segment);
            if (at == npos) return false;
            pattern.remove_prefix(next);
            text.remove_prefix(at + segment.size());
            continue;
        }
        // Leading stars were handled above, so from here empty text matches only an empty pattern;
        // a "?" facing empty text fails.
        if (text.empty()) return pattern.empty();
        if (pattern.empty()) return false;
        if (pattern.front() == L'?') {
            pattern.remove_prefix(1);
            text.remove_prefix(1);
            continue;
        }
        std::size_t wildcard = pattern.find_first_of(L"*?");
        // With no wildcard left, the rest of the text must equal the pattern exactly: "abc"
        // against "xabc" fails here.
        if (wildcard == npos) return text == pattern;
        std::wstring_view prefix = pattern.substr(0, wildcard);
        std::size_t at = text.find(prefix);
        if (at == npos) return false;
        pattern.remove_prefix(wildcard);
        text.remove_prefix(at + prefix.size());
    }
}
