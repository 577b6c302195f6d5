/*
 * Parses version texts of up to four numeric parts and compares them. A text that fails to parse,
 * whether remote or own, never counts as newer.
 */
#include "VersionCompare.h"

namespace {

constexpr size_t kMaxVersionChars = 32;
constexpr unsigned kMaxPart = 65535;

}  // namespace

std::optional<VersionParts> ParseVersion(std::wstring_view text) {
    if (text.empty() || text.size() > kMaxVersionChars) return std::nullopt;
    VersionParts parts{};
    size_t index = 0;
    bool digitSeen = false;
    for (wchar_t c : text) {
        if (c == L'.') {
            // An empty part ("2..1", ".1", "1.") is no number.
            if (!digitSeen || ++index == parts.size()) return std::nullopt;
            digitSeen = false;
            continue;
        }
        if (c < L'0' || c > L'9') return std::nullopt;
        // Checked after every digit, so a part never grows past 655359 before it is rejected:
        // "65536" fails at its last digit.
        parts[index] = parts[index] * 10 + static_cast<unsigned>(c - L'0');
        if (parts[index] > kMaxPart) return std::nullopt;
        digitSeen = true;
    }
    // Catches a trailing dot, as in "3.".
    if (!digitSeen) return std::nullopt;
    return parts;
}

bool IsNewerVersion(std::wstring_view remote, std::wstring_view own) {
    const auto theirs = ParseVersion(remote);
    const auto ours = ParseVersion(own);
    // Missing parts were filled with 0, so "2.2" compares as 2.2.0.0.
    return theirs && ours && *theirs > *ours;
}
