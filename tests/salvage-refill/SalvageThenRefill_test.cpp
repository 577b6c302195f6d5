// The salvage of a damaged history into the fresh one in its place, then the
// mirror's copy and refill from main.db, as the host runs them: what the user
// deleted or excluded before the damage stays so, and what only the damaged
// file still holds comes back under its contact and conversation.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AllowHistoryFlags.h"
#include "CDBTableMessage.h"
#include "DbConnection.h"
#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "HistoryDamageWatch.h"
#include "HistoryDb.h"
#include "HistoryNotices.h"
#include "HistorySalvage.h"
#include "HistorySetAside.h"
#include "MirrorWorld.h"
#include "Nardwell.h"
#include "PendingSalvage.h"
#include "RecordedPauses.h"
#include "SalvageThread.h"
#include "SeamFakes.h"
#include "SkypeInfo.h"
#include "StorePaths.h"
#include "StoreSeams.h"
#include "UniqueHandle.h"
#include "UnreadableMainDb.h"

namespace {

using testsupport::MainDbSchema;

constexpr std::int64_t T = MirrorWorld::kNewest;
constexpr std::int64_t kDay = MirrorWorld::kDay;
constexpr wchar_t kGroup[] = L"#kv.owner/$carol;1234abcd";

MirrorWorld::Options WithoutOwnerContact() {
    MirrorWorld::Options options;
    options.schema = MainDbSchema::V66;
    options.ownerContact = false;
    return options;
}

// An account whose history the mirror filled, then the user worked on: the
// dialog with carol (3) cleared, the owner's message 22 deleted, the group
// (2) kept out of the history from its message 23 on. Before that, the
// history got carol's messages 1001 to 1003 in the group, which the
// messenger has since pruned from main.db. The history is then damaged and
// set aside as the store does: kept beside a fresh history that notes its
// salvage.
class SalvageThenRefill : public testing::Test {
protected:
    void Start(const MirrorWorld::Options& options) {
        // Each account its own mirror, as each account's watcher has.
        m_table = std::make_unique<CDBTableMessage>();
        m_world = std::make_unique<MirrorWorld>(options);
        MirrorWorld& world = *m_world;
        world.AddStandardRows();
        world.Main().AddConversation({.id = 3, .identity = "carol", .type = 1, .displayname = "Carol"});
        for (const char* who : {"kv.owner", "carol"})
            world.Main().AddParticipant({.convoId = 3, .identity = std::string(who)});
        world.AddMessage(20, T - 3600, std::string("cleared later"), 3, "kv.owner");
        world.AddMessage(21, T - 1800);
        world.AddMessage(22, T - 600, std::string("deleted later"), 1, "kv.owner");
        m_mainConnection = std::make_unique<DbConnection>(world.MainDbPathUtf8());
        ASSERT_TRUE(Sync());
        ASSERT_EQ(world.HistoryMessageIds(), (std::vector<std::int64_t>{20, 21, 22}));
        world.HistorySql(L"delete from Conversations where skype_id = 3; "
                         L"update Messages set isdeleted = 1 where conv_id = 3; "
                         L"delete from ConversationsToUsers where convo_id = 3; "
                         L"update Messages set isdeleted = 1 where skype_id = 22; "
                         L"insert into UsersAllowHistory (name, is_allowed) values ('" +
                         std::wstring(kGroup) + L"', 0);" +
                         testsupport::WrittenMessagesSql(L"(1001, 'old news', 2, 3, " + std::to_wstring(T - 90 * kDay) +
                                                         L", null), (1002, 'older news', 2, 3, " +
                                                         std::to_wstring(T - 80 * kDay) +
                                                         L", null), (1003, 'oldest news', 2, 3, " +
                                                         std::to_wstring(T - 70 * kDay) + L", null)"));
        world.AddMessage(23, T - 300, std::string("to the group"), 2, "carol");
        ASSERT_TRUE(Sync());
        ASSERT_EQ(Value(L"select count(*) from Messages where skype_id = 23"), L"0") << "the exclusion did not hold";
    }

