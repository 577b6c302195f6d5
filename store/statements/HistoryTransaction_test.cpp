/*
 * Checks the nesting, locking and rollback rules of the history transaction against an opened
 * history, reading bookmarks back through the fixture's own connection to tell committed rows from
 * pending ones. Tests create recorders of queries, lock waits or pauses before the steps they
 * inspect, and each test ends with no transaction open.
 */
#include "HistoryTransaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include "BookmarkStatements.h"
#include "ConversationStatements.h"
#include "EngineTestSupport.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::OpenedHistory;

class HistoryTransactionTest : public testing::Test {
protected:
    // What another process sees.
    std::wstring Bookmark(int messageId) const {
        return m_history.Value(L"select body from Bookmarks where message_id = " + std::to_wstring(messageId));
    }
    OpenedHistory m_history;
};

// Whatever levels a store function opens nest under the caller's, so the caller's pending bookmark
// stays unseen until the caller commits.
TEST_F(HistoryTransactionTest, StoreFunctionsInsideACallersTransactionDoNotCommitIt) {
    const std::pair<const char*, std::function<void()>> callers[] = {
        {"SelectLastMessageTimes", [] { IdPairList out; SelectLastMessageTimes({L"bob"}, out); }},
        {"SelectConversationIdsByNames", [] { IdList out; SelectConversationIdsByNames({L"bob"}, out); }},
        {"SkypeInfo::SaveAllowHistory", [] { SkypeInfo(nullptr).SaveAllowHistory({{L"carol", true}}, true); }},
    };
    // A fresh message id per round keeps a bookmark committed in an earlier round from passing the
    // check.
    int messageId = 2001;
    for (const auto& [name, call] : callers) {
        SCOPED_TRACE(name);
        enginetest::RecordedQueries queries;
        BeginTransaction();
        InsertBookmark(messageId, L"pending");
        call();
        EXPECT_EQ(TransactionDepth(), 1);
        EXPECT_EQ(Bookmark(messageId), L"") << "committed early";
        EXPECT_EQ(CommitTransaction(), 0);
        EXPECT_EQ(Bookmark(messageId), L"pending");
        // One begin and one commit in all means the call added none of its own.
        EXPECT_EQ(queries.StartingWith(L"begin;").size(), 1u);
        EXPECT_EQ(queries.StartingWith(L"commit;").size(), 1u);
        ++messageId;
    }
    EXPECT_EQ(m_history.Value(L"select is_allowed from UsersAllowHistory where name = 'carol'"), L"1");
}

TEST_F(HistoryTransactionTest, OnlyTheOutermostLevelBeginsAndCommits) {
    enginetest::RecordedQueries queries;
    {
        HistoryTransaction outer;
        {
            HistoryTransaction inner;
            EXPECT_EQ(TransactionDepth(), 2);
            InsertBookmark(2001, L"nested");
            // At depth 2 the commit only drops a level and returns 0; nothing is committed yet.
            EXPECT_EQ(inner.Commit(), 0);
        }
        EXPECT_EQ(TransactionDepth(), 1);
        EXPECT_EQ(Bookmark(2001), L"");
    }  // committed by the destructor
    EXPECT_EQ(TransactionDepth(), 0);
    EXPECT_EQ(Bookmark(2001), L"nested");
    EXPECT_EQ(queries.Queries(), (std::vector<std::wstring>{
                                     L"begin;", L" insert into Bookmarks (message_id, body) values(2001, 'nested');",
                                     L"commit;"}));
}

TEST_F(HistoryTransactionTest, AnotherThreadWaitsUntilTheTransactionEnds) {
    BeginTransaction();
    InsertBookmark(2001, L"mine");
    // BeginTransaction left DbCriticalSection held by this thread, so the other thread's insert
    // must wait for it.
    enginetest::RecordedLockWaits waits;
    std::atomic<bool> done{false};
    std::thread other([&] {
        InsertBookmark(2002, L"theirs");
        done = true;
    });
    // The other statement waits for the connection instead of running.
    const bool waited = waits.WaitFor(1);
    EXPECT_TRUE(waited) << "another thread's statement did not wait for this transaction";
    // A false done after the recorded wait means the insert is blocked, not merely slow to start.
    EXPECT_FALSE(done.load()) << "another thread's statement ran inside this transaction";
    // Committing releases the lock; the other insert then runs on its own and is committed, as the
    // join and the reads show.
    EXPECT_EQ(CommitTransaction(), 0);
    other.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(Bookmark(2001), L"mine");
    EXPECT_EQ(Bookmark(2002), L"theirs");
}

