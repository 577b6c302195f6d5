/*
 * Table-driven tests of the row search. RowTextMatches is checked against literal and masked text,
 * and FindNextRow and FindPreviousRow run over a fixed five-row list. They confirm that neither
 * search wraps and that only Previous has a starting point without a current row.
 */
#include "GridFind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GridFindTest : public testing::Test {
protected:
    std::vector<std::wstring> m_rows{L"hello world", L"price 5*3?", L"Hello again", L"a*b", L"nothing"};
    // Rows are read through at(), so a search that asked for an index outside the list would throw
    // and fail the test.
    RowTextAt m_textAt = [this](std::size_t i) -> const std::wstring& { return m_rows.at(i); };
};

TEST(RowTextMatches, MaskAndLiteralText) {
    struct Case {
        const wchar_t* row;
        const wchar_t* text;
        bool mask;
        bool expected;
    };
    // In literal mode "*" and "?" must occur in the row itself, so "h*d" fails on "hello world"
    // but matches it with the mask. An empty text is found in any row.
    const Case cases[] = {
        {L"hello world", L"lo w", false, true},
        {L"hello world", L"Hello", false, false},  // case-sensitive
        {L"hello world", L"h*d", false, false},    // literal "*"
        {L"hello world", L"h*d", true, true},
        {L"hello world", L"w?rld", true, true},
        {L"hello world", L"w?rld", false, false},
        {L"price 5*3?", L"5*3?", false, true},
        {L"price 5*3?", L"5*4", true, false},
        {L"abc", L"", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowTextMatches(c.row, c.text, c.mask), c.expected)
            << testing::PrintToString(std::wstring(c.text)) << (c.mask ? " with mask" : " literal");
}

TEST_F(GridFindTest, NextAndPreviousNeverWrap) {
    struct Case {
        const char* name;
        bool next;
        int current;  // -1: none
        const wchar_t* text;
        bool mask;
        int found;  // -1: none
    };
    // Row 4 contains "nothing", yet Next without a current row finds none while Previous without
    // one finds it. The two searches treat a missing current row differently. "again" occurs only
    // in row 2, so Previous from row 2 finds nothing.
    const Case cases[] = {
        {"next", true, 0, L"ello", false, 2},
        {"next is case-sensitive", true, 0, L"hello", false, -1},
        {"next with mask", true, 0, L"?ello", true, 2},
        {"next literal star", true, 0, L"a*b", false, 3},
        {"next on the last row", true, 4, L"hello", false, -1},
        {"next without a current row", true, -1, L"nothing", false, -1},
        {"previous", false, 3, L"hello", false, 0},
        {"previous skips the current row", false, 2, L"again", false, -1},
        {"previous without a current row starts at the end", false, -1, L"nothing", false, 4},
        {"previous on the first row", false, 0, L"o", false, -1},
    };
    for (const Case& c : cases) {
        // The table's -1 becomes kNoRow going in, and kNoRow becomes -1 coming out, so results
        // compare as plain ints.
        const std::size_t current = c.current < 0 ? kNoRow : static_cast<std::size_t>(c.current);
        const std::size_t found = c.next ? FindNextRow(m_rows.size(), current, c.text, c.mask, m_textAt)
                                         : FindPreviousRow(m_rows.size(), current, c.text, c.mask, m_textAt);
        EXPECT_EQ(found == kNoRow ? -1 : static_cast<int>(found), c.found) << c.name;
    }
}

}  // namespace
