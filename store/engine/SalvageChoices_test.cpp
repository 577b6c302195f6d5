// The user's choices (permissions, bookmarks' texts) where two kept files
// are taken over into one fresh history: the newer history's values win for
// the same key, whichever take-over runs first, and a value the user set in
// the fresh history wins over both.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "HistorySalvage.h"
#include "PendingSalvage.h"
#include "TempDir.h"

namespace {

using testsupport::HistoryRows;

std::wstring Choices(const wchar_t* allowed, const wchar_t* bookmarks) {
    return std::wstring(L"insert into UsersAllowHistory (name, is_allowed) values ") + allowed +
           L"; insert into Bookmarks (message_id, body) values " + bookmarks + L";";
}

class SalvageChoices : public testing::TestWithParam<bool> {
protected:
    // A folder of its own per case.
    void MakeWorld() {
        ++m_case;
        ASSERT_TRUE(CreateDirectoryW(Folder().c_str(), nullptr));
        // The first history: bob and dave excluded, carol and erin allowed,
        // three bookmarks.
        testsupport::CreateHistoryDb(Kept(1), 18);
        testsupport::ExecuteHistorySql(
            Kept(1), Choices(L"('bob', 0), ('carol', 1), ('dave', 0), ('erin', 1)",
                             L"(21, 'first text'), (22, 'only in the first'), (23, 'first of 23')"));
        // The second, newer one: bob allowed again, carol and erin excluded,
        // bookmarks 21 and 23 renamed; dave and 22 only in the first.
        testsupport::CreateHistoryDb(Kept(2), 18);
        testsupport::ExecuteHistorySql(Kept(2), Choices(L"('bob', 1), ('carol', 0), ('erin', 0)",
                                                        L"(21, 'renamed in the second'), (23, 'second of 23')"));
        // The fresh history notes both, oldest first, as a second damage
        // leaves them; the user has allowed carol there already.
        testsupport::CreateHistoryDb(Fresh(), 18);
        testsupport::ExecuteHistorySql(
            Fresh(), PendingSalvageNotes(Kept(1)) + PendingSalvageNotes(Kept(2)) +
                         L"insert into UsersAllowHistory (name, is_allowed) values ('carol', 1);");
    }

    SalvageOutcome Salvage(int number) {
        const enginetest::SalvageLibrary library(GetParam());
        return SalvageDamagedHistory(library.Functions(), Kept(number), Fresh(),
                                     {PendingSalvageRemoval(Kept(number)), SalvageGuardsRelease(Kept(number)), {}});
    }

    HistoryRows Rows(const wchar_t* sql) const { return testsupport::QueryHistoryDb(Fresh(), sql); }
    std::wstring Folder() const { return m_folder.Path() + L"\\" + std::to_wstring(m_case); }
    std::wstring Kept(int number) const { return Folder() + L"\\tovralin.damaged-" + std::to_wstring(number) + L".db"; }
    std::wstring Fresh() const { return Folder() + L"\\tovralin.db"; }

    testsupport::TempDir m_folder;
    int m_case = 0;
};

TEST_P(SalvageChoices, TheNewerKeptFilesValuesWinWhicheverIsTakenOverFirst) {
    const struct {
        const char* name;
        std::vector<int> order;
        // The user's change in the fresh history after the first take-over.
        const wchar_t* between;
        HistoryRows allowed;
        HistoryRows bookmarks;
    } cases[] = {
        {"older first", {1, 2}, nullptr,
         {{L"bob", L"1"}, {L"carol", L"1"}, {L"dave", L"0"}, {L"erin", L"0"}},
         {{L"21", L"renamed in the second"}, {L"22", L"only in the first"}, {L"23", L"second of 23"}}},
        {"newer first", {2, 1}, nullptr,
         {{L"bob", L"1"}, {L"carol", L"1"}, {L"dave", L"0"}, {L"erin", L"0"}},
         {{L"21", L"renamed in the second"}, {L"22", L"only in the first"}, {L"23", L"second of 23"}}},
        // What the user changes after a take-over stays: dave allowed,
        // bookmark 22 renamed, 23 deleted (not brought back by the newer).
        {"older first, the user's changes between",
         {1, 2},
         L"update UsersAllowHistory set is_allowed = 1 where name = 'dave'; "
         L"update Bookmarks set body = 'the user''s' where message_id = 22; "
         L"delete from Bookmarks where message_id = 23;",
         {{L"bob", L"1"}, {L"carol", L"1"}, {L"dave", L"1"}, {L"erin", L"0"}},
         {{L"21", L"renamed in the second"}, {L"22", L"the user's"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWorld();
        if (HasFatalFailure()) return;
        for (size_t i = 0; i < c.order.size(); ++i) {
            ASSERT_TRUE(Salvage(c.order[i]).ran);
            if (i == 0 && c.between) testsupport::ExecuteHistorySql(Fresh(), c.between);
        }
        EXPECT_EQ(Rows(L"select name, is_allowed from UsersAllowHistory order by name"), c.allowed);
        EXPECT_EQ(Rows(L"select message_id, body from Bookmarks order by message_id"), c.bookmarks);
        // Taken over again (a note that could not be dropped), nothing moves.
        ASSERT_TRUE(Salvage(c.order[0]).ran);
        EXPECT_EQ(Rows(L"select name, is_allowed from UsersAllowHistory order by name"), c.allowed)
            << "a take-over run again undid a later value";
        EXPECT_EQ(Rows(L"select message_id, body from Bookmarks order by message_id"), c.bookmarks);
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, SalvageChoices, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return enginetest::SalvageWayName(info.param);
});

}  // namespace