TEST_F(HistoryTransactionTest, CommitWithoutBeginRunsNothing) {
    enginetest::RecordedQueries queries;
    // At depth 0 EndLevel returns SQLITE_MISUSE before any query and without unlocking, since this
    // thread never locked.
    EXPECT_EQ(CommitTransaction(), SQLITE_MISUSE);
    EXPECT_TRUE(queries.Queries().empty());
    // The lock is still free for this and other threads.
    std::thread other([] { EXPECT_EQ(InsertBookmark(2003, L"free"), 0); });
    other.join();
}

TEST_F(HistoryTransactionTest, AFailedCommitRollsBackAndLeavesNoTransactionOpen) {
    // A reader in another connection keeps the file from being written.
    sqlite3* reader = nullptr;
    // The reader's open read transaction keeps this connection's commit from writing the file.
    ASSERT_EQ(sqlite3_open16(m_history.Path().c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "begin; select count(*) from Bookmarks;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        enginetest::RecordedPauses pauses;
        BeginTransaction();
        InsertBookmark(2001, L"lost");
        // EndLevel runs rollback after the busy commit, so the bookmark is lost and the depth
        // returns to 0.
        EXPECT_EQ(CommitTransaction(), SQLITE_BUSY);
    }
    sqlite3_exec(reader, "rollback;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    EXPECT_EQ(TransactionDepth(), 0);
    EXPECT_EQ(Bookmark(2001), L"");
    EXPECT_EQ(InsertBookmark(2002, L"after"), 0);
    EXPECT_EQ(Bookmark(2002), L"after") << "a statement after the failure is committed at once";
}

// An exception that leaves the scope takes the scope's work with it; a
// caller that catches it inside its own transaction cannot commit the half.
TEST_F(HistoryTransactionTest, UnwindingFromAnExceptionRollsBack) {
    enginetest::RecordedQueries queries;
    // The destructor sees one more uncaught exception than at construction and rolls back; at
    // depth 0 the rollback runs.
    EXPECT_THROW(
        {
            HistoryTransaction transaction;
            InsertBookmark(2001, L"half");
            throw std::runtime_error("failed half way");
        },
        std::runtime_error);
    EXPECT_EQ(TransactionDepth(), 0);
    EXPECT_EQ(Bookmark(2001), L"");
    EXPECT_EQ(queries.StartingWith(L"rollback;").size(), 1u);
    EXPECT_TRUE(queries.StartingWith(L"commit;").empty());

    {
        // Inner's destructor runs during unwinding and dooms the whole transaction while outer is
        // still open.
        HistoryTransaction outer;
        InsertBookmark(2002, L"outer");
        try {
            HistoryTransaction inner;
            InsertBookmark(2003, L"inner");
            throw std::runtime_error("inner failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(TransactionDepth(), 1);
        // Ending the last level with keepWork on a doomed transaction runs rollback and returns
        // SQLITE_ABORT; outer's destructor then does nothing.
        EXPECT_EQ(outer.Commit(), SQLITE_ABORT);
    }
    EXPECT_EQ(TransactionDepth(), 0);
    EXPECT_EQ(Bookmark(2002), L"");
    EXPECT_EQ(Bookmark(2003), L"");
    EXPECT_EQ(InsertBookmark(2004, L"after"), 0);
    EXPECT_EQ(Bookmark(2004), L"after");
}

// A scope that ends normally while another exception is already in flight
// (a destructor's own transaction) still commits.
TEST_F(HistoryTransactionTest, AScopeBegunDuringUnwindingCommits) {
    struct WritesOnDestruction {
        ~WritesOnDestruction() {
            // The constructor records 1 exception in flight; at its end the count is still 1, not
            // greater, so it commits.
            HistoryTransaction transaction;
            InsertBookmark(2005, L"cleanup");
        }
    };
    try {
        WritesOnDestruction writer;
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TransactionDepth(), 0);
    EXPECT_EQ(Bookmark(2005), L"cleanup");
}

}  // namespace
