// The message cache on the populated history (see PopulatedHistory.h) with
// a fake grid, calendar, progress bar and window thread. After every call the
// rows the fake grid holds must still belong to the cache.
#include "HistoryCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

#include "GridRows.h"
#include "MessagePages.h"
#include "PopulatedHistory.h"
#include "SeamFakes.h"
#include "StoreSeams.h"
#include "StoreTestSupport.h"

namespace {

using statementstest::kDay;
using statementstest::kHour;
using Ids = std::vector<int>;

constexpr std::int64_t kNow = 1735689600;  // 2025-01-01 00:00 UTC, after every message

class FakeNames : public CacheNames {
public:
    std::wstring OwnName() const override { return L"me"; }
    std::wstring OwnIdText() const override { return L"1"; }
    std::wstring ConversationName(int id) const override { return L"Conv" + std::to_wstring(id); }
    std::wstring DisplayName(const std::wstring& name) override { return L"D:" + name; }
};

// Remembers the rows it shows, as a grid does for painting and selection,
// and notes any of them the cache freed while it still held them.
class FakeGrid : public IMessageGrid {
public:
    explicit FakeGrid(const HistoryCache& cache) : cache_(cache) {}
    void SetRows(RowList* list, const Ids& shown) override {
        Check("SetRows");
        rows = list;
        ids = shown;
        Remember();
        ++sets;
    }
    void ResetRows() override {
        Check("ResetRows");
        rows = nullptr;
        ids.clear();
        held.clear();
        ++resets;
    }
    void ReplaceRow(DG_ROW* row, DG_ROW* replacement) override {
        std::replace(held.begin(), held.end(), static_cast<const DG_ROW*>(row),
                     static_cast<const DG_ROW*>(replacement));
    }
    bool IsShowingConversation(int id) const override { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    Ids ShownIds() const override { return ids; }
    void NotifyRowsChanged() override {
        Check("NotifyRowsChanged");
        Remember();
        ++notified;
    }
    void Check(const std::string& when) {
        for (const DG_ROW* row : held)
            if (!cache_.HoldsRow(row)) faults.push_back("a held row was freed before " + when);
    }

    RowList* rows = nullptr;
    Ids ids;
    std::vector<const DG_ROW*> held;
    std::vector<std::string> faults;
    int sets = 0, resets = 0, notified = 0;

private:
    void Remember() {
        held.clear();
        if (rows)
            for (const auto& row : *rows) held.push_back(row.get());
    }
    const HistoryCache& cache_;
};

class FakeCalendar : public ICalendarTree {
public:
    void Fill(const std::vector<std::tm>& years, const Ids& ids) override {
        filled.clear();
        for (const std::tm& y : years) filled.push_back(y.tm_year + 1900);
        filledIds = ids;
    }
    void Clear() override { ++clears; }
    Item AddDate(std::int64_t time, int conversation, const Ids& ids, Item parent, int level) override {
        added.push_back({time, conversation, ids, parent, level});
        return reinterpret_cast<Item>(static_cast<std::uintptr_t>(100 + level));
    }
    struct Added {
        std::int64_t time;
        int conversation;
        Ids ids;
        Item parent;
        int level;
    };
    std::vector<int> filled;
    Ids filledIds;
    int clears = 0;
    std::vector<Added> added;
};

class FakeProgress : public IProgressStep {
public:
    void Step() override { ++steps; }
    int steps = 0;
};

// The window's thread: the test thread, unless told otherwise; posted work
// waits until Run.
class FakeThread : public IOwnerThread {
public:
    bool IsCurrent() const override { return current; }
    bool Post(std::function<void()> work) override {
        if (refusing) return false;  // a closing window's thread
        queue.push_back(std::move(work));
        return true;
    }
    void Run() {
        current = true;
        auto pending = std::move(queue);
        queue.clear();
        for (auto& work : pending) work();
    }
    bool current = true;
    bool refusing = false;
    std::vector<std::function<void()>> queue;
};

class Listener : public ILoadingMessagesEvents {
public:
    void OnBeforeReload(const Ids&) override { log += "before "; }
    void OnPageLoading(const Ids&) override { log += "loading "; }
    void OnPageLoaded(bool atStart) override { log += atStart ? "loaded-start " : "loaded "; }
    void OnReloaded() override { log += "reloaded "; }
    std::string log;
};

// Counts the statements the store runs.
class QueryCounter {
public:
    QueryCounter() {
        seams::SetQueryObserver([this](const std::wstring& query) { queries.push_back(query); });
    }
    ~QueryCounter() { seams::SetQueryObserver(nullptr); }
    std::vector<std::wstring> queries;
};

// Message ids of a list, markers as -16 and -32.
std::vector<int> IdsOf(const RowList& rows) {
    std::vector<int> ids;
    for (const auto& row : rows)
        ids.push_back((row->flags & (kRowShowOlder | kRowShowNewer)) ? -(row->flags & 48) : row->messageId);
    return ids;
}

std::vector<int> Range(int first, int last, std::vector<int> without = {}) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        if (std::find(without.begin(), without.end(), id) == without.end()) ids.push_back(id);
    return ids;
}

MessageRecord NewMessage(int conversation, int messageId, std::int64_t time) {
    MessageRecord record;
    record.body = L"new";
    record.sender = L"alice";
    record.timestamp = time;
    record.conversationId = conversation;
    record.messageId = messageId;
    record.direction = kDirectionOther;
    record.day = time / kDay * kDay;
    return record;
}

class HistoryCacheTest : public testing::Test {
protected:
    void SetUp() override {
        statementstest::UseWindowsTimeZone();
        cache_ = std::make_unique<HistoryCache>(names_);
        grid_ = std::make_unique<FakeGrid>(*cache_);
        Attach();
    }
    void TearDown() override {
        EXPECT_TRUE(grid_->faults.empty()) << testing::PrintToString(grid_->faults);
        cache_->DetachWindow();
    }
    void Attach() {
        HistoryCache::Window window;
        window.grid = grid_.get();
        window.progress = &progress_;
        window.calendar = &calendar_;
        window.thread = &thread_;
        window.ownName = L"me";
        cache_->AttachWindow(window);
    }
    // Checks the held rows now, as a paint would.
    void Paint() { grid_->Check("a paint"); }

