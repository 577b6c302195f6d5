// The messenger event sink on the populated history, events raised on a
// thread of the multithreaded apartment as the server's watcher raises them.
#include "EventsHandler.h"

#include <gtest/gtest.h>

#include <future>

#include "EventSourceSkype.h"
#include "FakeHistoryPort.h"
#include "StoreTestSupport.h"

using plugintest::DispatchArg;
using plugintest::EventSourceSkype;
using plugintest::FakeHistoryPort;
using winlib::Variant;

namespace {

namespace dispid {
// These match the ids the sink map gives these events, so each Fire below reaches the handler of
// its row.
constexpr DISPID AttachmentStatus = 4, MessageStatus = 11, ConversationDisplayName = 36, NewMessages = 37,
                 GroupRenamed = 38;
}

// Each test gets a populated history, a fake account that raises events on a
// multithreaded-apartment thread, a port that records calls, and loaded events collected in
// m_loaded.
class EventsHandlerTest : public testing::Test {
protected:
    EventsHandlerTest() {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        m_account = plugintest::MakeEventSourceSkype(L"me", m_history.Path());
        // A captureless lambda converts to the plain function pointer Handler needs; the fixture
        // rides along as the receiver.
        m_dbEvents.Hook(this, [](void* self, bool force) {
            static_cast<EventsHandlerTest*>(self)->m_loaded.push_back(force);
        });
    }
    ~EventsHandlerTest() override {
        // The handler goes first, so it unadvises from a live account; then the account is
        // released, then COM.
        m_handler.reset();
        m_account.Reset();
        CoUninitialize();
    }

    // Built on first use, so a test can change the history before the handler takes its
    // new-message mark.
    EventsHandler& Handler() {
        if (!m_handler) {
            EventsHandler::Setup setup;
            setup.account = winlib::ComPtr<ISkype>(m_account.Get());
            setup.userHandle = L"me";
            setup.port = &m_port;
            setup.dbEvents = &m_dbEvents;
            setup.onAttachment = [this](long status) { m_attachments.push_back(status); };
            m_handler = std::make_unique<EventsHandler>(std::move(setup));
        }
        return *m_handler;
    }
    HRESULT Fire(DISPID id, std::vector<Variant> args) {
        // Builds the handler first, so the sink is advised before the event is raised.
        Handler();
        return m_account->FireOnMtaThread(id, std::move(args));
    }
    std::vector<FakeHistoryPort::Call> CallsNamed(const std::string& name) {
        std::vector<FakeHistoryPort::Call> found;
        for (auto& call : m_port.Calls())
            if (call.what == name) found.push_back(call);
        return found;
    }

    statementstest::OpenedHistory m_history;
    fakemessenger::Ptr<EventSourceSkype> m_account;
    FakeHistoryPort m_port;
    DBEvents m_dbEvents;
    std::vector<bool> m_loaded;
    std::vector<long> m_attachments;
    std::unique_ptr<EventsHandler> m_handler;
};

TEST_F(EventsHandlerTest, ConnectsToTheAccountAndDisconnectsWhenDestroyed) {
    EXPECT_TRUE(Handler().Connected());
    EXPECT_EQ(m_account->SinkCount(), 1);
    m_handler.reset();
    EXPECT_EQ(m_account->SinkCount(), 0);
}

TEST_F(EventsHandlerTest, NewMessagesHandsCopiesOfTheStoredOnesToTheWindow) {
    // 1011 is deleted in the fixture; 1012 is not in the history at all.
    m_history.Execute(L"DELETE FROM Messages WHERE skype_id = 1012");
    // The range 1008 to 1013 hands over 1009, 1010 and 1013: 1011 and 1012 are absent, and the
    // first id itself is not among the rows delivered.
    ASSERT_EQ(Fire(dispid::NewMessages, {Variant(1008), Variant(1013)}), S_OK);
    const auto conversations = CallsNamed("conversations");
    ASSERT_EQ(conversations.size(), 1u);
    EXPECT_EQ(conversations[0].ids, std::vector<int>{10});
    const auto messages = CallsNamed("messages");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].messageIds, (std::vector<int>{1009, 1010, 1013}));
    // Even-numbered rows of the fixture are the account's own.
    EXPECT_EQ(messages[0].directions, (std::vector<int>{kDirectionOwn, kDirectionOther, kDirectionOwn}));
}

TEST_F(EventsHandlerTest, AMessageOfAConversationWithoutStoredMembersReachesTheWindow) {
    // The mirror has not brought conversation 10's members in yet.
    m_history.Execute(L"DELETE FROM ConversationsToUsers WHERE convo_id = 10");
    // Both rows still come, though no member rows are stored for their conversation.
    ASSERT_EQ(Fire(dispid::NewMessages, {Variant(1008), Variant(1010)}), S_OK);
    const auto messages = CallsNamed("messages");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].messageIds, (std::vector<int>{1009, 1010}));
}

