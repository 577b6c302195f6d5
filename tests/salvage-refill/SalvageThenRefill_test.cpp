// The salvage of a damaged history into the fresh one in its place, then the
// mirror's copy and refill from main.db, as the host runs them: what the user
// deleted or excluded before the damage stays so, and what only the damaged
// file still holds comes back under its contact and conversation.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CDBTableMessage.h"
#include "DbConnection.h"
#include "EngineTestSupport.h"
#include "HistoryDb.h"
#include "HistorySalvage.h"
#include "HistorySetAside.h"
#include "MirrorWorld.h"
#include "PendingSalvage.h"
#include "RecordedPauses.h"
#include "StoreSeams.h"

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
    std::wstring Kept() const { return KeptDamagedPath(History(), 1); }
    std::wstring Value(const std::wstring& sql) const { return m_world->HistoryValue(sql); }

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
            Start(shape.options);
            if (HasFatalFailure()) return;
            DamageAndSetAside(L"Users");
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

// A take-over kept waiting past its wait by another connection's write lock
// ends before anything went in, the exclusions included: the mirror, asked to
// refill meanwhile, copies nothing until a take-over has brought them, and
// then nothing of the group the user excluded.
TEST_F(SalvageThenRefill, TheMirrorCopiesNothingOfAnExcludedConversationBeforeTheExclusionsAreIn) {
    for (const bool recovery : {false, true}) {
        SCOPED_TRACE(enginetest::SalvageWayName(recovery));
        Start({});
        if (HasFatalFailure()) return;
        DamageAndSetAside(L"Users");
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

}  // namespace
