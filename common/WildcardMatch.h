#pragma once
#include <string_view>

// Case-sensitive match over UTF-16 code units: "*" stands for any run of
// characters, "?" for exactly one. Each literal piece is taken at its first
// occurrence only, and a pattern that does not start with "*" is not anchored
// at the start of the text: "ab*" matches "xxabyy", "a*b" does not match
// "abXb".
bool WildcardMatch(std::wstring_view pattern, std::wstring_view text);