TEST_F(EventsHandlerTest, NewMessagesWithoutARangeReadsOnlyConversations) {
    // The same id as first and last names no message, so neither conversations nor messages go to
    // the window.
    ASSERT_EQ(Fire(dispid::NewMessages, {Variant(1013), Variant(1013)}), S_OK);
    EXPECT_TRUE(CallsNamed("messages").empty());
    EXPECT_TRUE(CallsNamed("conversations").empty());
}

// A message of Alice's conversation, as the mirror stores it.
void StoreMessage(statementstest::OpenedHistory& history, int messageId) {
    // Row ids grow with each insert, so a message stored here lands above a mark taken before it.
    history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, type) "
                    L"values ('new', 10, 2, " + std::to_wstring(messageId) + L", 1700000000, 1699920000, 61)");
}

// Each event takes the rows stored since the last one taken besides the ids
// it names: a message whose event was lost comes with the next, and a named
// message taken so already is not handed over again.
TEST_F(EventsHandlerTest, RowsStoredSinceTheLastEventComeWithTheNextEachOnce) {
    // The mark is taken before 7001 and 7002 are stored, so both lie above it.
    Handler();
    StoreMessage(m_history, 7001);  // its event is lost
    StoreMessage(m_history, 7002);
    ASSERT_EQ(Fire(dispid::NewMessages, {Variant(7001), Variant(7002)}), S_OK);
    StoreMessage(m_history, 7003);
    StoreMessage(m_history, 7004);
    // One copy's two ranges: the first event takes both messages.
    ASSERT_EQ(Fire(dispid::NewMessages, {Variant(7002), Variant(7003)}), S_OK);
    // 7003 and 7004 already came with the second event, so this one hands over nothing and makes
    // no call: two deliveries and two conversation calls in all.
    ASSERT_EQ(Fire(dispid::NewMessages, {Variant(7003), Variant(7004)}), S_OK);
    const auto messages = CallsNamed("messages");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].messageIds, (std::vector<int>{7001, 7002}));
    EXPECT_EQ(messages[1].messageIds, (std::vector<int>{7003, 7004}));
    EXPECT_EQ(CallsNamed("conversations").size(), 2u);
}

// More rows than are handed over one by one (a first copy, a refill), or
// row ids that started again below the rows taken (another history file):
// the window reads the history again, and the next event hands over only
// what was stored after.
TEST_F(EventsHandlerTest, ManyNewRowsOrRowIdsStartingAgainHaveTheWindowReadTheHistoryAgain) {
    // Each case changes the store so that the next event cannot be handed over row by row.
    struct Case {
        const char* name;
        std::wstring change;
    };
    const Case cases[] = {
        {"more rows than are handed over one by one",
         L"with recursive n(i) as (select 1 union all select i + 1 from n where i < 1001) insert into Messages "
         L"(body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, type) select 'many', 10, 2, 8000 + i, "
         L"1700000000, 1699920000, 61 from n"},
        {"row ids that start again",
         L"delete from Messages; update sqlite_sequence set seq = 0 where name = 'Messages'"},
    };
    int messageId = 9000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh handler for each case takes its mark from the store as the case finds it.
        m_handler.reset();
        Handler();
        // Baselines are needed because the port's calls accumulate over both cases.
        const std::size_t reloads = CallsNamed("reload conversations").size();
        const std::size_t deliveries = CallsNamed("messages").size();
        // The first case adds 1001 rows with message ids 8001 to 9001; the second empties Messages
        // and resets its row sequence, so new row ids start below the mark.
        m_history.Execute(c.change);
        StoreMessage(m_history, ++messageId);
        ASSERT_EQ(Fire(dispid::NewMessages, {Variant(messageId - 1), Variant(messageId)}), S_OK);
        // The first event after the change only makes the window reread: one reload and no
        // delivery.
        EXPECT_EQ(CallsNamed("reload conversations").size(), reloads + 1);
        EXPECT_EQ(CallsNamed("messages").size(), deliveries);
        StoreMessage(m_history, ++messageId);
        ASSERT_EQ(Fire(dispid::NewMessages, {Variant(messageId - 1), Variant(messageId)}), S_OK);
        const auto messages = CallsNamed("messages");
        ASSERT_EQ(messages.size(), deliveries + 1);
        // The next event delivers just the one newer message and causes no further reload.
        EXPECT_EQ(messages.back().messageIds, (std::vector<int>{messageId}));
        EXPECT_EQ(CallsNamed("reload conversations").size(), reloads + 1);
    }
}

TEST_F(EventsHandlerTest, ADisplayNameIsStoredExactly) {
    // Quotes of both kinds must reach the store unchanged.
    const std::wstring name = L"O'Brien's \"x\"";
    auto conversation = fakemessenger::MakeConversation(L"bob", name);
    ASSERT_EQ(Fire(dispid::ConversationDisplayName, {DispatchArg(conversation.Get()), Variant(name)}), S_OK);
    EXPECT_EQ(m_history.Value(L"SELECT displayname FROM Conversations WHERE identity = 'bob'"), name);
    EXPECT_EQ(CallsNamed("reload conversations").size(), 1u);
}

