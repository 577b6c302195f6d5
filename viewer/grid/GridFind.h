#pragma once
#include <cstddef>
#include <functional>
#include <string>

// Search in the grid's rows. With "Use mask" the text is a wildcard pattern
// found anywhere in a row ("*" any run, "?" one character); without it "*"
// and "?" are ordinary characters of a case-sensitive substring. The search
// never wraps around the list.
bool RowTextMatches(const std::wstring& rowText, const std::wstring& text, bool useMask);

inline constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
// The text of row i of the shown list.
using RowTextAt = std::function<const std::wstring&(std::size_t index)>;

// The first matching row after `current`; none without a current row.
std::size_t FindNextRow(std::size_t rows, std::size_t current, const std::wstring& text, bool useMask,
                        const RowTextAt& textAt);
// The nearest matching row before `current`, or from the last row without a
// current row (kNoRow).
std::size_t FindPreviousRow(std::size_t rows, std::size_t current, const std::wstring& text, bool useMask,
                            const RowTextAt& textAt);