    statementstest::OpenedHistory history_;
    testsupport::FixedClock clock_{kNow};
    FakeNames names_;
    FakeCalendar calendar_;
    FakeProgress progress_;
    FakeThread thread_;
    std::unique_ptr<HistoryCache> cache_;
    std::unique_ptr<FakeGrid> grid_;
};

TEST_F(HistoryCacheTest, ShowsPagesOldestFirstAndReadsThemOnce) {
    cache_->LoadForUsers({L"alice"});
    ASSERT_NE(grid_->rows, nullptr);
    // 60 messages, 1011 and 1060 deleted: the newest 50 of the 58.
    EXPECT_EQ(IdsOf(*grid_->rows), Range(1009, 1059, {1011}));
    EXPECT_EQ(grid_->ids, Ids{10});
    EXPECT_EQ(cache_->ShownIds(), Ids{10});
    EXPECT_EQ(calendar_.clears, 1);
    EXPECT_EQ(calendar_.filled, (std::vector<int>{2024}));
    EXPECT_EQ(progress_.steps, 1);
    EXPECT_EQ(grid_->notified, 1);

    Listener listener;
    cache_->AddListener(&listener);
    EXPECT_TRUE(cache_->OnReachStart(true));
    EXPECT_EQ(IdsOf(*grid_->rows), Range(1001, 1059, {1011}));
    EXPECT_FALSE(cache_->OnReachStart(true));
    EXPECT_FALSE(cache_->OnReachEnd());
    EXPECT_EQ(listener.log, "loading loaded-start ");
    cache_->RemoveListener(&listener);
    cache_->RemoveListener(nullptr);

    // The same selection again reads only the newest times, also for alice,
    // whose newest message is deleted.
    const std::wstring group = L"#me/$alice;d'art";
    for (const std::wstring& users : {group, std::wstring(L"alice")}) {
        cache_->LoadForUsers({users});
        const std::size_t rows = grid_->rows->size();
        QueryCounter counter;
        cache_->LoadForUsers({users});
        EXPECT_EQ(counter.queries.size(), 3u) << testing::PrintToString(counter.queries);  // in a transaction
        EXPECT_EQ(grid_->rows->size(), rows);
    }
    EXPECT_EQ(grid_->rows->size(), 58u) << "alice's rows read before, none again";
    Paint();
}

TEST_F(HistoryCacheTest, ShortHistoriesAndEmptySelections) {
    cache_->LoadForUsers({L"bob"});  // 30 messages, one deleted: both pages asked
    ASSERT_NE(grid_->rows, nullptr);
    EXPECT_EQ(IdsOf(*grid_->rows), Range(2001, 2029));
    EXPECT_FALSE(cache_->OnReachStart(true));
    const DG_ROW& first = *grid_->rows->front();
    EXPECT_NE(dynamic_cast<const DG_StartChatRow*>(&first), nullptr) << "a run starts each day";

    cache_->LoadForUsers({L"nobody"});
    ASSERT_NE(grid_->rows, nullptr);
    EXPECT_TRUE(grid_->rows->empty());
    EXPECT_TRUE(cache_->ShownIds().empty());
    EXPECT_FALSE(cache_->OnReachStart(true));
    EXPECT_FALSE(cache_->OnReachEnd());
}

// The window opens (or reloads) in the very second a message was written:
// the pages before and after the moment hold it.
TEST_F(HistoryCacheTest, AMessageOfTheCurrentSecondIsShown) {
    history_.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp) select 'now', "
                     L"conv_id, sender_id, 2100, " + std::to_wstring(kNow) + L" from Messages where skype_id = 2001");
    cache_->LoadForUsers({L"bob"});
    ASSERT_NE(grid_->rows, nullptr);
    EXPECT_EQ(IdsOf(*grid_->rows), [] {
        std::vector<int> ids = Range(2001, 2029);
        ids.push_back(2100);
        return ids;
    }());
}

TEST_F(HistoryCacheTest, ReloadingTheShownEntryLetsTheGridGoFirst) {
    // The grid is no loading listener here: only the cache can tell it.
    cache_->LoadForUsers({L"alice"});
    ASSERT_NE(grid_->rows, nullptr);
    const int resetsBefore = grid_->resets;
    // A newer message in the store: the entry is reloaded from now.
    history_.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) "
                     L"values ('late', 10, 2, 1061, 1720000000, 1719964800)");
    cache_->LoadForUsers({L"alice"});
    EXPECT_GT(grid_->resets, resetsBefore);
    EXPECT_EQ(grid_->rows->back()->messageId, 1061);
    Paint();

    // A picked time outside the cached range reloads around it.
    cache_->OnSelectConversations({10}, statementstest::kAliceStart + 6 * kHour);
    ASSERT_GE(grid_->rows->size(), 2u);
    EXPECT_EQ(grid_->rows->front()->messageId, 1001);
    EXPECT_EQ((*grid_->rows)[1]->messageId, 1002) << "the message at exactly the picked time is in the older page";
    Paint();
}

