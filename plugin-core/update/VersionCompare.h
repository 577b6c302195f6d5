#pragma once
#include <array>
#include <optional>
#include <string_view>

// A version text is one to four dot-separated decimal numbers, each 0 to
// 65535 (the range of a version resource's parts), at most 32 characters and
// nothing but digits and dots. Missing parts count as 0, so "2.2" is
// 2.2.0.0.
using VersionParts = std::array<unsigned, 4>;

// The parts, or nothing when the text is not a version text.
std::optional<VersionParts> ParseVersion(std::wstring_view text);

// Whether `remote` is a version text that is greater than `own`, part by
// part from the left. Anything that is not a version text is never newer.
bool IsNewerVersion(std::wstring_view remote, std::wstring_view own);
