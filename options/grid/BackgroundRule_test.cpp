/*
 * Compares the rule's result as a set, so order and duplicates do not matter, and checks
 * separately that the chosen style comes first.
 */
#include "BackgroundRule.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::set<int> Coloured(int position) {
    const std::vector<int> styles = StylesSharingBackground(position);
    return {styles.begin(), styles.end()};
}

TEST(BackgroundRule, AMessageBackgroundColoursItsSideOnly) {
    EXPECT_EQ(Coloured(4), (std::set<int>{0, 2, 4, 6}));
    EXPECT_EQ(Coloured(5), (std::set<int>{1, 3, 5}));
    EXPECT_EQ(StylesSharingBackground(5).front(), 5);
    EXPECT_TRUE(StylesSharingBackground(-1).empty());
}

}  // namespace