TEST_F(HistoryCacheTest, SelectionsOfCachedRangesOnlySwitchLists) {
    Listener listener;
    cache_->AddListener(&listener);
    cache_->OnSelectConversations({11}, statementstest::kBobStart + 3 * kDay);
    cache_->OnSelectConversations({10}, statementstest::kAliceStart + 10 * kDay);
    listener.log.clear();
    QueryCounter counter;
    cache_->OnSelectConversations({10}, statementstest::kAliceStart + 10 * kDay);
    EXPECT_EQ(listener.log, "") << "the shown ids and a cached time change nothing";
    cache_->OnSelectConversations({11}, statementstest::kBobStart + 3 * kDay);
    EXPECT_EQ(listener.log, "before reloaded ");
    EXPECT_EQ(grid_->ids, Ids{11});
    EXPECT_TRUE(counter.queries.empty()) << testing::PrintToString(counter.queries);

    // A bookmark (message) and a bare time go through the same way.
    cache_->OnSelectItem(1005);
    EXPECT_EQ(grid_->ids, Ids{10});
    cache_->OnSelectTime(statementstest::kBobStart);
    EXPECT_EQ(grid_->ids, Ids{11});
    cache_->OnSelectItem(999999);  // unknown: conversation -1, nothing to show
    EXPECT_EQ(grid_->ids, Ids{-1});
    EXPECT_TRUE(grid_->rows->empty());
}

TEST_F(HistoryCacheTest, SecondBookmarkInAConversationMergesByMessageId) {
    cache_->LoadAroundMessage(1005 + 1);
    ASSERT_NE(grid_->rows, nullptr);
    EXPECT_EQ(IdsOf(*grid_->rows), (Ids{1001, 1002, 1003, 1004, 1005, -32}));

    EXPECT_FALSE(cache_->ShowCachedMessage(1040));
    cache_->LoadAroundMessage(1040 + 1);
    Ids expected = Range(1001, 1040, {1011});
    expected.push_back(-32);
    EXPECT_EQ(IdsOf(*grid_->rows), expected) << "no duplicates, one marker at the back";
    EXPECT_TRUE(cache_->ShowCachedMessage(1003));
    EXPECT_EQ(grid_->ids, Ids{10});
    EXPECT_FALSE(cache_->OnReachStart(true)) << "a bookmark's list pages through its markers";
    // A calendar pick in the same conversation shows its page entry, not
    // the bookmark's list that has the same ids.
    cache_->OnSelectConversations({10}, statementstest::kAliceStart + 12 * kDay);
    const DG_ROW* picked = grid_->rows->back().get();
    cache_->OnSelectConversations({10}, statementstest::kAliceStart + 12 * kDay);
    EXPECT_EQ(grid_->rows->back().get(), picked);
    EXPECT_TRUE(cache_->ShowCachedMessage(1003));
    cache_->OnSelectConversations({10}, statementstest::kAliceStart + 12 * kDay);
    EXPECT_EQ(grid_->rows->back().get(), picked) << "the entry again, not the bookmark's list";

    // The newest bookmark joins the list: nothing newer is left.
    cache_->LoadAroundMessage(1059 + 1);
    EXPECT_EQ(IdsOf(*grid_->rows), Range(1001, 1059, {1011}));
    Paint();
}

// A message whose conversation row was lost (a salvage, an older copy) still
// shows in its pages: so does its bookmark.
TEST_F(HistoryCacheTest, ABookmarkShowsItsMessageThoughItsConversationRowIsMissing) {
    history_.Execute(L"delete from Conversations where skype_id = 10");
    cache_->LoadAroundMessage(1005 + 1);
    ASSERT_NE(grid_->rows, nullptr);
    EXPECT_EQ(IdsOf(*grid_->rows), (Ids{1001, 1002, 1003, 1004, 1005, -32}));
}

