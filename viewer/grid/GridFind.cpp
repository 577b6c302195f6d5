/*
 * Finds rows whose text contains the search text, either literally or through a wildcard pattern
 * wrapped in stars. Next and previous walk outward from the current row and stop at the list's
 * ends.
 */
#include "GridFind.h"

#include "WildcardMatch.h"

bool RowTextMatches(const std::wstring& rowText, const std::wstring& text, bool useMask) {
    if (useMask) return WildcardMatch(L"*" + text + L"*", rowText);
    return rowText.find(text) != std::wstring::npos;
}

std::size_t FindNextRow(std::size_t rows, std::size_t current, const std::wstring& text, bool useMask,
                        const RowTextAt& textAt) {
    // kNoRow + 1 would wrap to 0, so this check makes "no current row" find nothing instead of
    // searching from the top.
    if (current == kNoRow) return kNoRow;
    for (std::size_t i = current + 1; i < rows; ++i)
        if (RowTextMatches(textAt(i), text, useMask)) return i;
    return kNoRow;
}

std::size_t FindPreviousRow(std::size_t rows, std::size_t current, const std::wstring& text, bool useMask,
                            const RowTextAt& textAt) {
    // With no current row, the walk starts just past the last row. Clamping to `rows` keeps every
    // textAt call within 0..rows-1.
    std::size_t i = current == kNoRow ? rows : current;
    if (i > rows) i = rows;
    while (i > 0) {
        --i;
        if (RowTextMatches(textAt(i), text, useMask)) return i;
    }
    return kNoRow;
}
