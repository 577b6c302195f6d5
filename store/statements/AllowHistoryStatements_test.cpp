/*
 * Checks both write forms of the allow-history flag and the select of identities whose flag is 0,
 * against an opened history that already holds rows for alice and bob.
 */
#include "AllowHistoryStatements.h"

#include <gtest/gtest.h>

#include "StoreTestSupport.h"

namespace {

TEST(AllowHistoryStatements, InsertAddsOnceUpdateSetsTheFlagAddingARowWhereNoneIs) {
    statementstest::OpenedHistory history;
    SaveUserAllowHistory(L"o'neil", false, true);
    SaveUserAllowHistory(L"o'neil", true, true);   // exists: unchanged
    SaveUserAllowHistory(L"alice", false, false);
    SaveUserAllowHistory(L"nobody", false, false);  // no row: the choice adds one
    // typeof shows the flag stored as an integer, even where the update wrote it as a quoted
    // value.
    EXPECT_EQ(history.Rows(L"select name, is_allowed, typeof(is_allowed) from UsersAllowHistory order by name"),
              (testsupport::HistoryRows{{L"alice", L"0", L"integer"},
                                        {L"bob", L"0", L"integer"},
                                        {L"nobody", L"0", L"integer"},
                                        {L"o'neil", L"0", L"integer"}}));
    // The select appends: kept stays first, then rows in table order, so nobody, the row added
    // last, comes last.
    TextList excluded{L"kept"};
    SelectUsersByAllowHistory(excluded);
    EXPECT_EQ(excluded, (TextList{L"kept", L"alice", L"bob", L"o'neil", L"nobody"}));
}

}  // namespace