TEST_F(HistoryCacheTest, AroundListsFarApartStartAgainAndMarkersStayAtTheEnds) {
    // 200 more messages of conversation 14 (5001, 5002, 5004 are its own).
    std::wstring sql = L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) values ";
    for (int i = 1; i <= 200; ++i)
        sql += (i > 1 ? L", ('m', 14, 4, " : L"('m', 14, 4, ") + std::to_wstring(6000 + i) + L", " +
               std::to_wstring(statementstest::kCarolStart + kDay + i * kHour) + L", 0)";
    history_.Execute(sql);

    cache_->LoadAroundMessage(6005 + 1);
    EXPECT_EQ(IdsOf(*grid_->rows), (Ids{5001, 5002, 5004, 6001, 6002, 6003, 6004, 6005, -32}));
    cache_->LoadAroundMessage(6190 + 1);
    Ids expected = {-16};
    for (int id : Range(6141, 6190)) expected.push_back(id);
    expected.push_back(-32);
    EXPECT_EQ(IdsOf(*grid_->rows), expected) << "no gap hiding the messages between the two";

    // Opening "SHOW_OLDER": a full older page comes in behind the marker,
    // which stays at the front.
    MessagePage older;
    const DG_ROW& anchor = *(*grid_->rows)[1];
    SelectMessagePage({14}, MessageKey{anchor.time, anchor.rowId}, true, older);
    int beyond = MessagesBeyondPage({14}, older);
    ASSERT_EQ(older.size(), 50u);
    RowList* merged = cache_->MergeAroundPage({14}, older, true, beyond);
    EXPECT_EQ(merged, grid_->rows) << "the grid's list is handed to it again";
    expected = {-16};
    for (int id : Range(6091, 6190)) expected.push_back(id);
    expected.push_back(-32);
    EXPECT_EQ(IdsOf(*merged), expected);
    // An empty page in that direction ends the marker; a page already held
    // adds nothing.
    merged = cache_->MergeAroundPage({14}, {}, true, 0);
    EXPECT_EQ(IdsOf(*merged).front(), 6091);
    merged = cache_->MergeAroundPage({14}, older, true, beyond);
    EXPECT_EQ(merged->size(), 101u);

    // A full page that reaches the newest message ends its marker at once:
    // no further opening is needed to find nothing.
    MessagePage newer;
    const std::int64_t time6150 = statementstest::kCarolStart + kDay + 150 * kHour;
    SelectMessagePage({14}, MessageKey{time6150, std::stoll(history_.Value(L"select id from Messages where skype_id = 6150"))},
                      false, newer);
    beyond = MessagesBeyondPage({14}, newer);
    ASSERT_EQ(newer.size(), 50u);
    ASSERT_EQ(newer.back().messageId, 6200);
    merged = cache_->MergeAroundPage({14}, newer, false, beyond);
    EXPECT_EQ(IdsOf(*merged), Range(6091, 6200));
    Paint();
}

TEST_F(HistoryCacheTest, ClearCacheFreesAroundListsOnlyAfterTheGridLetGo) {
    cache_->LoadAroundMessage(1005 + 1);
    cache_->ClearCache();
    EXPECT_EQ(grid_->rows, nullptr);
    EXPECT_FALSE(cache_->ShowCachedMessage(1005));
    // The page entries stay: a reselection reads no page.
    const std::wstring group = L"#me/$alice;d'art";
    cache_->LoadForUsers({group});
    QueryCounter counter;
    cache_->LoadForUsers({group});
    EXPECT_EQ(counter.queries.size(), 3u) << testing::PrintToString(counter.queries);
    Paint();
}

TEST_F(HistoryCacheTest, NewMessagesJoinEveryEntryOnce) {
    // Entries {12, 14} (ends with a row of 14) and {13, 12} (ends with 12's
    // last row, 3020 on the UTC day 2024-07-10), both cached.
    cache_->OnSelectConversations({12, 14}, statementstest::kCarolStart + kHour);
    cache_->OnSelectConversations({13, 12}, statementstest::kGroupStart + kDay);
    cache_->OnSelectConversations({12}, statementstest::kGroupStart + kDay);
    ASSERT_EQ(grid_->rows->back()->messageId, 3020);
    const std::int64_t after3020 = statementstest::kGroupStart + 9 * kDay + kHour + 30 * 60;

    cache_->AddMessage(NewMessage(12, 3021, after3020));
    EXPECT_EQ(grid_->rows->back()->messageId, 3021);
    EXPECT_EQ(grid_->rows->back()->flags, 0) << "continues the day's run";
    EXPECT_EQ(dynamic_cast<DG_StartChatRow*>(grid_->rows->back().get()), nullptr);
    cache_->OnSelectConversations({12, 14}, statementstest::kCarolStart + kHour);
    const Ids joined = IdsOf(*grid_->rows);
    const auto at = std::find(joined.begin(), joined.end(), 3021);
    ASSERT_NE(at, joined.end());
    ASSERT_NE(at + 1, joined.end());
    EXPECT_EQ(*(at - 1), 3020) << "in its place by time, before Carol's newer rows";
    EXPECT_EQ(*(at + 1), 5001);
    EXPECT_EQ((*grid_->rows)[at - joined.begin()]->flags, 0) << "continues 3020's local day";
    cache_->OnSelectConversations({13, 12}, statementstest::kGroupStart + kDay);
    EXPECT_EQ(grid_->rows->back()->messageId, 3021);
    EXPECT_EQ(grid_->rows->back()->flags, 0) << "each entry decides on its own copy";

    // The calendar learns the date of a message of a shown conversation.
    ASSERT_EQ(calendar_.added.size(), 3u);
    EXPECT_EQ(calendar_.added[0].conversation, 12);
    EXPECT_EQ(calendar_.added[2].level, 2);
    EXPECT_EQ(calendar_.added[2].parent, reinterpret_cast<ICalendarTree::Item>(101));

    // A message the reload already brought is not appended again.
    history_.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) "
                     L"values ('late', 10, 2, 1061, 1720000000, 1719964800)");
    cache_->LoadForUsers({L"alice"});
    cache_->AddMessage(NewMessage(10, 1061, 1720000000));
    const Ids shown = IdsOf(*grid_->rows);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1061), 1);
    Paint();
}

