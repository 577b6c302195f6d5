/*
 * Tests the deletes on the populated fixture: counts left, soft deletes, dropped bookmarks,
 * emptied conversations removed, and period deletes. It then drives RunDeletion into failure: an
 * unwritable file, a trigger refusing a statement partway through, and damaged files. In each
 * failure nothing of the delete may be kept, exactly one account may reach the user, and notices
 * on the test thread must come while the store's lock is free. Snapshot and kUntouched sum up
 * everything a delete can change, in one comparable line.
 */
#include "DeletionStatements.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>

#include "DbCriticalSection.h"
#include "EngineTestSupport.h"
#include "HistoryConnection.h"
#include "HistoryNotices.h"
#include "HistoryTransaction.h"
#include "PopulatedHistory.h"
#include "RecordedPauses.h"
#include "SalvageThread.h"
#include "SeamFakes.h"
#include "StoreTestSupport.h"
#include "UniqueHandle.h"
#include "UnwritableHistory.h"

namespace {

using statementstest::OpenedHistory;

class DeletionTest : public testing::Test {
protected:
    // Callers pass only the table and condition; the "select count(*) from" prefix is added here.
    std::wstring Count(const std::wstring& sql) const { return m_history.Value(L"select count(*) from " + sql); }
    OpenedHistory m_history;
};

TEST_F(DeletionTest, DeletingMessagesCountsWhatIsLeftAndRemovesAnEmptiedConversation) {
    // Conversation 14 shows 5001, 5002 and 5004.
    struct Step {
        int messageId;
        int expectedLeft;
    };
    // Deleting 5001 a second time changes nothing and still answers the visible count, 1. Deleting
    // 5004 brings the count to 0 and takes conversation 14 with it.
    const Step steps[] = {{5001, 2}, {5002, 1}, {5001, 1}, {5004, 0}};
    for (const Step& s : steps) {
        const DeletionCount deleted = DeleteMessage(s.messageId);
        EXPECT_TRUE(deleted.Written()) << s.messageId;
        EXPECT_EQ(deleted.count, s.expectedLeft) << s.messageId;
    }

    EXPECT_EQ(Count(L"Conversations where skype_id = 14"), L"0");
    EXPECT_EQ(Count(L"ConversationsToUsers where convo_id = 14"), L"0");
    // The five rows include messages that were already deleted in the fixture besides the three
    // visible ones.
    EXPECT_EQ(Count(L"Messages where conv_id = 14"), L"5") << "messages are only marked";
    EXPECT_EQ(Count(L"Messages where conv_id = 14 and isdeleted is null"), L"0");
    EXPECT_EQ(Count(L"Conversations"), L"4");
    // 110 visible messages minus conversation 14's three leaves 107.
    EXPECT_EQ(Count(L"Messages where isdeleted is null"), L"107") << "nothing else changed";
}

TEST_F(DeletionTest, DeletingAMessageThatIsNotStoredChangesNothing) {
    // Answers a count of 0 although nothing was stored under that id. Every table keeps its
    // fixture count.
    EXPECT_EQ(DeleteMessage(9999).count, 0);
    EXPECT_EQ(Count(L"Conversations"), L"5");
    EXPECT_EQ(Count(L"ConversationsToUsers"), L"12");
    EXPECT_EQ(Count(L"Messages where isdeleted is null"), L"110");
}

TEST_F(DeletionTest, DeletingAConversation) {
    EXPECT_EQ(DeleteConversation(12), 0);
    EXPECT_EQ(Count(L"Conversations where skype_id = 12"), L"0");
    EXPECT_EQ(Count(L"ConversationsToUsers where convo_id = 12"), L"0");
    // Message rows stay and are only marked: the conversation's 20 messages, so 110 − 20 leaves 90
    // visible.
    EXPECT_EQ(Count(L"Messages where conv_id = 12 and isdeleted = 1"), L"20");
    EXPECT_EQ(Count(L"Messages where isdeleted is null"), L"90");
}


// A plain TEST because each case deletes and so needs its own fresh history.
TEST(DeletionPeriodTest, DeletingAPeriodTouchesOnlyThatPeriodOfTheGivenConversations) {
    using namespace statementstest;
    struct Case {
        const char* name;
        std::vector<int> conversations;
        std::int64_t start;
        std::int64_t end;
        int expectedDeleted;
        const wchar_t* visibleLeft;  // of the fixture's 110
        const wchar_t* conversationsLeft;
        const wchar_t* bookmarksLeft;
    };
    // Alice's messages 1001 to 1005 lie 6 hours apart from kAliceStart. So [6h, 24h) takes 1002 to
    // 1004, which is 3, and [24h, 30h) takes only the bookmarked 1005, together with its bookmark.
    const Case cases[] = {
        {"first day of one conversation", {10}, kAliceStart, kAliceStart + kDay, 4, L"106", L"5", L"1"},
        {"start is inside, end is outside", {10}, kAliceStart + 6 * kHour, kAliceStart + 4 * 6 * kHour, 3, L"107",
         L"5", L"1"},
        {"a bookmarked message takes its bookmark", {10}, kAliceStart + 4 * 6 * kHour,
         kAliceStart + 5 * 6 * kHour, 1, L"109", L"5", L"0"},
        {"the last visible messages take the conversation", {14}, kCarolStart, kCarolStart + kDay, 3, L"107", L"4",
         L"1"},
        {"another listed conversation outside the period is untouched", {10, 11}, kAliceStart, kAliceStart + kDay, 4,
         L"106", L"5", L"1"},
        {"nothing visible in the period", {13}, kMalloryStart, kMalloryStart + 10 * kDay, 0, L"110", L"5", L"1"},
        {"no conversations", {}, kAliceStart, kAliceStart + kDay, 0, L"110", L"5", L"1"},
        {"an empty period", {10}, kAliceStart, kAliceStart, 0, L"110", L"5", L"1"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so the counts each case expects start from 110 visible
        // messages.
        OpenedHistory history;
        EXPECT_EQ(DeleteMessagesInPeriod(c.conversations, c.start, c.end).count, c.expectedDeleted) << c.name;
        EXPECT_EQ(history.Value(L"select count(*) from Messages where isdeleted is null"), c.visibleLeft)
            << c.name;
        EXPECT_EQ(history.Value(L"select count(*) from Conversations"), c.conversationsLeft) << c.name;
        EXPECT_EQ(history.Value(L"select count(*) from Bookmarks"), c.bookmarksLeft) << c.name;
    }
}

TEST_F(DeletionTest, DeletingAPeriodKeepsTheMessagesAroundIt) {
    using namespace statementstest;
    ASSERT_EQ(DeleteMessagesInPeriod({10}, kAliceStart + 6 * kHour, kAliceStart + 4 * 6 * kHour).count, 3);
    EXPECT_EQ(Count(L"Messages where conv_id = 10 and isdeleted = 1 and skype_id in (1002, 1003, 1004)"), L"3");
    EXPECT_EQ(Count(L"Messages where skype_id in (1001, 1005) and isdeleted is null"), L"2");
    // Deleting a period in conversation 10 leaves the member rows of other conversations alone.
    EXPECT_EQ(Count(L"ConversationsToUsers where convo_id = 14"), L"2");
}

TEST_F(DeletionTest, DeletingABookmarkedMessageDropsItsBookmark) {
    ASSERT_TRUE(DeleteMessage(1005).Written());
    EXPECT_EQ(Count(L"Bookmarks"), L"0");
}

// What a delete may change, in one line.
std::wstring Snapshot(const OpenedHistory& history) {
    // Everything a delete may change, as one string that is compared whole.
    return history.Value(
        L"select (select count(*) from Messages where isdeleted is null) || ' visible, ' || "
        L"(select count(*) from Conversations) || ' conversations, ' || "
        L"(select count(*) from ConversationsToUsers) || ' members, ' || "
        L"(select count(*) from Bookmarks) || ' bookmarks'");
}

// The fixture's counts before any delete.
const wchar_t kUntouched[] = L"110 visible, 5 conversations, 12 members, 1 bookmarks";

// Stops at the first nonzero code, as a chain of statements would.
int DeleteTwoMessages() {
    if (const int code = DeleteMessage(1004).code) return code;
    return DeleteMessage(1005).code;
}

int DeleteAlicesFirstDays() {
    using namespace statementstest;
    return DeleteMessagesInPeriod({10}, kAliceStart, kAliceStart + 2 * kDay).code;
}

struct NamedDelete {
    const char* name;
    std::function<int()> statements;
};

// Each delete touches the bookmarked message 1005 of conversation 10.
const NamedDelete kDeletes[] = {
    {"one message", [] { return DeleteMessage(1005).code; }},
    {"two messages", DeleteTwoMessages},
    {"a conversation", [] { return DeleteConversation(10); }},
    {"a period", DeleteAlicesFirstDays},
};

// For every way the file can be unwritable and every delete, RunDeletion must fail, show one box
// naming the path and the reason, leave no transaction open and keep nothing.
TEST(UnwritableDeletionTest, NothingIsDeletedAndTheUserIsToldWhyOnce) {
    for (const statementstest::UnwritableCase& c : statementstest::kUnwritableCases) {
        for (const NamedDelete& d : kDeletes) {
            SCOPED_TRACE(std::string(c.name) + ", " + d.name);
            testsupport::FakeMessageBoxes boxes;
            OpenedHistory history;
            {
                statementstest::UnwritableHistory unwritable(history, c.how);
                // Boxes are counted from here, so only the delete's own notice is measured.
                const std::size_t before = boxes.Calls().size();
                EXPECT_FALSE(RunDeletion(d.statements));
                const auto calls = boxes.Calls();
                ASSERT_EQ(calls.size(), before + 1) << "one notice";
                EXPECT_NE(calls.back().text.find(L"The history database " + history.Path() + L" "),
                          std::wstring::npos)
                    << "names the file";
                EXPECT_NE(calls.back().text.find(c.reason), std::wstring::npos) << "gives the reason";
                EXPECT_EQ(TransactionDepth(), 0);
            }
            // Checked after the unwritable scope ends, so the read sees the file as it was left.
            EXPECT_EQ(Snapshot(history), kUntouched);
            // Written again, the same delete goes through, silently.
            EXPECT_TRUE(RunDeletion(d.statements));
            EXPECT_NE(Snapshot(history), kUntouched);
            // Every delete in kDeletes touches 1005, so its mark proves that the retried delete
            // took effect.
            EXPECT_EQ(history.Value(L"select isdeleted from Messages where skype_id = 1005"), L"1");
        }
    }
}

// A statement refused in the middle of a delete (by a trigger of the
// fixture), after others of it were written: none of it is kept.
TEST(UnwritableDeletionTest, AFailureInTheMiddleKeepsNothingOfTheDelete) {
    struct Case {
        const char* name;
        const wchar_t* refusedUpdate;  // of Messages, as a trigger's condition
        std::function<int()> statements;
    };
    const Case cases[] = {
        {"the second of two messages", L"old.skype_id = 1005", DeleteTwoMessages},
        {"a conversation's messages after its row", L"old.conv_id = 10", [] { return DeleteConversation(10); }},
        {"a period's messages after their bookmarks", L"old.skype_id = 1005", DeleteAlicesFirstDays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeMessageBoxes boxes;
        OpenedHistory history;
        // RAISE(ABORT) fails the update with SQLite code 19. The delete's earlier statements have
        // already run inside the transaction by then.
        history.Execute(std::wstring(L"create trigger refuse before update on Messages when ") + c.refusedUpdate +
                        L" begin select raise(abort, 'refused'); end");
        int code = 0;
        // The lambda keeps the code the statements answered, apart from RunDeletion's bool.
        EXPECT_FALSE(RunDeletion([&] { return code = c.statements(); }));
        EXPECT_EQ(code, 19) << "the refused statement's code reaches the caller";
        EXPECT_EQ(Snapshot(history), kUntouched);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        // The one box reports the refused statement's code in its text.
        EXPECT_NE(boxes.Calls()[0].text.find(L"cannot be written: it answered with error 19."), std::wstring::npos);
    }
}

// Every notice the store tells, with whether the telling thread was the
// test's own and whether the store's lock was free then.
class RecordedNotices {
public:
    struct Told {
        std::wstring text;
        bool onTestThread;
        bool lockFree;
    };
    RecordedNotices() {
        const DWORD testThread = GetCurrentThreadId();
        SetHistoryNoticeSink([this, testThread](const HistoryNotice& notice) {
            // The lock is probed from a separate thread, so the answer says whether any thread
            // holds it, the telling thread included.
            const bool lockFree = std::async(std::launch::async, [] {
                                      if (!DbCriticalSection().try_lock()) return false;
                                      DbCriticalSection().unlock();
                                      return true;
                                  }).get();
            // Notices may come from salvage threads as well as the test thread, so the list is
            // guarded.
            std::lock_guard<std::mutex> guard(m_lock);
            m_told.push_back({notice.text, GetCurrentThreadId() == testThread, lockFree});
        });
    }
    // Clearing the sink keeps later notices from reaching a destroyed recorder.
    ~RecordedNotices() { SetHistoryNoticeSink({}); }
    RecordedNotices(const RecordedNotices&) = delete;
    RecordedNotices& operator=(const RecordedNotices&) = delete;
    std::vector<Told> All() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_told;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Told> m_told;
};

// A delete whose statements meet damage in the open file (no database, cut
// short, a scribbled page of Messages): the statement that met it has the
// file set aside, and the user hears of the damage alone, with no box after
// it calling the history unwritable. When the file cannot be moved (another
// program holds it), the damage is told from inside the delete's
// transaction: the telling waits until the store's lock is left.
TEST(DamagedDeletionTest, DamageMetByADeleteIsToldOnceAsDamage) {
    using testsupport::HistoryDamage;
    struct Ending {
        const char* name;
        bool fileHeld;
        // What each notice says of the file, in the order told.
        std::vector<std::wstring> leads;
        const wchar_t* firstSays;
    };
    const Ending endings[] = {
        {"a new history is started", false, {L" is damaged: ", L" was kept as "},
         L"A new history was started in its place"},
        {"the file cannot be set aside", true, {L" is damaged: "}, L"It could not be set aside"},
    };
    for (const Ending& ending : endings) {
        for (const HistoryDamage damage : {HistoryDamage::Text, HistoryDamage::Truncated, HistoryDamage::ScribbledPage}) {
            for (const NamedDelete& d : kDeletes) {
                SCOPED_TRACE(std::string(ending.name) + ", " + testsupport::HistoryDamageName(damage) + ", " + d.name);
                testsupport::RecordedPauses pauses;  // a held file is given up at once
                OpenedHistory history;
                // Closed before damaging, so the damage is written to a file that no connection
                // holds.
                CloseHistoryDb();
                testsupport::DamageHistoryDb(history.Path(), damage);
                RecordedNotices notices;
                ASSERT_EQ(OpenHistoryDb(history.Path(), enginetest::BinFolder()), 0);
                // The reopen must succeed with no notice, so the damage is met first by the
                // delete's statements.
                ASSERT_TRUE(notices.All().empty()) << "the open met the damage already";
                {
                    // Without delete sharing: it cannot be renamed meanwhile.
                    UniqueHandle held;
                    // The share mode leaves out FILE_SHARE_DELETE, so the file cannot be renamed
                    // aside while the handle is open.
                    if (ending.fileHeld)
                        held.Reset(CreateFileW(history.Path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                    ASSERT_EQ(static_cast<bool>(held), ending.fileHeld);
                    EXPECT_FALSE(RunDeletion(d.statements));
                    EXPECT_EQ(TransactionDepth(), 0);
                }
                // A set-aside may tell its notices from salvage threads, so they must finish
                // before the notices are read.
                WaitForSalvageThreads();

                const std::vector<RecordedNotices::Told> told = notices.All();
                std::vector<std::wstring> texts;
                for (const RecordedNotices::Told& t : told) texts.push_back(t.text);
                ASSERT_EQ(told.size(), ending.leads.size()) << testing::PrintToString(texts);
                for (std::size_t i = 0; i < told.size(); ++i) {
                    EXPECT_NE(told[i].text.find(ending.leads[i]), std::wstring::npos) << testing::PrintToString(texts);
                    EXPECT_EQ(told[i].text.find(L"cannot be written"), std::wstring::npos)
                        << testing::PrintToString(texts);
                    EXPECT_EQ(told[i].text.find(L"Nothing was deleted"), std::wstring::npos)
                        << testing::PrintToString(texts);
                    // Only notices told on the test thread are checked against the lock; for
                    // those, lockFree must hold.
                    if (told[i].onTestThread) {
                        EXPECT_TRUE(told[i].lockFree) << "told under the store's lock";
                    }
                }
                // rfind(..., 0) == 0 means the first notice starts with this text.
                EXPECT_EQ(told[0].text.rfind(L"The history database " + history.Path() + L" is damaged: ", 0), 0u)
                    << testing::PrintToString(texts);
                EXPECT_NE(told[0].text.find(ending.firstSays), std::wstring::npos) << testing::PrintToString(texts);
                // A held file leaves the history closed. Otherwise the new history started in its
                // place is open.
                EXPECT_EQ(IsHistoryDbOpen(), !ending.fileHeld);
            }
        }
    }
}

}  // namespace
