/*
 * Checks that NewGuidString gives the braced upper-case registry form and that two calls in a row
 * differ.
 */
#include "GuidText.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(NewGuidString, RegistryFormAndNewEachTime) {
    std::wstring first = NewGuidString();
    std::wstring second = NewGuidString();
    // Lower-case hex digits would fail this pattern.
    std::wregex registryForm(LR"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    EXPECT_TRUE(std::regex_match(first, registryForm)) << testing::PrintToString(first);
    EXPECT_TRUE(std::regex_match(second, registryForm)) << testing::PrintToString(second);
    EXPECT_NE(first, second);
}

}  // namespace
