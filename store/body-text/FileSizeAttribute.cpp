/*
 * Reads a sender's file size text as a byte count, clamped between 0 and the largest long long,
 * and turns it into the kilobyte figure shown. ReadByteCount skips leading blanks and a sign, then
 * ReadSaturated reads digits in the base that IsHexPrefix picks.
 */
#include "FileSizeAttribute.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr std::uint64_t kLargestCount = std::numeric_limits<long long>::max();

std::optional<unsigned> DigitValue(wchar_t c, unsigned base) {
    unsigned value = 0;
    if (c >= L'0' && c <= L'9') {
        value = static_cast<unsigned>(c - L'0');
    } else if (c >= L'a' && c <= L'f') {
        value = static_cast<unsigned>(c - L'a') + 10;
    } else if (c >= L'A' && c <= L'F') {
        value = static_cast<unsigned>(c - L'A') + 10;
    } else {
        return std::nullopt;
    }
    if (value >= base) {
        return std::nullopt;
    }
    return value;
}

// A bare "0x" or "0xg" is no prefix, so it is read as decimal and gives 0.
bool IsHexPrefix(std::wstring_view text) {
    return text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X') &&
           DigitValue(text[2], 16).has_value();
}

std::uint64_t ReadSaturated(std::wstring_view digits, unsigned base) {
    std::uint64_t value = 0;
    for (const wchar_t c : digits) {
        const auto digit = DigitValue(c, base);
        if (!digit) {
            break;
        }
        // Checked before multiplying: value * base + digit fits exactly when value <= (max -
        // digit) / base, so the count never overflows and stops at the largest value.
        if (value > (kLargestCount - *digit) / base) {
            return kLargestCount;
        }
        value = value * base + *digit;
    }
    return value;
}

long long ReadByteCount(std::wstring_view text) {
    const std::size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring_view::npos) {
        return 0;
    }
    text.remove_prefix(first);
    bool negative = false;
    if (text.front() == L'+' || text.front() == L'-') {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    const std::uint64_t count = IsHexPrefix(text) ? ReadSaturated(text.substr(2), 16)
                                                  : ReadSaturated(text, 10);
    return negative ? 0 : static_cast<long long>(count);
}

}  // namespace

long long FileSizeInKilobytes(std::wstring_view sizeAttribute) {
    // For 2336020 bytes, 2336020 / 1024 is 2281, plus one gives 2282.
    return ReadByteCount(sizeAttribute) / 1024 + 1;
}