TEST_F(EventsHandlerTest, ArgumentsOfTheWrongKindAreIgnored) {
    auto user = fakemessenger::MakeUser(L"bob", L"Bob");
    // A user object where a conversation is expected leaves the stored name as it was.
    ASSERT_EQ(Fire(dispid::ConversationDisplayName, {DispatchArg(user.Get()), Variant(std::wstring(L"Renamed"))}),
              S_OK);
    EXPECT_EQ(m_history.Value(L"SELECT displayname FROM Conversations WHERE identity = 'bob'"), L"Bob O'Brien");
    // Both statuses differ from 3, so each raises the loaded event despite a user object or a null
    // one.
    EXPECT_EQ(Fire(dispid::MessageStatus, {DispatchArg(user.Get()), Variant(2)}), S_OK);
    EXPECT_EQ(Fire(dispid::MessageStatus, {DispatchArg(nullptr), Variant(1)}), S_OK);
    EXPECT_EQ(m_loaded.size(), 2u);
}

TEST_F(EventsHandlerTest, MessageStatusRaisesTheLoadedEventExceptForStatusThree) {
    struct Case {
        long status;
        size_t raised;
    } cases[] = {{3, 0}, {2, 1}};
    for (const Case& c : cases) {
        m_loaded.clear();
        // Status 3 raises nothing; status 2 raises the event once, with force true.
        ASSERT_EQ(Fire(dispid::MessageStatus, {DispatchArg(nullptr), Variant(c.status)}), S_OK);
        EXPECT_EQ(m_loaded.size(), c.raised) << c.status;
        if (c.raised) {
            EXPECT_TRUE(m_loaded[0]);
        }
    }
}

TEST_F(EventsHandlerTest, AttachmentChangesOfThePluginObjectAreHandedOn) {
    // Of 0, 3, 4 and 1, only 3 and 4 reach onAttachment, in that order.
    for (long status : {0L, 3L, 4L, 1L})
        ASSERT_EQ(Fire(dispid::AttachmentStatus, {Variant(std::wstring(L"me")), Variant(status)}), S_OK);
    EXPECT_EQ(m_attachments, (std::vector<long>{3, 4}));
}

TEST_F(EventsHandlerTest, GroupChangesReloadTheUsersOnlyOfARunningWindow) {
    // Before the window opens, a group change reloads conversations only; afterwards it also
    // reloads users, making two conversation reloads in all.
    ASSERT_EQ(Fire(dispid::GroupRenamed, {DispatchArg(nullptr), Variant(std::wstring(L"old"))}), S_OK);
    EXPECT_TRUE(CallsNamed("reload users").empty());
    Handler().OpenHistory({});
    ASSERT_EQ(Fire(dispid::GroupRenamed, {DispatchArg(nullptr), Variant(std::wstring(L"old"))}), S_OK);
    EXPECT_EQ(CallsNamed("reload users").size(), 1u);
    EXPECT_EQ(CallsNamed("reload conversations").size(), 2u);
}

TEST_F(EventsHandlerTest, EventsDoNotWaitForAWindowThreadThatDoesNotServeMessages) {
    // The port stalls before its window appears, like a window thread that serves no messages; the
    // event must still return within 60 seconds.
    m_port.HoldBeforeWindow();
    Handler().OpenHistory({L"alice"});
    auto firing = std::async(std::launch::async, [&] { return Fire(dispid::NewMessages, {Variant(1008), Variant(1010)}); });
    ASSERT_EQ(firing.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the handler waited for the window";
    EXPECT_EQ(firing.get(), S_OK);
    m_port.ReleaseHold();
}

TEST_F(EventsHandlerTest, DestroyingTheSinkWaitsForARunningHandler) {
    // Manual-reset events: `inside` tells that the handler is in AddMessages, and `release` lets
    // it go on.
    HANDLE inside = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> handlerDone{false};
    // Holds the handler inside AddMessages until the test releases it, and marks when it returns.
    m_port.duringAddMessages = [&] {
        SetEvent(inside);
        WaitForSingleObject(release, 60000);
        handlerDone = true;
    };
    Handler();
    auto firing = std::async(std::launch::async, [&] {
        return m_account->FireOnMtaThread(dispid::NewMessages, {Variant(1008), Variant(1010)});
    });
    ASSERT_EQ(WaitForSingleObject(inside, 60000), WAIT_OBJECT_0);
    auto destroying = std::async(std::launch::async, [&] {
        m_handler.reset();
        return handlerDone.load();
    });
    // For 200 ms the destructor must still be waiting, since the handler has not returned.
    EXPECT_EQ(destroying.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "destroyed while its handler ran";
    SetEvent(release);
    ASSERT_EQ(destroying.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // The destructor returned only after the handler finished, and the event call itself
    // succeeded.
    EXPECT_TRUE(destroying.get());
    EXPECT_EQ(firing.get(), S_OK);
    // Events after the sink is gone reach nothing.
    EXPECT_EQ(m_account->SinkCount(), 0);
    CloseHandle(inside);
    CloseHandle(release);
}

}  // namespace
