/*
 * Inserts a bookmark twice, deletes another twice and lists the rest, against an opened history
 * that already holds the bookmark of message 1005.
 */
#include "BookmarkStatements.h"

#include <gtest/gtest.h>

#include "StoreTestSupport.h"

namespace {

TEST(BookmarkStatements, InsertTwiceDeleteAndList) {
    statementstest::OpenedHistory history;
    EXPECT_EQ(InsertBookmark(2002, L"it's mine"), 0);
    EXPECT_EQ(InsertBookmark(2002, L"again"), 19) << "a message is bookmarked once";
    EXPECT_EQ(history.Value(L"select count(*) from Bookmarks where message_id = 2002"), L"1");

    // The stale entry shows that SelectBookmarks clears `out` before filling it.
    BookmarkList bookmarks{{L"stale", 1}};
    SelectBookmarks(bookmarks);
    EXPECT_EQ(bookmarks, (BookmarkList{{L"first bookmark", 1005}, {L"it's mine", 2002}}));

    EXPECT_EQ(DeleteBookmark(1005), 0);
    EXPECT_EQ(DeleteBookmark(1005), 0) << "nothing left to delete is no failure";
    SelectBookmarks(bookmarks);
    EXPECT_EQ(bookmarks, (BookmarkList{{L"it's mine", 2002}}));
}

}  // namespace