    // The history damaged on the page of `table`, set aside and a fresh one in its place.
    // The mirror's world, then its history's Users page damaged and set
    // aside with its note, as the store leaves it.
    void StartWithUsersPageSetAside(const MirrorWorld::Options& options) {
        Start(options);
        if (HasFatalFailure()) return;
        DamageAndSetAside(L"Users");
    }

    void DamageAndSetAside(const wchar_t* table) {
        ASSERT_TRUE(MoveFileW(History().c_str(), Kept().c_str()));
        testsupport::ScribbleTablePage(Kept(), table);
        CreateStoreHistoryDb(History());
        testsupport::ExecuteHistorySql(History(), PendingSalvageNotes(Kept()));
    }

    SalvageOutcome Salvage(bool recovery) {
        const enginetest::SalvageLibrary library(recovery);
        return SalvageDamagedHistory(library.Functions(), Kept(), History(),
                                     {PendingSalvageRemoval(Kept()), SalvageGuardsRelease(Kept()), {}});
    }

    bool Sync() { return m_table->SincData(*m_mainConnection); }
    bool Refill() {
        m_table->RequestRefill();
        return Sync();
    }

    std::wstring History() const { return m_world->HistoryPath(); }
    std::wstring Kept(int number = 1) const { return KeptDamagedPath(History(), number); }
    std::wstring Value(const std::wstring& sql) const { return m_world->HistoryValue(sql); }

    // What the user deleted or excluded before the damage is so after the
    // refill, and what only the kept file held is back.
    void ExpectTheUsersHistory() const {
        EXPECT_EQ(Value(L"select group_concat(skype_id || ':' || ifnull(isdeleted, 'shown'), ' ') from "
                        L"(select * from Messages where skype_id in (20, 21, 22, 1001) order by skype_id)"),
                  L"20:1 21:shown 22:1 1001:shown");
        EXPECT_EQ(Value(L"select count(*) from Messages where skype_id = 23"), L"0")
            << "the mirror copied a message of the excluded group";
    }