TEST_F(HistoryCacheTest, EventThreadWorkRunsOnTheWindowThread) {
    cache_->LoadForUsers({L"alice"});
    const std::size_t before = grid_->rows->size();
    thread_.current = false;  // the calls below come from the event thread
    cache_->AddMessage(NewMessage(10, 1062, kNow - kHour));
    cache_->ClearCache();
    EXPECT_EQ(grid_->rows->size(), before) << "nothing changes until the window thread runs the work";
    EXPECT_EQ(thread_.queue.size(), 2u);
    EXPECT_EQ(cache_->GetShownIdentity(), L"me");
    thread_.Run();
    EXPECT_EQ(grid_->rows, nullptr) << "ClearCache ran there";
    cache_->LoadForUsers({L"alice"});
    EXPECT_EQ(grid_->rows->back()->messageId, 1062);

    // Without a window the calls run at once, from any thread.
    cache_->DetachWindow();
    std::thread events([&] {
        cache_->ClearCache();
        cache_->ReloadConversations();
        cache_->AddConversation(14);
    });
    events.join();
    std::wstring text;
    EXPECT_TRUE(cache_->GetMemberText(12, text));
    EXPECT_EQ(text, L"Art d'Eco\n(D:alice,D:bob,D:carol)");
    Attach();
}

// A message that never reached the cache because its window closed (the
// window's thread refused it, or dropped the batch unrun) must not leave the
// cached list behind the store: the next window reads that conversation
// again. Each new message shares its second with Carol's newest cached row,
// so the store's newest time alone does not show that the list is behind.
// Other cached conversations stay.
TEST_F(HistoryCacheTest, MissedMessagesAreReadFromTheStoreWhenTheNextWindowAttaches) {
    cache_->LoadForUsers({L"alice"});
    const DG_ROW* aliceRow = grid_->rows->back().get();
    std::vector<int> carol = {5001, 5002, 5004};
    const std::int64_t time = statementstest::kCarolStart + 6 * kHour;  // 5004's
    struct Case {
        const char* how;
        int messageId;
        bool refused;
    };
    for (const Case& c : {Case{"refused by the closing window's thread", 5006, true},
                          Case{"dropped unrun by the closing window", 5007, false}}) {
        SCOPED_TRACE(c.how);
        cache_->LoadForUsers({L"carol"});
        Ids before = IdsOf(*grid_->rows);
        std::sort(before.begin(), before.end());
        ASSERT_EQ(before, carol);
        history_.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) "
                         L"values ('same second', 14, 4, " + std::to_wstring(c.messageId) + L", " +
                         std::to_wstring(time) + L", " + std::to_wstring(time / kDay * kDay) + L")");
        thread_.current = false;  // the event thread
        thread_.refusing = c.refused;
        if (c.refused)
            cache_->AddMessage(NewMessage(14, c.messageId, time));
        else
            cache_->MissedMessages({14});
        EXPECT_TRUE(thread_.queue.empty());
        cache_->DetachWindow();
        thread_.current = true;
        thread_.refusing = false;
        Attach();

        carol.push_back(c.messageId);
        cache_->LoadForUsers({L"carol"});
        // Rows of one second come in the store's order.
        Ids shown = IdsOf(*grid_->rows);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, carol);
        EXPECT_TRUE(cache_->HoldsRow(aliceRow)) << "Alice's list is kept";
        Paint();
    }
}

// A reload of the whole history that never reached a window (the store
// reads another file now): the next window shows what the store holds for
// every conversation, with header texts read again, and none of the lists
// cached from the file before, although no newest message time changed.
TEST_F(HistoryCacheTest, AMissedReloadReadsEverythingFromTheStoreWhenTheNextWindowAttaches) {
    cache_->LoadForUsers({L"alice"});
    ASSERT_EQ(IdsOf(*grid_->rows), Range(1009, 1059, {1011}));
    cache_->LoadForUsers({L"carol"});
    ASSERT_EQ(IdsOf(*grid_->rows), (Ids{5001, 5002, 5004}));
    std::wstring header;
    ASSERT_TRUE(cache_->GetMemberText(12, header));
    ASSERT_EQ(header, L"Art d'Eco\n(D:alice,D:bob,D:carol)");

    history_.Execute(L"update Messages set isdeleted = 1 where skype_id in (1040, 5002);"
                     L"update Conversations set displayname = 'Renamed' where skype_id = 12");
    thread_.current = false;  // the event thread
    cache_->MissedReload();
    EXPECT_TRUE(thread_.queue.empty());
    EXPECT_EQ(IdsOf(*grid_->rows), (Ids{5001, 5002, 5004})) << "the window attached keeps what it shows";
    cache_->DetachWindow();
    thread_.current = true;
    Attach();

    cache_->LoadForUsers({L"carol"});
    EXPECT_EQ(IdsOf(*grid_->rows), (Ids{5001, 5004}));
    cache_->LoadForUsers({L"alice"});
    EXPECT_EQ(IdsOf(*grid_->rows), Range(1008, 1059, {1011, 1040}));
    EXPECT_TRUE(cache_->GetMemberText(12, header));
    EXPECT_EQ(header, L"Renamed\n(D:alice,D:bob,D:carol)");
    Paint();

    // Once applied, the mark is gone: the next window uses the cache again.
    cache_->DetachWindow();
    Attach();
    QueryCounter counter;
    cache_->LoadForUsers({L"alice"});
    EXPECT_EQ(counter.queries.size(), 3u) << testing::PrintToString(counter.queries);
    Paint();
}

