// The history window's port on the populated history (see
// PopulatedHistory.h) with a recording stand-in for the window.
#include "ViewerHistoryPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FakeHistoryWindow.h"
#include "CsvExporter.h"
#include "FakeMessenger.h"
#include "HistoryCache.h"
#include "StoreTestSupport.h"

namespace {

using fakemessenger::MakeSkype;
using plugintest::FakeHistoryWindow;
using Calls = std::vector<std::wstring>;

// A conversation the store gains after the caches were read.
constexpr wchar_t kNewConversation[] =
    L"insert into Conversations (skype_id, identity, displayname, type, date) values (15, 'late', 'Late', 2, 4000);"
    L"insert into ConversationsToUsers (user_id, convo_id) values (1, 15), (2, 15), (3, 15);"
    L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, type, skype_time) "
    L"values ('late', 15, 2, 6001, 1735689600, 1735689600, 2, 0)";

// Only the id and conversation 10 are set; the window's log names each message by its id, so the
// table expects "message 1001".
MessageRecord Record(int messageId) {
    MessageRecord record;
    record.messageId = messageId;
    record.conversationId = 10;
    return record;
}

// Conversation 15 is the one inserted after LoadCaches, so true here means the cache has since
// read it.
bool HoldsMemberText(HistoryCache& cache, int conversationId) {
    std::wstring text;
    return cache.GetMemberText(conversationId, text);
}

// Each test gets a port over a messenger with identity "me" and a window that logs its calls.
// SetUp gives it services and loaded caches before any test step, and the assertion stops a test
// whose caches did not load.
class ViewerHistoryPortTest : public testing::Test {
protected:
    void SetUp() override {
        port->SetServices(MakeServices());
        port->LoadCaches();
        ASSERT_NE(port->Cache(), nullptr);
    }

    // runOptions is left empty so a test can tell that the window was handed exactly these
    // services.
    static HistoryWindowServices MakeServices() {
        HistoryWindowServices services;
        services.runImport = [](HWND) {};
        services.exportRows = [](HWND, std::vector<CsvMessage>) {};
        return services;
    }

    statementstest::OpenedHistory history;
    fakemessenger::Ptr<fakemessenger::FakeSkype> skype = MakeSkype(L"me");
    FakeHistoryWindow window;
    // Members are destroyed in reverse order, so the port goes before the window and messenger it
    // was built with.
    std::unique_ptr<ViewerHistoryPort> port = std::make_unique<ViewerHistoryPort>(skype.Get(), window);
};

// The window must get the parameters plus pointers to the port's own names, cache and flags. The
// thread handle is waited on after RequestClose, and then closed.
TEST_F(ViewerHistoryPortTest, AWindowStartsWithTheParametersAndThePortsOwnCachesAndServices) {
    ShowHistoryParams params{L"C:\\bin\\", L"C:\\data\\tovralin.db", L"me", {L"alice", L"bob"}};
    HANDLE thread = port->Start(params);
    ASSERT_NE(thread, nullptr);
    const std::vector<HistoryWindowStart> starts = window.Starts();
    ASSERT_EQ(starts.size(), 1u);
    const HistoryWindowStart& start = starts.front();
    EXPECT_EQ(start.sqliteFolder, params.sqliteFolder);
    EXPECT_EQ(start.dbPath, params.dbPath);
    EXPECT_EQ(start.ownIdentity, L"me");
    EXPECT_EQ(start.identities, params.users);
    EXPECT_EQ(start.names, &port->Names());
    EXPECT_EQ(start.cache, port->Cache());
    EXPECT_EQ(start.flags, &port->Flags());
    EXPECT_TRUE(start.services.runImport && start.services.exportRows);
    EXPECT_FALSE(start.services.runOptions) << "the port's services, not made up";
    EXPECT_EQ(port->Names().GetCurrentUserName(), L"me") << "names read before the window starts";
    port->RequestClose();
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0) << "the stand-in window did not close";
    CloseHandle(thread);
}

