/*
 * Checks the users queries against the populated history: the two list queries filter and order
 * the rows as expected, and the name lookups behave correctly for present, unauthorised, absent
 * and empty names.
 */
#include "UserStatements.h"

#include <gtest/gtest.h>

#include "StoreTestSupport.h"

namespace {

class UserStatementsTest : public testing::Test {
protected:
    statementstest::OpenedHistory m_history;
};

TEST_F(UserStatementsTest, ListsOnlyAuthorisedUsersWithAName) {
    // mallory (NULL), trent (0) and the nameless user are left out; carol has
    // no display name.
    NameRecordList names{{L"stale", L"", 0, 0}};
    SelectUserNames(names);
    EXPECT_EQ(names, (NameRecordList{{L"alice", L"Alice", 0, 0},
                                     {L"bob", L"Bob O'Brien", 0, 0},
                                     {L"me", L"Me Myself", 0, 0},
                                     {L"carol", L"carol", 0, 0}}));
    NameRecordList users{{L"stale", L"", 0, 0}};
    SelectUsers(users);
    // Ordered by name, descending.
    EXPECT_EQ(users, (NameRecordList{{L"me", L"Me Myself", 1, 0},
                                     {L"carol", L"carol", 4, 0},
                                     {L"bob", L"Bob O'Brien", 3, 0},
                                     {L"alice", L"Alice", 2, 0}}));
}

TEST_F(UserStatementsTest, LookupsByName) {
    struct Case {
        std::wstring name;
        // A sentinel that shows whether the lookup wrote anything.
        std::wstring idText;  // "unchanged" when there is no such authorised user
        std::wstring displayName;
    };
    const Case cases[] = {
        {L"bob", L"3", L"Bob O'Brien"},
        {L"carol", L"4", L""},
        {L"mallory", L"unchanged", L""},
        {L"trent", L"unchanged", L""},
        {L"o'neil", L"unchanged", L""},
        {L"", L"7", L"Nameless"},  // lookups by name do not skip the nameless user
    };
    for (const Case& c : cases) {
        // Reset for each case, so a leftover value cannot satisfy the "unchanged" expectation.
        std::wstring idText = L"unchanged";
        SelectUserIdTextByName(c.name, idText);
        EXPECT_EQ(idText, c.idText) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(SelectUserDisplayName(c.name), c.displayName) << std::string(c.name.begin(), c.name.end());
    }
}

}  // namespace