// A refill or a replaced file may change any conversation, also one not
// shown now: the open window's reload reads each again from the store. When
// a closing window refuses it, the next window does.
TEST_F(HistoryCacheTest, ForgettingEverythingReadsConversationsNotShownAgainToo) {
    cache_->LoadForUsers({L"alice"});
    ASSERT_EQ(IdsOf(*grid_->rows), Range(1009, 1059, {1011}));
    cache_->LoadForUsers({L"carol"});
    ASSERT_EQ(IdsOf(*grid_->rows), (Ids{5001, 5002, 5004}));

    history_.Execute(L"update Messages set isdeleted = 1 where skype_id = 1040");
    cache_->ForgetEverything();
    EXPECT_EQ(grid_->rows, nullptr) << "the grid let go of the rows first";
    cache_->LoadForUsers({L"alice"});
    EXPECT_EQ(IdsOf(*grid_->rows), Range(1008, 1059, {1011, 1040}));
    Paint();

    history_.Execute(L"update Messages set isdeleted = 1 where skype_id = 5002");
    thread_.current = false;
    thread_.refusing = true;  // the window is closing
    cache_->ForgetEverything();
    cache_->DetachWindow();
    thread_.current = true;
    thread_.refusing = false;
    Attach();
    cache_->LoadForUsers({L"carol"});
    EXPECT_EQ(IdsOf(*grid_->rows), (Ids{5001, 5004}));
    Paint();
}

TEST_F(HistoryCacheTest, ForgottenConversationsAndMessagesDoNotComeBack) {
    cache_->LoadForUsers({L"alice", L"bob"});
    cache_->LoadForUsers({L"alice"});
    cache_->LoadAroundMessage(1005 + 1);
    cache_->OnSelectConversations({10}, statementstest::kAliceStart + 10 * kDay);

    cache_->ForgetMessages({1040, 1041, 2005});
    ASSERT_NE(grid_->rows, nullptr) << "the shown list comes back without them";
    Ids shown = IdsOf(*grid_->rows);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1040), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 1042), 1);

    history_.Execute(L"delete from Messages where conv_id = 10");
    cache_->ForgetConversations({10});
    EXPECT_EQ(grid_->rows, nullptr);
    EXPECT_FALSE(cache_->ShowCachedMessage(1005));
    cache_->OnSelectConversations({10}, statementstest::kAliceStart + 10 * kDay);
    EXPECT_TRUE(grid_->rows->empty());
    cache_->OnSelectConversations({11, 10}, statementstest::kBobStart);
    shown = IdsOf(*grid_->rows);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](int id) { return id >= 2001 && id <= 2030; }));
    Paint();
}

TEST_F(HistoryCacheTest, AOneToOneBandShowsTheDisplayNameAfterAFillAndForANewMessage) {
    cache_->LoadForUsers({L"alice"});
    ASSERT_NE(grid_->rows, nullptr);
    std::vector<std::wstring> bands;
    for (const auto& row : *grid_->rows)
        if (const auto* start = dynamic_cast<const DG_StartChatRow*>(row.get())) bands.push_back(start->conversationText);
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands, std::vector<std::wstring>(bands.size(), L"D:alice"));

    // A new day's first message opens a band of its own.
    cache_->AddMessage(NewMessage(10, 1062, kNow - kHour));
    const auto* start = dynamic_cast<const DG_StartChatRow*>(grid_->rows->back().get());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->messageId, 1062);
    EXPECT_EQ(start->conversationText, L"D:alice");
    Paint();

    // A one-to-one conversation the messenger reports afterwards.
    cache_->ClearCache();
    cache_->AddConversation(14);
    std::wstring text;
    EXPECT_TRUE(cache_->GetMemberText(14, text));
    EXPECT_EQ(text, L"D:carol");
}

TEST_F(HistoryCacheTest, HeaderTextsAndRows) {
    std::wstring text = L"unchanged";
    EXPECT_TRUE(cache_->GetMemberText(10, text));
    EXPECT_EQ(text, L"D:alice") << "one other member: the display name, as computed on demand";
    EXPECT_TRUE(cache_->GetMemberText(12, text));
    EXPECT_EQ(text, L"Art d'Eco\n(D:alice,D:bob,D:carol)");
    EXPECT_EQ(cache_->MakeMemberList({L"me"}), L")");
    EXPECT_EQ(cache_->MakeMemberList({}), L")");

    cache_->ClearCache();
    text = L"unchanged";
    EXPECT_FALSE(cache_->GetMemberText(10, text));
    EXPECT_EQ(text, L"D:alice") << "computed on demand: the display name";
    text = L"unchanged";
    EXPECT_FALSE(cache_->GetMemberText(99, text));
    EXPECT_EQ(text, L"unchanged");
    cache_->AddConversation(12);
    EXPECT_TRUE(cache_->GetMemberText(12, text));
    EXPECT_EQ(text, L"(D:alice,D:bob,D:carol)");

    struct Case {
        int direction;
        std::wstring sender;
        int flags;
        int kind;
        const char* rowClass;
    };
    const Case cases[] = {
        {kDirectionUndecided, L"me", 0, 0, "row"},
        {kDirectionUndecided, L"alice", 0, 1, "row"},
        {kDirectionOwn, L"alice", kRowCall, 0, "call"},
        {kDirectionOther, L"me", kRowStartsRun | kRowCall, 1, "start"},
    };
    for (const Case& c : cases) {
        MessageRecord record = NewMessage(10, 7, statementstest::kAliceStart);
        record.direction = c.direction;
        record.sender = c.sender;
        record.flags = c.flags;
        record.body = L"<b>bold</b> &amp; plain";
        auto row = cache_->MakeRow(record);
        EXPECT_EQ(row->kind, c.kind) << c.rowClass;
        const char* made = dynamic_cast<DG_StartChatRow*>(row.get())  ? "start"
                           : dynamic_cast<DG_CallChatRow*>(row.get()) ? "call"
                                                                      : "row";
        EXPECT_STREQ(made, c.rowClass);
        EXPECT_EQ(row->text, L"bold & plain");
        EXPECT_EQ(row->senderDisplay, L"D:" + c.sender);
        EXPECT_EQ(row->messageId, 7);
    }
    auto marker = cache_->MakeMarkerRow(kRowShowOlder, L"SHOW_OLDER");
    EXPECT_EQ(marker->text, L"SHOW_OLDER");
    EXPECT_EQ(marker->flags, kRowShowOlder);
    EXPECT_EQ(marker->kind, 1);
    EXPECT_EQ(marker->timeText, L"") << "a marker has no time, so no date of 1970";
}

