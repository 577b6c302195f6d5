/*
 * Tests the change handlers end to end. A fixture builds an account folder with six contact
 * groups, initialises a Skype object, stops its watcher and syncs once. Each test then changes
 * main.db, calls SincData on its own thread and sees only that change's events through an event
 * recorder. The cases cover status mapping and attachment events, new rows, conversation renames,
 * every group event and the message status filter; the filter is tested by calling the handler
 * directly with hand-built reports.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AccountFolder.h"
#include "BStr.h"
#include "ChangeReport.h"
#include "EventDispids.h"
#include "EventRecorder.h"
#include "IdEncoding.h"
#include "Skype.h"
#include "StopSyncEvent.h"

using namespace servertest;

namespace {

// An initialised account whose watcher is stopped: every synchronisation
// runs on the test's thread through SincData, so the events of one change
// can be told apart.
class ChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A name unique to this process keeps the stop-sync event apart from other test processes;
        // TearDown clears it again.
        stop_sync_event::SetNameForTests(L"Local\\KelvarinStopSincChangesTests" + std::to_wstring(GetCurrentProcessId()));
        auto& main = account.Main();
        // Groups 5 to 10 each serve one case: null names for the created and ignored cases, a name
        // for renamed, members for users-changed, and group 10 for the deleted-row test.
        main.AddContactGroup({.id = 5, .type = 12, .givenDisplayname = std::nullopt});
        main.AddContactGroup({.id = 6, .type = 11, .givenDisplayname = std::nullopt});
        main.AddContactGroup({.id = 7, .type = 12, .givenDisplayname = "Work"});
        main.AddContactGroup({.id = 8, .type = 11, .givenDisplayname = "Gone soon", .members = "bob"});
        main.AddContactGroup({.id = 9, .type = 3, .givenDisplayname = "Team", .members = "bob carol"});
        main.AddContactGroup({.id = 10, .type = 12, .givenDisplayname = "Old", .members = "dave erin"});
        ASSERT_HRESULT_SUCCEEDED(winlib::CreateObject<Skype>(skype));
        recorder = NewEventRecorder();
        ASSERT_HRESULT_SUCCEEDED(recorder->Advise(skype->Unknown(), DIID__ISkypeEvents));
        const winlib::BStr name(L"kv.owner"), path(account.MainDbPath());
        ASSERT_HRESULT_SUCCEEDED(skype->InitializeSkype(name.Get(), path.Get()));
        // With the watcher stopped, syncs run only when a test asks for one, and clearing after
        // the baseline sync leaves the recorder empty.
        ASSERT_HRESULT_SUCCEEDED(skype->StopDbWatcher());
        ASSERT_HRESULT_SUCCEEDED(skype->SincData());
        recorder->Clear();
    }
    void TearDown() override {
        recorder->Unadvise();
        stop_sync_event::SetNameForTests(L"");
    }
    // Synchronises and returns what the sinks received.
    std::vector<ReceivedEvent> Sync() {
        recorder->Clear();
        EXPECT_HRESULT_SUCCEEDED(skype->SincData());
        return recorder->Events();
    }
    long Status() {
        TOnlineStatus status = olsUnknown;
        EXPECT_HRESULT_SUCCEEDED(skype->get_SkypeStatus(&status));
        return status;
    }

    MessengerFolder folder;
    // Account row 1, the row the status tests change.
    Account account{folder, L"kv.owner", 1};
    winlib::ObjectPtr<Skype> skype;
    EventRecorderPtr recorder;
};

// The id of the data object an event carries first.
template <class I>
long ObjectId(const ReceivedEvent& event) {
    // Gives -1 when the first argument is not a dispatch object or does not offer interface I.
    if (event.args.empty() || event.args[0].vt != VT_DISPATCH || !event.args[0].pdispVal) return -1;
    winlib::ComPtr<I> object;
    if (FAILED(event.args[0].pdispVal->QueryInterface(__uuidof(I), reinterpret_cast<void**>(object.Out())))) return -1;
    LONG id = -1;
    object->get_Id(&id);
    return id;
}

std::wstring ConversationHandle(const ReceivedEvent& event) {
    if (event.args.empty() || event.args[0].vt != VT_DISPATCH || !event.args[0].pdispVal) return L"<none>";
    winlib::ComPtr<IConversation> conversation;
    event.args[0].pdispVal->QueryInterface(__uuidof(IConversation), reinterpret_cast<void**>(conversation.Out()));
    winlib::BStr handle;
    if (conversation) conversation->get_Handle(handle.Out());
    return std::wstring(handle.View());
}

// Group objects report their row id in encoded form, so expected ids go through the same encoding.
long GroupId(long rowId) { return id_encoding::Encode(rowId, id_encoding::kGroupTag); }

TEST_F(ChangesTest, AccountStatusChangesSetTheOnlineStatusAndFireAttachmentStatus) {
    // The baseline status 1 passes through OnlineStatusOf as 1 - 1.
    EXPECT_EQ(Status(), olsOffline);  // status 1 as read from main.db
    struct Case {
        std::int64_t status;
        long online;
        std::optional<long> attachment;
    };
    // The cases run in order on one row, each starting from the state the previous one left: 0
    // stores -1, then 42 is rejected and Status() still gives that value.
    const Case cases[] = {
        {7, olsOnline, apiAttachAvailable},
        {8, olsOffline, apiAttachNotAvailable},
        {3, 2, std::nullopt},
        {0, olsUnknown, std::nullopt},
        {42, olsUnknown, std::nullopt},  // not a status: nothing changes
        {7, olsOnline, apiAttachAvailable},
    };
    for (const Case& c : cases) {
        account.Main().SetColumn("Accounts", 1, "status", c.status);
        const auto events = Sync();
        if (c.attachment) {
            ASSERT_EQ(events.size(), 1u) << c.status;
            EXPECT_EQ(events[0].dispid, skype_events::AttachmentStatus);
            EXPECT_EQ(TextArg(events[0], 0), L"kv.owner");
            EXPECT_EQ(IntArg(events[0], 1), *c.attachment);
            // SincData delivers the event on the calling thread.
            EXPECT_EQ(events[0].threadId, GetCurrentThreadId());
        } else {
            EXPECT_TRUE(events.empty()) << c.status;
        }
        EXPECT_EQ(Status(), c.online) << c.status;
    }
}

TEST_F(ChangesTest, ANewOnlineAccountRowFiresAttachmentStatusButANewMessageRowNothing) {
    // Accounts is the only table watched for new rows, so the new online account fires and the new
    // message does not.
    account.Main().AddAccount({.id = 2, .skypename = "kv.second", .status = 7});
    account.AddMessage(50, Account::kNewest + 50);
    const auto events = Sync();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].dispid, skype_events::AttachmentStatus);
    EXPECT_EQ(IntArg(events[0], 1), apiAttachAvailable);
    EXPECT_TRUE(recorder->EventsOf(skype_events::MessageStatus).empty());
}

TEST_F(ChangesTest, RenamingAConversationFiresItsNewName) {
    account.Main().SetColumn("Conversations", 1, "displayname", std::string("Bobby"));
    const auto events = Sync();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].dispid, skype_events::ConversationDisplayname);
    EXPECT_EQ(TextArg(events[0], 1), L"Bobby");
    // The event's conversation is loaded from the changed row, whose identity is bob.
    EXPECT_EQ(ConversationHandle(events[0]), L"bob");
}

TEST_F(ChangesTest, GroupNameAndMemberChangesFireTheGroupEvents) {
    struct Case {
        std::int64_t group;
        const char* column;
        std::string value;
        DISPID expected;  // 0: nothing
        std::wstring oldText;
    };
    // Group 6 has type 11, so naming it fires nothing. Group 8 is also type 11 but still fires
    // GroupDeleted, because deletion does not check the type.
    const Case cases[] = {
        {5, "given_displayname", "Friends", skype_events::GroupCreated, L""},
        {6, "given_displayname", "Not custom", 0, L""},
        {7, "given_displayname", "Office", skype_events::GroupRenamed, L"Work"},
        {8, "given_displayname", "", skype_events::GroupDeleted, L"Gone soon"},
        {9, "members", "bob carol dave", skype_events::GroupUsersChanged, L"bob carol"},
    };
    for (const Case& c : cases) {
        account.Main().SetColumn("ContactGroups", c.group, c.column, c.value);
        const auto events = Sync();
        if (c.expected == 0) {
            EXPECT_TRUE(events.empty()) << c.group;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.group;
        EXPECT_EQ(events[0].dispid, c.expected) << c.group;
        EXPECT_EQ(TextArg(events[0], 1), c.oldText) << c.group;
        // The group carries its row id through SetRowId, so its id matches the encoded row number.
        EXPECT_EQ(ObjectId<IGroup>(events[0]), GroupId(static_cast<long>(c.group))) << c.group;
    }
}

// A group row that left main.db has no fresh row: the group the events carry
// still names it, through the id of the change report.
TEST_F(ChangesTest, ADeletedGroupRowFiresDeletedAndUsersChangedWithItsRealId) {
    // Deleting the row clears both watched columns at once: the name Old and the members dave erin
    // each fire, with no row left to load.
    account.Main().Execute("delete from ContactGroups where id = 10");
    const auto events = Sync();
    ASSERT_EQ(events.size(), 2u);
    std::optional<ReceivedEvent> deleted, usersChanged;
    for (const auto& event : events) {
        if (event.dispid == skype_events::GroupDeleted) deleted = event;
        if (event.dispid == skype_events::GroupUsersChanged) usersChanged = event;
    }
    ASSERT_TRUE(deleted && usersChanged);
    EXPECT_EQ(TextArg(*deleted, 1), L"Old");
    EXPECT_EQ(ObjectId<IGroup>(*deleted), GroupId(10));
    EXPECT_EQ(TextArg(*usersChanged, 1), L"dave erin");
    EXPECT_EQ(ObjectId<IGroup>(*usersChanged), GroupId(10));
}

// The cache of this server does not watch message rows, so the message
// handler is driven with the reports the cache would hand it.
TEST_F(ChangesTest, MessageStatusChangesFireForEveryTypeButThirtyAndThirtyNine) {
    struct Case {
        const char* chatmsgType;  // Type is this + 1
        bool fires;
    };
    // chatmsg_type 29 and 38 give Type 30 and 39, which are filtered out; 2 and 60 give 3 and 61,
    // which fire.
    const Case cases[] = {{"2", true}, {"29", false}, {"38", false}, {"60", true}};
    for (const Case& c : cases) {
        ChangeReport report;
        report.eventNumber = 11;
        report.rowId = 77;
        report.oldValue = winlib::Variant(2L);
        report.newValue = winlib::Variant(4L);
        // Values follow the message table's column order, with chatmsg_type at index 5.
        report.row = {"77", "1431715959", "bob", "Bob", "61", c.chatmsgType, "4", "hello", "#bob/$kv.owner;1", "", "", "1"};
        recorder->Clear();
        skype->OnMessagesAndConversations(report);
        const auto events = recorder->Events();
        if (!c.fires) {
            EXPECT_TRUE(events.empty()) << c.chatmsgType;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.chatmsgType;
        EXPECT_EQ(events[0].dispid, skype_events::MessageStatus);
        // The new value 4 is fired as 4 - 1.
        EXPECT_EQ(IntArg(events[0], 1), 3);
    }
    // A message row that left main.db has nothing to load and fires nothing.
    ChangeReport vanished;
    vanished.eventNumber = 11;
    vanished.rowId = 77;
    vanished.oldValue = winlib::Variant(2L);
    recorder->Clear();
    skype->OnMessagesAndConversations(vanished);
    EXPECT_TRUE(recorder->Events().empty());
}

}  // namespace
