/*
 * Table-driven checks of WildcardMatch, covering its unanchored leading literal, the
 * first-occurrence rule, empty inputs, case and non-ASCII text, plus a long pattern that must be
 * handled in one loop.
 */
#include "WildcardMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const wchar_t* pattern;
    const wchar_t* text;
    bool expected;
};

TEST(WildcardMatch, Cases) {
    // For "a*b" over "abXb" the b is taken at offset 1, leaving "Xb" against an empty pattern, so
    // the match fails; "aXb" leaves nothing and matches.
    const Case cases[] = {
        // Literal prefixes are found anywhere, then the rest follows.
        {L"ab*", L"xxabyy", true},
        {L"ab*", L"ab", true},
        {L"a?c", L"abc", true},
        {L"a?c", L"abcd", false},
        // Only the first occurrence of a piece is tried.
        {L"a*b", L"abXb", false},
        {L"a*b", L"aXb", true},
        {L"*", L"", true},
        {L"*", L"anything", true},
        {L"", L"", true},
        {L"", L"a", false},
        {L"?", L"", false},
        {L"?", L"x", true},
        {L"??", L"x", false},
        {L"*x*", L"axb", true},
        {L"*x*", L"ab", false},
        {L"*x", L"ax", true},
        {L"*x", L"axb", false},
        {L"**", L"abc", true},
        {L"*?", L"", false},
        {L"*?", L"a", true},
        {L"abc", L"abc", true},
        {L"abc", L"xabc", false},
        {L"b*", L"ab", true},
        // Case matters.
        {L"AB*", L"ab", false},
        {L"*hello*", L"Say hello to Bob", true},
        {L"*\u0416?*", L"x\u0416yz", true},
    };
    // Pattern and text are printed with each failure so the failing row can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.expected)
            << "pattern \"" << testing::PrintToString(std::wstring(c.pattern)) << "\" text \""
            << testing::PrintToString(std::wstring(c.text)) << "\"";
}

TEST(WildcardMatch, LongPatternDoesNotExhaustTheStack) {
    std::wstring pattern;
    std::wstring text;
    // Each "?*" pair needs one character: 200000 pairs match 200000 letters, and with one letter
    // fewer the last "?" meets empty text and the match fails.
    for (int i = 0; i < 200000; ++i) {
        pattern += L"?*";
        text += L"a";
    }
    EXPECT_TRUE(WildcardMatch(pattern, text));
    text.pop_back();
    EXPECT_FALSE(WildcardMatch(pattern, text));
}

}  // namespace
