/*
 * Tests the account object over a built messenger folder: the online status mapped from the
 * account row and kept once found, the attach event raised on the calling thread, and how
 * conversation members are merged into the history database. SetUp gives each run a pause event
 * name of its own, made from the process id, and TearDown clears it. Follow creates the object,
 * subscribes a recorder, initialises the object on the account and stops its watcher, then clears
 * the events that setup raised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "AccountFolder.h"
#include "BStr.h"
#include "EventDispids.h"
#include "EventRecorder.h"
#include "HistoryDb.h"
#include "RecordedPauses.h"
#include "Skype.h"
#include "StopSyncEvent.h"

using namespace servertest;

namespace {

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        stop_sync_event::SetNameForTests(L"Local\\KelvarinStopSincAccountTests" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override {
        // Unsubscribes the recorder the last Follow advised; it stays null when no test called
        // Follow.
        if (recorder) recorder->Unadvise();
        stop_sync_event::SetNameForTests(L"");
    }
    // An initialised account object on the account, its watcher stopped so
    // that only the test reads main.db.
    void Follow(Account& account) {
        ASSERT_HRESULT_SUCCEEDED(winlib::CreateObject<Skype>(skype));
        recorder = NewEventRecorder();
        ASSERT_HRESULT_SUCCEEDED(recorder->Advise(skype->Unknown(), DIID__ISkypeEvents));
        const winlib::BStr name(L"kv.owner"), path(account.MainDbPath());
        ASSERT_HRESULT_SUCCEEDED(skype->InitializeSkype(name.Get(), path.Get()));
        ASSERT_HRESULT_SUCCEEDED(skype->StopDbWatcher());
        recorder->Clear();
    }
    long Status() {
        TOnlineStatus status = olsUnknown;
        EXPECT_HRESULT_SUCCEEDED(skype->get_SkypeStatus(&status));
        return status;
    }

    MessengerFolder folder;
    winlib::ObjectPtr<Skype> skype;
    EventRecorderPtr recorder;
};

TEST_F(AccountTest, SkypeStatusMapsTheAccountRowAndKeepsWhatItFound) {
    struct Case {
        std::int64_t status;
        long expected;
    };
    // 0 answers -1, which is cached like any other value but 0.
    const Case cases[] = {{7, olsOnline}, {1, olsOffline}, {2, olsOnline}, {3, 2}, {6, 5}, {0, olsUnknown}, {9, 0}};
    // For 3 the first read gives 2 and the second stays 2 though the row now says 5; for 9 the
    // first gives 0, which is not kept, so the second maps the new 5 to 4.
    for (const Case& c : cases) {
        Account account(folder, L"status" + std::to_wstring(c.status), c.status);
        // A new object per case, since each object keeps the status it found.
        ASSERT_HRESULT_SUCCEEDED(winlib::CreateObject<Skype>(skype));
        const winlib::BStr name(L"kv.owner"), path(account.MainDbPath());
        ASSERT_HRESULT_SUCCEEDED(skype->InitializeSkype(name.Get(), path.Get()));
        ASSERT_HRESULT_SUCCEEDED(skype->StopDbWatcher());
        EXPECT_EQ(Status(), c.expected) << c.status;
        // Once found (not 0) it is not read from main.db again.
        account.Main().SetColumn("Accounts", 1, "status", std::int64_t{5});
        EXPECT_EQ(Status(), c.expected == 0 ? 4 : c.expected) << c.status;
        // Released while this case's account still exists.
        skype = nullptr;
    }
}

TEST_F(AccountTest, AttachFiresSuccessOnTheCallingThreadOnlyWhenOnline) {
    // Status 7 fires one success event and 1 fires none, yet the attachment status reads success
    // in both.
    for (const auto& [status, fires] : {std::pair<std::int64_t, bool>{7, true}, {1, false}}) {
        Account account(folder, L"attach" + std::to_wstring(status), status);
        Follow(account);
        EXPECT_EQ(skype->Attach(8, VARIANT_TRUE), S_OK);
        const auto events = recorder->EventsOf(skype_events::AttachmentStatus);
        if (fires) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(TextArg(events[0], 0), L"kv.owner");
            EXPECT_EQ(IntArg(events[0], 1), apiAttachSuccess);
            // The event is raised inside Attach on this thread, not posted to another.
            EXPECT_EQ(events[0].threadId, GetCurrentThreadId());
        } else {
            EXPECT_TRUE(events.empty());
        }
        TAttachmentStatus attachment = apiAttachUnknown;
        EXPECT_HRESULT_SUCCEEDED(skype->get_AttachmentStatus(&attachment));
        EXPECT_EQ(attachment, apiAttachSuccess);
        // Unsubscribed here because the next Follow replaces the recorder.
        recorder->Unadvise();
        skype = nullptr;
    }
}

class ConversationMembersTest : public AccountTest {
protected:
    // Reads every pair from the history database, ordered so the comparison does not depend on
    // insertion order.
    std::vector<std::pair<long, long>> Members(const Account& account) {
        std::vector<std::pair<long, long>> members;
        for (const auto& row : testsupport::QueryHistoryDb(
                 account.HistoryPath(), L"select convo_id, user_id from ConversationsToUsers order by convo_id, user_id"))
            members.emplace_back(std::stol(row.at(0)), std::stol(row.at(1)));
        return members;
    }
};

TEST_F(ConversationMembersTest, NewMembersAreAddedBesideThoseAlreadyPresent) {
    // A quote in the folder name must reach SQL as text.
    Account account(folder, L"o'brien");
    account.Main().AddContact({.id = 3, .skypename = "carol"});
    account.Main().AddParticipant({.convoId = 1, .identity = "carol"});
    account.Main().AddParticipant({.convoId = 2, .identity = "carol"});
    Follow(account);
    // Bob (2) is already a member of conversation 1, so the sync must add only the owner (1) and
    // carol (3), leaving her conversation 2 alone.
    testsupport::ExecuteHistorySql(account.HistoryPath(),
                                   L"insert into ConversationsToUsers (convo_id, user_id) values (1, 2)");
    EXPECT_EQ(skype->SyncUsersByConversationId(1), S_OK);
    EXPECT_EQ(Members(account), (std::vector<std::pair<long, long>>{{1, 1}, {1, 2}, {1, 3}}));
    // Again: nothing new, nothing doubled.
    EXPECT_EQ(skype->SyncUsersByConversationId(1), S_OK);
    EXPECT_EQ(Members(account).size(), 3u);
}

TEST_F(ConversationMembersTest, ARealFailureIsReported) {
    // The open of a missing file is retried with pauses that need not pass.
    testsupport::RecordedPauses pauses;
    Account account(folder, L"kv.owner");
    Follow(account);
    // Without the table the sync fails even though the file is there.
    testsupport::ExecuteHistorySql(account.HistoryPath(), L"drop table ConversationsToUsers");
    EXPECT_EQ(skype->SyncUsersByConversationId(1), E_FAIL);
    // No history database where the settings point.
    ASSERT_TRUE(DeleteFileW(account.HistoryPath().c_str()));
    EXPECT_EQ(skype->SyncUsersByConversationId(1), E_FAIL);
    // The failed open leaves no new file where the deleted one was.
    EXPECT_EQ(GetFileAttributesW(account.HistoryPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