    testsupport::RecordedPauses m_pauses;
    std::unique_ptr<MirrorWorld> m_world;
    std::unique_ptr<CDBTableMessage> m_table;
    std::unique_ptr<DbConnection> m_mainConnection;
};

// The Users page is lost, with the row of every author: the deleted
// messages (20 in the cleared dialog, 22 in another) stay deleted though
// main.db still holds them, and the cleared dialog stays gone. Both shapes of
// main.db: in a version 66 file the owner is no contact, so the owner's
// messages name an author only the lost page named.
TEST_F(SalvageThenRefill, MessagesTheUserDeletedStayDeletedAndAClearedConversationStaysGone) {
    const struct {
        const char* name;
        MirrorWorld::Options options;
    } shapes[] = {{"version 70 main.db", {}}, {"version 66 main.db without the owner's contact row", WithoutOwnerContact()}};
    for (const auto& shape : shapes) {
        for (const bool recovery : {false, true}) {
            SCOPED_TRACE(std::string(shape.name) + ", " + enginetest::SalvageWayName(recovery));
            StartWithUsersPageSetAside(shape.options);
            if (HasFatalFailure()) return;

            const SalvageOutcome salvaged = Salvage(recovery);
            ASSERT_TRUE(salvaged.ran);
            EXPECT_TRUE(salvaged.guardsIn);
            EXPECT_TRUE(Refill());

            EXPECT_EQ(Value(L"select group_concat(skype_id || ':' || ifnull(isdeleted, 'shown'), ' ') from "
                            L"(select * from Messages where skype_id in (20, 21, 22) order by skype_id)"),
                      L"20:1 21:shown 22:1");
            EXPECT_EQ(Value(L"select count(*) from Conversations where skype_id = 3"), L"0")
                << "the cleared dialog came back";
            EXPECT_EQ(Value(L"select count(*) from Messages where conv_id = 3 and isdeleted is null"), L"0");
        }
    }
}

// Messages main.db no longer holds, whose contact's or conversation's row
// was on the lost page, are taken over; the refill brings those rows back
// from main.db, so they are shown under their contact and conversation.
TEST_F(SalvageThenRefill, MessagesOnlyTheDamagedFileHoldsComeBackUnderTheirContactAndConversation) {
    for (const wchar_t* lost : {L"Users", L"Conversations"}) {
        for (const bool recovery : {false, true}) {
            SCOPED_TRACE(std::string(lost == std::wstring(L"Users") ? "Users" : "Conversations") + " page lost, " +
                         enginetest::SalvageWayName(recovery));
            Start({});
            if (HasFatalFailure()) return;
            DamageAndSetAside(lost);
            if (HasFatalFailure()) return;

            const SalvageOutcome salvaged = Salvage(recovery);
            ASSERT_TRUE(salvaged.ran);
            EXPECT_EQ(Value(L"select count(*) from Messages where skype_id > 1000"), L"3");
            EXPECT_TRUE(Refill());

            EXPECT_EQ(Value(L"select group_concat(m.skype_id || ':' || u.name || ':' || c.identity, ' ') from "
                            L"(select * from Messages where skype_id > 1000 order by skype_id) m "
                            L"join Users u on u.skype_id = m.sender_id join Conversations c on c.skype_id = m.conv_id"),
                      L"1001:carol:" + std::wstring(kGroup) + L" 1002:carol:" + kGroup + L" 1003:carol:" + kGroup);
        }
    }
}

// The same with one page of main.db's contacts unreadable: taken-over
// messages whose author's row main.db can read are shown at once (the
// page holds only people who never wrote), or, where the page holds their
// author, once it can be read again; main.db no longer holds those
// messages, so nothing else names him.
TEST_F(SalvageThenRefill, TakenOverMessagesAreShownWhereverMainDbCanReadTheirAuthor) {
    const struct {
        const char* name;
        std::int64_t rowHeld;  // a contact of the damaged leaf
        bool shownAtOnce;
    } pages[] = {{"a page of contacts who never wrote", 450, true}, {"the page of their author", 3, false}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        testsupport::HandTicks ticks;
        Start({});
        if (HasFatalFailure()) return;
        m_world->Main().Execute(
            "with recursive n(i) as (select 100 union all select i + 1 from n where i < 499) "
            "insert into Contacts (id, skypename, displayname, isauthorized) select i, 'idle' || i, 'Idle ' || i, 1 "
            "from n");
        m_world->Main().Close();
        const std::string sound = testsupport::ReadFileBytes(m_world->MainDbPath());
        const testsupport::MessagesLeaf leaf =
            testsupport::ScribbleTableLeafHolding(m_world->MainDbPath(), L"Contacts", page.rowHeld);
        ASSERT_EQ(leaf.lowest <= 3, !page.shownAtOnce) << "the page of idle contacts holds carol";
        DamageAndSetAside(L"Users");
        if (HasFatalFailure()) return;

        const SalvageOutcome salvaged = Salvage(false);
        ASSERT_TRUE(salvaged.ran);
        EXPECT_EQ(Value(L"select count(*) from Messages where skype_id > 1000"), L"3");
        EXPECT_TRUE(Refill());
        const std::wstring shown =
            L"select count(*) from Messages m join Users u on u.skype_id = m.sender_id join Conversations c on "
            L"c.skype_id = m.conv_id where m.skype_id > 1000";
        EXPECT_EQ(Value(shown), page.shownAtOnce ? L"3" : L"0");
        const long long unreadable = std::min(leaf.highest, 499LL) - std::max(leaf.lowest, 100LL) + 1;
        EXPECT_EQ(Value(L"select count(*) from Users where skype_id between 100 and 499"),
                  std::to_wstring(400 - unreadable))
            << "contacts main.db can read are missing";

        testsupport::WriteFileBytes(m_world->MainDbPath(), sound);
        ticks.Advance(UnreadableMainDb::kLongestDelay);
        EXPECT_TRUE(Sync());
        EXPECT_EQ(Value(shown), L"3");
        EXPECT_EQ(Value(L"select group_concat(name) from Users where skype_id = 3"), L"carol");
        EXPECT_EQ(Value(L"select count(*) from Users where skype_id between 100 and 499"), L"400");
    }
}

// A take-over kept waiting past its wait by another connection's write lock
// ends before anything went in, the exclusions included: the mirror, asked to
// refill meanwhile, copies nothing until a take-over has brought them, and
// then nothing of the group the user excluded.
TEST_F(SalvageThenRefill, TheMirrorCopiesNothingOfAnExcludedConversationBeforeTheExclusionsAreIn) {
    for (const bool recovery : {false, true}) {
        SCOPED_TRACE(enginetest::SalvageWayName(recovery));
        StartWithUsersPageSetAside({});
        if (HasFatalFailure()) return;
        m_world->AddMessage(24, T - 60, std::string("still to the group"), 2, "carol");

        SalvageOutcome unfinished;
        {
            const enginetest::SalvageLibrary library(recovery);
            const testsupport::BusyWaitsPassAtOnce waits;
            std::unique_ptr<testsupport::HistoryDbLock> writer;
            seams::SetSalvageRecoveredObserver([&](const std::wstring&) {
                writer = std::make_unique<testsupport::HistoryDbLock>(History(),
                                                                      testsupport::HistoryDbLock::Kind::Reserved);
            });
            unfinished = SalvageDamagedHistory(
                library.Functions(), Kept(), History(),
                {PendingSalvageRemoval(Kept()), SalvageGuardsRelease(Kept()), [&] {
                     if (writer && waits.WaitedMs() >= kSalvageLockWaitMs) writer.reset();
                     return false;
                 }});
            seams::SetSalvageRecoveredObserver({});
        }
        ASSERT_TRUE(unfinished.unfinished);
        ASSERT_FALSE(unfinished.guardsIn);

        EXPECT_FALSE(Refill());
        EXPECT_TRUE(m_table->WantsAnotherTry()) << "the held copy is not tried again";
        EXPECT_EQ(Value(L"select count(*) from Messages"), L"0");

        const SalvageOutcome finished = Salvage(recovery);
        ASSERT_TRUE(finished.ran);
        ASSERT_TRUE(finished.guardsIn);
        EXPECT_TRUE(Refill());
        EXPECT_EQ(Value(L"select count(*) from Messages where skype_id in (21, 1001)"), L"2");
        EXPECT_EQ(Value(L"select count(*) from Messages where skype_id in (23, 24)"), L"0")
            << "the mirror copied messages of the excluded group";
    }
}

// The store opened on the fresh history as the host opens it, with the
// watch that serves the mirror's words to it; what the store tells is kept.
class SalvageWithTheStore : public SalvageThenRefill {
protected:
    void SetUp() override {
        CheckSqliteLibrary(enginetest::BinFolder());
        SetHistoryNoticeSink([this](const HistoryNotice& notice) {
            std::lock_guard<std::mutex> guard(m_toldLock);
            m_told.push_back(notice.text);
            SetEvent(m_toldEvent.Get());
        });
        m_watch = std::make_unique<HistoryDamageWatch>();
        // The take-over's retry delay runs on the store's clock that does
        // not go back: here it follows the time of day the test moves.
        seams::SetTickClock([this] { return static_cast<std::uint64_t>(m_now.load()) * 1000; });
    }
    void TearDown() override {
        m_watch.reset();
        seams::SetTickClock({});
        WaitForSalvageThreads();
        UnLoadNardwell();
        SetHistoryNoticeSink({});
    }