// --- paging meets every visible message, in its place -----------------------

// The rows whose date band the list draws: each row measured as the grid
// measures it.
std::vector<int> BandRows(const RowList& rows) {
    const std::unique_ptr<HDC__, decltype(&DeleteDC)> dc(CreateCompatibleDC(nullptr), &DeleteDC);
    const ColorAttributes styles;
    std::vector<int> ids;
    for (const auto& row : rows) {
        row->Measure(dc.get(), RECT{0, 0, 400, 300}, &styles);
        if (row->GetExtra() > 0) ids.push_back(row->messageId);
    }
    return ids;
}

// The first row of each run (conversation and local day) of a list.
std::vector<int> RunStarts(const RowList& rows) {
    std::vector<int> ids;
    const DG_ROW* previous = nullptr;
    for (const auto& row : rows) {
        if (!previous || previous->conversationId != row->conversationId ||
            previous->localTime.tm_yday != row->localTime.tm_yday || previous->localTime.tm_year != row->localTime.tm_year)
            ids.push_back(row->messageId);
        previous = row.get();
    }
    return ids;
}

// Conversation 20 ("dave", alice writing): messages 7001, 7002, ... one
// every 10 s, except a block of them that share one second.
class PagingTest : public HistoryCacheTest {
protected:
    static constexpr int kConversation = 20;
    static constexpr int kFirstId = 7001;
    static constexpr std::int64_t kBase = 1700000000;  // 2023-11-14 22:13:20 UTC

    // `count` messages; the `shared` from the `newestShared`-th newest on
    // down share its second. They are written newest first, so their row ids
    // run against their message ids; in a block of more than 3 the second
    // message is deleted.
    void Write(int count, int shared, int newestShared) {
        count_ = count;
        blockLast_ = kFirstId + count - newestShared;
        blockFirst_ = blockLast_ - shared + 1;
        const int blockLast = blockLast_;
        std::wstring sql = L"begin; insert into Conversations (skype_id, identity, displayname, type) values (20, "
                           L"'dave', 'Dave', 1);";
        auto add = [&](int id) {
            const bool deleted = id == blockFirst_ + 1 && shared > 3;
            sql += L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, isdeleted) "
                   L"values ('m', 20, 2, " + std::to_wstring(id) + L", " + std::to_wstring(TimeOf(id)) + L", " +
                   std::to_wstring(TimeOf(id) / kDay * kDay) + L", " + (deleted ? L"1" : L"NULL") + L");";
        };
        for (int id = kFirstId; id < blockFirst_; ++id) add(id);
        for (int id = blockLast; id >= blockFirst_; --id) add(id);
        for (int id = blockLast + 1; id < kFirstId + count; ++id) add(id);
        history_.Execute(sql + L"commit;");
    }
    std::int64_t TimeOf(int id) const {
        const bool inBlock = id >= blockFirst_ && id <= blockLast_;
        return kBase + 10 * ((inBlock ? blockFirst_ : id) - kFirstId);
    }
    // The id of the n-th newest message written.
    int NthNewest(int n) const { return kFirstId + count_ - n; }

    // A message stored later than the others (the highest id) with the time
    // of `time`, handed to the cache as the event sink hands it.
    void Arrive(std::int64_t time) {
        const int id = kFirstId + count_ + 100;
        history_.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) "
                         L"values ('late', 20, 2, " + std::to_wstring(id) + L", " + std::to_wstring(time) + L", " +
                         std::to_wstring(time / kDay * kDay) + L")");
        MessageRecord record = NewMessage(kConversation, id, time);
        record.rowId = std::stoi(history_.Value(L"select id from Messages where skype_id = " + std::to_wstring(id)));
        cache_->AddMessage(record);
    }

    // The stored ids listed, in order; names the ones missing or extra.
    static void ExpectListed(const Ids& stored, const Ids& listed) {
        Ids missing, extra;
        for (int id : stored)
            if (std::find(listed.begin(), listed.end(), id) == listed.end()) missing.push_back(id);
        for (int id : listed)
            if (std::find(stored.begin(), stored.end(), id) == stored.end()) extra.push_back(id);
        EXPECT_EQ(listed, stored) << listed.size() << " listed of " << stored.size() << "; missing "
                                  << testing::PrintToString(missing) << ", extra " << testing::PrintToString(extra);
    }

    // Pages to the start and to the end as the grid does at its ends.
    void PageToBothEnds() {
        for (int pages = 0; pages < 20 && cache_->OnReachStart(true); ++pages) {}
        EXPECT_FALSE(cache_->OnReachStart(true)) << "paging older never ends";
        for (int pages = 0; pages < 20 && cache_->OnReachEnd(); ++pages) {}
        EXPECT_FALSE(cache_->OnReachEnd()) << "paging newer never ends";
    }
    // The store's visible messages of the conversation, oldest first.
    Ids Stored() const {
        Ids ids;
        for (const auto& row : history_.Rows(L"select skype_id from Messages where conv_id = 20 and isdeleted is null "
                                             L"order by skype_timestamp, id"))
            ids.push_back(std::stoi(row.front()));
        return ids;
    }

    int count_ = 0;
    int blockFirst_ = 0;
    int blockLast_ = 0;
};

