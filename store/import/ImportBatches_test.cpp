/*
 * Checks ImportBatchSize at each band edge of chatCount / 10: 19 chats (tenth 1) give 10, 20 chats
 * (tenth 2) give 5.
 */
#include "ImportBatches.h"

#include <gtest/gtest.h>

namespace {

TEST(ImportBatchSizeTest, FollowsTheTenthOfTheChatCount) {
    const struct {
        long chats;
        int size;
    } cases[] = {
        {0, 10}, {15, 10}, {19, 10}, {20, 5}, {25, 5}, {109, 5}, {110, 10}, {1009, 10}, {1010, 100}, {1000000, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(ImportBatchSize(c.chats), c.size) << c.chats << " chats";
}

}  // namespace