// Each row sets the window open or closed, makes one call, and checks the window's log and whether
// the cache read conversation 15. With the window open, calls go to the window. When it is closed,
// messages are dropped and a conversations reload goes to the cache. AddConversations always goes
// to the cache, and close is sent even to a closed window.
TEST_F(ViewerHistoryPortTest, CallsReachTheOpenWindowOrTheCacheWhenNoneIsOpen) {
    // Inserted before the loop so every row that reaches the cache can find conversation 15.
    history.Execute(kNewConversation);
    HistoryCache& cache = *port->Cache();
    struct Row {
        const char* what;
        int open;
        std::function<void(ViewerHistoryPort&)> call;
        Calls calls;
        bool cacheReadTheNewConversation;
    } rows[] = {
        {"activate", 1, [](ViewerHistoryPort& p) { p.Activate(); }, {L"activate"}, false},
        {"select", 1, [](ViewerHistoryPort& p) { p.SelectUsers({L"alice", L"bob"}); }, {L"select alice,bob,"}, false},
        {"messages, open", 1, [](ViewerHistoryPort& p) { p.AddMessages({Record(1001), Record(1002)}); },
         {L"message 1001", L"message 1002"}, false},
        {"messages, closed", 0, [](ViewerHistoryPort& p) { p.AddMessages({Record(1001)}); }, {}, false},
        {"users", 1, [](ViewerHistoryPort& p) { p.ReloadData(HistoryWindowPort::Reload::Users); }, {L"reload users"},
         false},
        {"conversations, open", 1,
         [](ViewerHistoryPort& p) { p.ReloadData(HistoryWindowPort::Reload::Conversations); },
         {L"reload conversations"}, false},
        {"conversations, closed", 0,
         [](ViewerHistoryPort& p) { p.ReloadData(HistoryWindowPort::Reload::Conversations); }, {}, true},
        {"new conversations", 1, [](ViewerHistoryPort& p) { p.AddConversations({15}); }, {}, true},
        {"close", 0, [](ViewerHistoryPort& p) { p.RequestClose(); }, {L"close"}, false},
    };
    for (const Row& row : rows) {
        // Clearing per row keeps results from carrying over. Without it, the "close" row would
        // still see conversation 15 read by the "new conversations" row and fail its false
        // expectation.
        cache.ClearCache();
        window.ClearCalls();
        window.SetOpen(row.open);
        row.call(*port);
        EXPECT_EQ(window.Calls(), row.calls) << row.what;
        EXPECT_EQ(HoldsMemberText(cache, 15), row.cacheReadTheNewConversation) << row.what;
    }
}

// "dave" is missing at first, which shows names were read at SetUp. After the Names reload, the
// names and flags have him even though the window is open, and the window's log stays empty.
TEST_F(ViewerHistoryPortTest, NamesAreReadAgainHereWithoutTouchingTheWindow) {
    history.Execute(L"insert into Users (skype_id, name, displayname, isauthorized) values (8, 'dave', 'Dave', 1)");
    EXPECT_EQ(port->Names().DisplayNames().count(L"dave"), 0u);
    window.SetOpen(1);
    port->ReloadData(HistoryWindowPort::Reload::Names);
    EXPECT_EQ(port->Names().DisplayNames().count(L"dave"), 1u);
    EXPECT_EQ(port->Flags().IsAllowed(L"dave"), true);
    EXPECT_EQ(window.Calls(), Calls{});
}

// The first half checks that after the window closes, its cache still gives the shown identity
// from the parameters and reads a new conversation. The second half checks that a second port with
// its own messenger and window hands out different cache, names and flags.
TEST_F(ViewerHistoryPortTest, TheCachesOutliveAClosedWindowAndEachPortHasItsOwn) {
    ShowHistoryParams params{L"", history.Path(), L"me", {}};
    HANDLE first = port->Start(params);
    ASSERT_NE(first, nullptr);
    port->RequestClose();
    ASSERT_EQ(WaitForSingleObject(first, 10000), WAIT_OBJECT_0);
    CloseHandle(first);
    // The closed window's cache still answers and takes new work.
    HistoryCache* cache = port->Cache();
    EXPECT_EQ(cache->GetShownIdentity(), L"me");
    history.Execute(kNewConversation);
    port->AddConversations({15});
    EXPECT_TRUE(HoldsMemberText(*cache, 15));

    FakeHistoryWindow otherWindow;
    auto otherSkype = MakeSkype(L"me");
    ViewerHistoryPort other(otherSkype.Get(), otherWindow);
    HANDLE second = other.Start(params);
    ASSERT_NE(second, nullptr);
    const HistoryWindowStart start = otherWindow.Starts().at(0);
    EXPECT_NE(start.cache, nullptr);
    EXPECT_NE(start.cache, cache);
    EXPECT_NE(start.names, &port->Names());
    EXPECT_NE(start.flags, &port->Flags());
    other.RequestClose();
    EXPECT_EQ(WaitForSingleObject(second, 10000), WAIT_OBJECT_0);
    CloseHandle(second);
}

// Destroying the port sends close to its window. The zero timeout then shows the window thread had
// already ended by the time reset returned.
TEST_F(ViewerHistoryPortTest, APortGoingAwayClosesTheWindowThatStillShowsItsCaches) {
    HANDLE thread = port->Start(ShowHistoryParams{L"", history.Path(), L"me", {}});
    ASSERT_NE(thread, nullptr);
    window.ClearCalls();
    port.reset();
    EXPECT_EQ(window.Calls(), Calls{L"close"});
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the port went before its window";
    CloseHandle(thread);
}

}  // namespace