TEST_F(PagingTest, EveryVisibleMessageIsListedInItsPlace) {
    enum class Then { ScrollFromNewest, JumpToTheSharedSecond, LateOlderThanLoaded, LateInsideLoaded, LateNewest };
    struct Case {
        const char* name;
        int count;
        int shared;
        int newestShared;  // 50: the first page's edge is the block's newest
        Then then;
    };
    const Case cases[] = {
        {"2 share the first page's edge", 109, 2, 50, Then::ScrollFromNewest},
        {"3 share the first page's edge", 109, 3, 49, Then::ScrollFromNewest},
        {"60 share a second across pages", 150, 60, 20, Then::ScrollFromNewest},
        {"2 share a second, calendar jump to it", 109, 2, 80, Then::JumpToTheSharedSecond},
        {"60 in a second, calendar jump to it", 150, 60, 40, Then::JumpToTheSharedSecond},
        {"late message older than every loaded row", 109, 3, 49, Then::LateOlderThanLoaded},
        {"late message inside the loaded rows", 109, 3, 49, Then::LateInsideLoaded},
        {"late message newest", 109, 3, 49, Then::LateNewest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history_.Execute(L"delete from Messages where conv_id = 20; delete from Conversations where skype_id = 20");
        cache_->ForgetConversations({kConversation});
        Write(c.count, c.shared, c.newestShared);
        if (c.then == Then::JumpToTheSharedSecond) {
            cache_->OnSelectConversations({kConversation}, TimeOf(blockFirst_));
        } else {
            cache_->LoadForUsers({L"dave"});
        }
        ASSERT_NE(grid_->rows, nullptr);
        if (c.then == Then::LateOlderThanLoaded) Arrive(TimeOf(NthNewest(78)));
        if (c.then == Then::LateInsideLoaded) Arrive(TimeOf(NthNewest(20)));
        if (c.then == Then::LateNewest) Arrive(TimeOf(NthNewest(1)) + 5);
        PageToBothEnds();
        ExpectListed(Stored(), IdsOf(*grid_->rows));
        EXPECT_EQ(BandRows(*grid_->rows), RunStarts(*grid_->rows));
        Paint();
    }
}

// Conversation 20 again: 130 messages every 20 minutes from 14 November
// 2023 21:00 local (20:00 UTC), so three local days (9, 72 and 49 messages)
// whose midnights are not UTC's; pages of 50 join inside the 15th.
TEST_F(PagingTest, ADayHeaderOnlyAboveTheFirstRowOfTheDayWhereverPagesJoin) {
    constexpr std::int64_t kStart = 1699992000;  // 2023-11-14 20:00 UTC
    std::wstring sql = L"begin; insert into Conversations (skype_id, identity, displayname, type) values (20, "
                       L"'dave', 'Dave', 1);";
    for (int i = 0; i < 130; ++i) {
        const std::int64_t time = kStart + i * 20 * 60;
        sql += L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date) values ('m', "
               L"20, 2, " + std::to_wstring(kFirstId + i) + L", " + std::to_wstring(time) + L", " +
               std::to_wstring(time / kDay * kDay) + L");";
    }
    history_.Execute(sql + L"commit;");
    const Ids firstOfEachDay = {kFirstId, kFirstId + 9, kFirstId + 81};

    struct Direction {
        const char* name;
        std::function<void()> open;
        std::function<bool()> page;
    };
    const Direction directions[] = {
        {"newest first, then older pages above", [&] { cache_->LoadForUsers({L"dave"}); },
         [&] { return cache_->OnReachStart(true); }},
        {"oldest first, then newer pages below", [&] { cache_->OnSelectConversations({kConversation}, kStart); },
         [&] { return cache_->OnReachEnd(); }},
    };
    for (const Direction& d : directions) {
        SCOPED_TRACE(d.name);
        cache_->ForgetConversations({kConversation});
        d.open();
        ASSERT_NE(grid_->rows, nullptr);
        ASSERT_LT(grid_->rows->size(), 130u);
        int pages = 0;
        while (d.page() && ++pages < 10) EXPECT_EQ(BandRows(*grid_->rows), RunStarts(*grid_->rows)) << pages;
        ASSERT_EQ(grid_->rows->size(), 130u);
        EXPECT_EQ(RunStarts(*grid_->rows), firstOfEachDay);
        EXPECT_EQ(BandRows(*grid_->rows), firstOfEachDay);
        Paint();
    }

    // A day's first message deleted: the next one carries the band.
    cache_->ForgetMessages({kFirstId + 9});
    ASSERT_NE(grid_->rows, nullptr);
    EXPECT_EQ(BandRows(*grid_->rows), (Ids{kFirstId, kFirstId + 10, kFirstId + 81}));
    Paint();
}

}  // namespace