    void OpenStore() {
        SetDbPath(History());
        LoadNardwell(nullptr);
    }
    std::vector<std::wstring> Told() {
        std::lock_guard<std::mutex> guard(m_toldLock);
        return m_told;
    }
    bool WasTold(const std::wstring& words) {
        for (const std::wstring& text : Told())
            if (text.find(words) != std::wstring::npos) return true;
        return false;
    }
    // The mirror copies as its watcher does while a salvage's guard holds
    // it (again after each pause, 30 s of the store's clock later), until
    // the store tells `words`; false when it has not after the bound.
    bool SyncUntilTold(const std::wstring& words) {
        for (int round = 0; round < 60; ++round) {
            if (WasTold(words)) return true;
            m_now += 30;
            m_world->SetNow(m_now);
            EXPECT_FALSE(Sync()) << "copied while the guard held";
            WaitForSingleObject(m_toldEvent.Get(), 500);
        }
        return WasTold(words);
    }

    // The same until a copy goes through.
    bool SyncUntilCopied() {
        for (int round = 0; round < 60; ++round) {
            if (Sync()) return true;
            WaitForSingleObject(m_toldEvent.Get(), 500);
        }
        return false;
    }

    // Read by the watch's thread too.
    std::atomic<std::int64_t> m_now{MirrorWorld::kNow};
    std::mutex m_toldLock;
    std::vector<std::wstring> m_told;
    UniqueHandle m_toldEvent{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::unique_ptr<HistoryDamageWatch> m_watch;
};

constexpr wchar_t kTakenUpAgain[] = L" was taken up again now.";

// The guard's delete fails (a trigger stands in for a failing disk) where
// the note goes: with the salvage's commit (which lets the mirror in just
// before), or at the open that finds the kept file gone. The note stays
// with its guard, so the salvage is not lost. Once the disk writes again,
// the mirror, held, has the store take the note up again, and copies.
TEST_F(SalvageWithTheStore, ANoteWhoseGuardCouldNotBeRemovedStaysAndIsTakenUpAgain) {
    for (const bool keptGone : {false, true}) {
        SCOPED_TRACE(keptGone ? "the kept file gone" : "the kept file there");
        StartWithUsersPageSetAside({});
        if (HasFatalFailure()) return;
        if (keptGone) {
            ASSERT_TRUE(DeleteFileW(Kept().c_str()));
        }
        testsupport::ExecuteHistorySql(
            History(), L"create table refused (x); insert into refused values (1); "
                       L"create trigger refuse_guard_delete before delete on salvage_guards_pending "
                       L"when exists (select 1 from refused) begin select raise(abort, 'disk I/O error'); end;");

        OpenStore();
        WaitForSalvageThreads();
        EXPECT_EQ(Value(L"select count(*) from salvage_guards_pending"), L"1");
        EXPECT_EQ(Value(L"select count(*) from pending_salvage"), L"1") << "the note went without its guard";

        testsupport::ExecuteHistorySql(History(), L"delete from refused");
        ASSERT_TRUE(SyncUntilCopied()) << "the mirror stays held: the note was not taken up again";
        WaitForSalvageThreads();
        EXPECT_TRUE(Refill());
        if (keptGone) {
            EXPECT_EQ(Value(L"select count(*) from Messages where skype_id = 21"), L"1");
        } else {
            ExpectTheUsersHistory();
            EXPECT_TRUE(WasTold(Kept() + kTakenUpAgain)) << testing::PrintToString(Told());
        }
        EXPECT_EQ(Value(L"select count(*) from pending_salvage"), L"0");
        EXPECT_EQ(Value(L"select count(*) from salvage_guards_pending"), L"0");
        UnLoadNardwell();
    }
}

// A guard whose note is gone (a removal that failed half way before) holds
// nothing: the mirror copies, and the store's open drops the guard.
TEST_F(SalvageWithTheStore, AGuardWithoutItsNoteHoldsNothingAndGoesAtTheOpen) {
    const struct {
        const char* name;
        const wchar_t* sql;
    } cases[] = {
        {"the note's row gone", L"delete from pending_salvage"},
        {"the notes' table gone", L"drop table pending_salvage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithUsersPageSetAside({});
        if (HasFatalFailure()) return;
        testsupport::ExecuteHistorySql(History(), c.sql);

        EXPECT_TRUE(Refill()) << "held by a guard without its note";
        EXPECT_EQ(Value(L"select count(*) from Messages where skype_id = 21"), L"1");
        OpenStore();
        WaitForSalvageThreads();
        EXPECT_EQ(Value(L"select count(*) from salvage_guards_pending"), L"0");
        UnLoadNardwell();
    }
}

// A guard the mirror cannot read (here a table of a module this SQLite
// lacks; a lock held past the wait does the same) counts as held: nothing
// is copied, and the copy is tried again.
TEST_F(SalvageThenRefill, AGuardCheckThatFailsCountsAsHeld) {
    StartWithUsersPageSetAside({});
    if (HasFatalFailure()) return;
    testsupport::ExecuteHistorySql(History(), L"drop table salvage_guards_pending; pragma writable_schema = 1; "
                                              L"insert into sqlite_master values ('table', 'salvage_guards_pending', "
                                              L"'salvage_guards_pending', 0, 'create virtual table "
                                              L"salvage_guards_pending using no_such_module(kept_file)'); "
                                              L"pragma writable_schema = 0;");

    EXPECT_FALSE(Refill());
    EXPECT_TRUE(m_table->WantsAnotherTry()) << "the held copy is not tried again";
    EXPECT_EQ(Value(L"select count(*) from Messages"), L"0") << "copied while the guard could not be read";
}

// A take-over left unfinished (the kept file held by another program) is
// taken up again while the host runs, once the mirror finds itself held:
// it finishes once the file is free, and the mirror copies. The user is
// told that it is tried again, then once that it went in.
TEST_F(SalvageWithTheStore, AnUnfinishedTakeOverIsTakenUpAgainWithoutARestart) {
    StartWithUsersPageSetAside({});
    if (HasFatalFailure()) return;
    {
        const UniqueHandle held(CreateFileW(Kept().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        OpenStore();
        WaitForSalvageThreads();
        ASSERT_EQ(Told().size(), 1u);
        EXPECT_NE(Told()[0].find(L"it is tried again while Kelvarin runs"), std::wstring::npos)
            << testing::PrintToString(Told()[0]);
        // Held meanwhile, the mirror asks in vain: told nothing more.
        EXPECT_FALSE(Sync());
    }
    ASSERT_TRUE(SyncUntilTold(Kept() + kTakenUpAgain)) << "the take-over was not taken up again";
    WaitForSalvageThreads();
    EXPECT_TRUE(Refill());
    ExpectTheUsersHistory();
    const auto told = Told();
    ASSERT_EQ(told.size(), 2u) << testing::PrintToString(told);
    EXPECT_NE(told[1].find(Kept()), std::wstring::npos) << testing::PrintToString(told[1]);
}

// The fresh history that notes a salvage still to come is found damaged in
// its turn at the next start and set aside as a second kept file: both kept
// files are taken over into the next fresh history, so what the user
// deleted or excluded before the first damage stays so. A damaged history
// is no source to trust: a note in it that names no kept file of this
// history (another account's history, a path that is not there) is neither
// taken over nor told of.
TEST_F(SalvageWithTheStore, ASecondDamageWhileASalvageIsPendingTakesOverBothKeptFiles) {
    const struct {
        const char* name;
        const wchar_t* foreign;  // noted too, beside the history; null: nothing more noted
        bool made;
    } cases[] = {
        {"its own kept file noted", nullptr, false},
        {"another account's history noted too", L"other-account.db", true},
        {"a file that is not there noted too", L"nowhere.damaged.db", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithUsersPageSetAside({});
        if (HasFatalFailure()) return;
        const std::wstring history = History();
        const std::wstring foreign =
            c.foreign ? history.substr(0, history.find_last_of(L"\\/") + 1) + c.foreign : std::wstring();
        if (c.made) {
            CreateStoreHistoryDb(foreign);
            testsupport::ExecuteHistorySql(foreign, testsupport::WrittenMessagesSql(L"(4242, 'not ours', 1, 1, " +
                                                                             std::to_wstring(T) + L", null)"));
        }
        if (c.foreign) testsupport::ExecuteHistorySql(History(), PendingSalvageNotes(foreign));
        testsupport::ScribbleTablePage(History(), L"info");

        OpenStore();
        WaitForSalvageThreads();

        ASSERT_TRUE(testsupport::FileExists(Kept(2))) << "the damaged fresh history was not set aside";
        EXPECT_TRUE(Refill());
        ExpectTheUsersHistory();
        EXPECT_EQ(Value(L"select count(*) from pending_salvage"), L"0");
        EXPECT_EQ(Value(L"select count(*) from salvage_guards_pending"), L"0");
        EXPECT_TRUE(WasTold(Kept(1) + kTakenUpAgain)) << testing::PrintToString(Told());
        if (c.foreign) {
            EXPECT_EQ(Value(L"select count(*) from Messages where skype_id = 4242"), L"0")
                << "taken over from a file the damaged history named";
            EXPECT_FALSE(WasTold(foreign)) << testing::PrintToString(Told());
        }
        UnLoadNardwell();
        std::lock_guard<std::mutex> guard(m_toldLock);
        m_told.clear();
    }
}

// The user's choices through a damage, the salvage and the refill, with the
// history window's name cache reloaded before, during or after the
// take-over; a reload keeps the names cached from the history set aside
// (the names are not emptied first on every reload). Before the damage the
// user kept the dialog with bob out of the history, kept carol's out too
// and renamed the bookmark of bob's message 21; at the reload, carol's
// dialog is allowed again. Bob's dialog stays excluded and the mirror copies
// none of its messages, neither while the take-over runs nor after.
class UserChoicesThroughSalvage : public SalvageWithTheStore {
protected:
    void StartWithChoices() {
        m_table = std::make_unique<CDBTableMessage>();
        m_world = std::make_unique<MirrorWorld>(MirrorWorld::Options{});
        MirrorWorld& world = *m_world;
        world.AddStandardRows();
        world.Main().AddConversation({.id = 3, .identity = "carol", .type = 1, .displayname = "Carol"});
        for (const char* who : {"kv.owner", "carol"})
            world.Main().AddParticipant({.convoId = 3, .identity = std::string(who)});
        world.AddMessage(21, T - 1800);
        world.AddMessage(30, T - 1200, std::string("to carol"), 3, "kv.owner");
        m_mainConnection = std::make_unique<DbConnection>(world.MainDbPathUtf8());
        ASSERT_TRUE(Sync());
        world.HistorySql(L"insert into UsersAllowHistory (name, is_allowed) values ('bob', 0), ('carol', 0); "
                         L"insert into Bookmarks (message_id, body) values (21, 'renamed by the user');");
        // The window's names, from the sound history.
        OpenStore();
        m_names = std::make_unique<SkypeInfo>(m_skype.Get());
        m_names->LoadNames();
        ASSERT_EQ(m_names->AllowFlag(L"carol"), false);
        UnLoadNardwell();
        DamageAndSetAside(L"Users");
        // Written to bob while the history is set aside.
        world.AddMessage(40, T - 60, std::string("to bob meanwhile"), 1, "kv.owner");
    }

    void ReloadAndAllowCarol() {
        m_names->LoadNames();
        AllowHistoryFlags(*m_names).SetAllowed(L"carol", true);
    }

    fakemessenger::Ptr<fakemessenger::FakeSkype> m_skype = fakemessenger::MakeSkype(L"kv.owner");
    std::unique_ptr<SkypeInfo> m_names;
};

TEST_F(UserChoicesThroughSalvage, TheFreshHistoryHoldsTheUsersChoicesAndTheMirrorCopiesNothingExcluded) {
    enum class Moment { Before, During, After };
    const struct {
        const char* name;
        Moment moment;
    } cases[] = {
        {"names reloaded before the take-over copies", Moment::Before},
        {"names reloaded while it copies the messages", Moment::During},
        {"names reloaded after it", Moment::After},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithChoices();
        if (HasFatalFailure()) return;
        const UniqueHandle reached(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const UniqueHandle proceed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // The take-over waits at the moment until the window has reloaded.
        const auto holdHere = [&] {
            SetEvent(reached.Get());
            WaitForSingleObject(proceed.Get(), 60000);
        };
        if (c.moment == Moment::Before) seams::SetSalvageRecoveredObserver([&](const std::wstring&) { holdHere(); });
        if (c.moment == Moment::During)
            seams::SetSalvageTableCopyObserver([&](const std::wstring& table) {
                if (table == L"Messages") holdHere();
            });
        // A write the take-over's transaction keeps waiting lets it go on
        // and goes in once the take-over has been told.
        m_pauses.OnPause([&](std::size_t number) {
            if (number != 1) return;
            SetEvent(proceed.Get());
            for (int round = 0; round < 60 && !WasTold(Kept()); ++round)
                WaitForSingleObject(m_toldEvent.Get(), 500);
        });

        OpenStore();
        if (c.moment != Moment::After) {
            ASSERT_EQ(WaitForSingleObject(reached.Get(), 60000), WAIT_OBJECT_0) << "the take-over never got there";
            EXPECT_FALSE(Sync()) << "the mirror copied while the take-over ran";
            ReloadAndAllowCarol();
            SetEvent(proceed.Get());
        }
        WaitForSalvageThreads();
        seams::SetSalvageRecoveredObserver({});
        seams::SetSalvageTableCopyObserver({});
        m_pauses.OnPause({});
        if (c.moment == Moment::After) ReloadAndAllowCarol();

        EXPECT_EQ(Value(L"select group_concat(name || ':' || is_allowed, ' ') from "
                        L"(select * from UsersAllowHistory where name in ('bob', 'carol') order by name)"),
                  L"bob:0 carol:1");
        EXPECT_EQ(Value(L"select body from Bookmarks where message_id = 21"), L"renamed by the user");
        m_world->AddMessage(41, T - 30, std::string("to carol again"), 3, "kv.owner");
        m_world->AddMessage(42, T - 20, std::string("to bob after"), 1, "kv.owner");
        EXPECT_TRUE(Refill());
        EXPECT_EQ(Value(L"select group_concat(skype_id, ' ') from "
                        L"(select skype_id from Messages where skype_id in (40, 41, 42) order by skype_id)"),
                  L"41")
            << "the mirror copied a message of bob's excluded dialog, or none of carol's allowed again";
        UnLoadNardwell();
        m_names.reset();
    }
}

// A take-over that fails for a lasting reason (the kept file held by another
// program) while the mirror, held, asks for it again on each copy (every
// 30 s here, for an hour of the store's clock): its recovery is redone on a
// growing delay, a few times, not on every copy; the user is told once, and
// what holds it. Once the file is free, the next try goes in and is told.
TEST_F(SalvageWithTheStore, ATakeOverThatKeepsFailingIsTriedAgainOnAGrowingDelay) {
    StartWithUsersPageSetAside({});
    if (HasFatalFailure()) return;
    // The mirror's word is served here, step by step, by the store's handler.
    m_watch.reset();
    std::atomic<int> recoveries{0};
    seams::SetSalvageRecoveredObserver([&](const std::wstring&) { ++recoveries; });
    const auto copyAfter30s = [this] {
        m_now += 30;
        m_world->SetNow(m_now);
        const bool copied = Sync();
        TakeUpPendingSalvagesAgain();
        WaitForSalvageThreads();
        return copied;
    };
    {
        const UniqueHandle held(CreateFileW(Kept().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        OpenStore();
        WaitForSalvageThreads();
        for (int step = 0; step < 120; ++step) EXPECT_FALSE(copyAfter30s()) << "copied while held";
        EXPECT_GE(recoveries.load(), 3) << "not tried again";
        EXPECT_LE(recoveries.load(), 8) << "a lasting failure redone on the mirror's every copy";
        const auto told = Told();
        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
        EXPECT_NE(told[0].find(L"the kept file could not be opened; another program may hold it"), std::wstring::npos)
            << testing::PrintToString(told[0]);
    }
    for (int step = 0; step < 60 && !WasTold(Kept() + kTakenUpAgain); ++step) copyAfter30s();
    seams::SetSalvageRecoveredObserver({});
    EXPECT_TRUE(WasTold(Kept() + kTakenUpAgain)) << "not taken over once the file was free";
    EXPECT_TRUE(Refill());
    ExpectTheUsersHistory();
    EXPECT_EQ(Told().size(), 2u) << testing::PrintToString(Told());
}

}  // namespace
