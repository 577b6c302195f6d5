#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CDBTableMessage.h"
#include "CopyFailureSignal.h"
#include "CopyFaults.h"
#include "DbConnection.h"
#include "FakeSpecificEvent.h"
#include "HistoryDamageSignal.h"
#include "HistoryDb.h"
#include "MessengerReadSignal.h"
#include "MirrorWorld.h"
#include "OneMessageMirror.h"
#include "SeamFakes.h"
#include "TempDir.h"
#include "UniqueHandle.h"
#include "UnreadableMainDb.h"

using Ids = std::vector<std::int64_t>;
using Calls = std::vector<FakeSpecificEvent::Call>;
using messenger_read_signal::Part;
using Parts = std::vector<Part>;

namespace {

constexpr std::int64_t T = MirrorWorld::kNewest;

// What the plug-in hears: one event per part of main.db.
class UnreadWords {
public:
    UnreadWords() {
        for (const Part part : messenger_read_signal::kParts) m_signals.push_back(messenger_read_signal::Open(part));
    }
    // The parts told since the last look.
    Parts Heard() const {
        Parts heard;
        for (std::size_t i = 0; i < m_signals.size(); ++i)
            if (WaitForSingleObject(m_signals[i].Get(), 0) == WAIT_OBJECT_0)
                heard.push_back(messenger_read_signal::kParts[i]);
        return heard;
    }

private:
    std::vector<UniqueHandle> m_signals;
};

// The account with message 12 and the mirror's message table.
struct ReadFailureMirror : OneMessageMirror {
    FakeSpecificEvent events;

    ReadFailureMirror() { table.SetSpecificEvent(&events); }
    // Lets go of main.db, so its bytes can be changed.
    void CloseMain() { world.Main().Close(); }
    void OpenMain() { world.Main() = testsupport::MainDb::Open(world.MainDbPath()); }
};

// What keeps the copy from reading a part of main.db.
struct UnreadCase {
    const char* name;
    // Rows main.db holds before the first copy.
    std::function<void(ReadFailureMirror&)> before;
    // Rows the messenger writes before each troubled copy, beside a message.
    std::function<void(ReadFailureMirror&, int round)> written;
    // Damages the closed, sound main.db at the path.
    std::function<void(const std::wstring& mainDb)> damage;
    // Or a statement made to fail, each troubled copy.
    std::optional<copy_faults::Read> fault;
    Part told;
    bool messagesCopied;
    // A history query that gives "1" once the part was read again.
    const wchar_t* mended = L"select 1";
};

void Nothing(ReadFailureMirror&) {}
void NothingMore(ReadFailureMirror&, int) {}

// 400 more contacts (ids 100 to 499), none of whom writes: their rows fill
// several pages of main.db's Contacts.
void ManyContacts(ReadFailureMirror& run) {
    run.world.Main().Execute(
        "with recursive n(i) as (select 100 union all select i + 1 from n where i < 499) "
        "insert into Contacts (id, skypename, displayname, isauthorized) "
        "select i, 'added' || i, 'Added ' || i, 1 from n");
}

}  // namespace

// A part of main.db the copy cannot read (a damaged page, a statement that
// fails): where it only refreshes facts, the messages are copied all the
// same and the part is told once; where it is the messages, that is told,
// nothing counts as copied, and the copy is due again. Once the part is read
// again the messages are all there, and trouble that comes back is told
// again.
TEST(MirrorReadFailures, APartOfMainDbThatCannotBeReadIsToldOnceAndHoldsBackNoMessageItCanRead) {
    const UnreadCase cases[] = {
        {"a damaged page of contacts who write nothing (the users' authorisation reads them)", ManyContacts,
         NothingMore,
         [](const std::wstring& mainDb) { testsupport::ScribbleTableLeafHolding(mainDb, L"Contacts", 300); },
         std::nullopt, Part::Contacts, true},
        {"the step of new participant rows fails",
         Nothing,
         [](ReadFailureMirror& run, int round) {
             run.world.Main().AddParticipant({.convoId = 1, .identity = round == 0 ? "carol" : "+15550100"});
         },
         nullptr, copy_faults::Read::NewParticipants, Part::Members, true,
         L"select count(*) from ConversationsToUsers where convo_id = 1 and user_id = 3"},
        {"a damaged page of messages", Nothing, NothingMore,
         [](const std::wstring& mainDb) { testsupport::ScribbleTablePage(mainDb, L"Messages"); }, std::nullopt,
         Part::Messages, false},
        {"the step of the messages fails", Nothing, NothingMore, nullptr, copy_faults::Read::CopiedMessages,
         Part::Messages, false},
    };
    for (const UnreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HandTicks ticks;
        const UnreadWords words;
        ReadFailureMirror run;
        c.before(run);
        ASSERT_TRUE(run.Sync());
        ASSERT_EQ(words.Heard(), Parts{});

        run.world.AddMessage(13, T + 1);
        c.written(run, 0);
        run.CloseMain();
        const std::string sound = testsupport::ReadFileBytes(run.world.MainDbPath());
        if (c.damage) c.damage(run.world.MainDbPath());
        if (c.fault) copy_faults::FailOnce(*c.fault);
        EXPECT_EQ(run.Sync(), c.messagesCopied);
        EXPECT_EQ(run.table.WantsAnotherTry(), !c.messagesCopied) << "whether the copy is tried again";
        EXPECT_EQ(words.Heard(), Parts{c.told});
        EXPECT_EQ(run.world.HistoryMessageIds(), c.messagesCopied ? (Ids{12, 13}) : (Ids{12}));
        EXPECT_EQ(run.events.Calls(), c.messagesCopied ? (Calls{{12, 13}}) : Calls{});

        if (c.fault) copy_faults::FailOnce(*c.fault);  // the damage lasts
        EXPECT_EQ(run.Sync(), c.messagesCopied);
        EXPECT_EQ(words.Heard(), Parts{}) << "told twice";
        // What is known unreadable is not read again by every copy.
        if (c.fault) {
            EXPECT_TRUE(copy_faults::TakeBack(*c.fault)) << "the step left out ran again at once";
        }

        testsupport::WriteFileBytes(run.world.MainDbPath(), sound);
        ticks.Advance(UnreadableMainDb::kFirstDelay);  // read again once its delay has passed
        EXPECT_TRUE(run.Sync());
        EXPECT_FALSE(run.table.WantsAnotherTry());
        EXPECT_EQ(words.Heard(), Parts{});
        EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{12, 13}));
        EXPECT_EQ(run.events.Calls(), (Calls{{12, 13}})) << "the messages are announced once";
        EXPECT_EQ(run.world.HistoryValue(c.mended), L"1") << "what the part brings is missing once it can be read";

        run.OpenMain();
        run.world.AddMessage(14, T + 2);
        c.written(run, 1);
        run.CloseMain();
        if (c.damage) c.damage(run.world.MainDbPath());
        if (c.fault) copy_faults::FailOnce(*c.fault);
        EXPECT_EQ(run.Sync(), c.messagesCopied);
        EXPECT_EQ(words.Heard(), Parts{c.told}) << "read again, then unreadable anew, and not told";
    }
}

// The history's facts a copy stands on could not be read once: the copy
// writes nothing and is due again; the next one copies what it should,
// nothing of a conversation the user excluded, and the message delivered
// late (an id above the history's highest, a time below its newest).
TEST(MirrorReadFailures, ACopyWhoseHistoryFactsCouldNotBeReadIsTriedAgain) {
    const copy_faults::Read reads[] = {copy_faults::Read::Exclusions, copy_faults::Read::HistoryMaxima,
                                       copy_faults::Read::HistoryNewestSecond};
    for (const copy_faults::Read read : reads) {
        SCOPED_TRACE(static_cast<int>(read));
        ReadFailureMirror run;
        ASSERT_TRUE(run.Sync());
        run.world.HistorySql(L"insert into UsersAllowHistory (name, is_allowed) values ('#kv.owner/$carol;1234abcd', 0)");
        run.world.AddMessage(13, T + 1, std::string("not kept"), 2, "carol");
        run.world.AddMessage(14, T - 3600, std::string("delivered late"));
        run.world.AddMessage(15, T + 2);

        copy_faults::FailOnce(read);
        EXPECT_FALSE(run.Sync());
        EXPECT_TRUE(run.table.WantsAnotherTry()) << "the copy is not tried again";
        EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{12}));
        EXPECT_EQ(run.events.Calls(), Calls{});

        EXPECT_TRUE(run.Sync());
        EXPECT_FALSE(run.table.WantsAnotherTry());
        EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{12, 14, 15}));
        EXPECT_EQ(run.events.Calls(), (Calls{{12, 15}}));
    }
}

namespace {

// Whom the rows below name: group conversations 10 to 409, each with the
// owner and one added contact ("added<i>", contact <i>) as members, whose
// participant rows are 100 + 2i and 101 + 2i; and 400 idle contacts (500
// to 899) who neither write nor belong to any conversation. Each table
// spans several pages.
void ManyConversationsAndContacts(ReadFailureMirror& run) {
    auto& main = run.world.Main();
    main.Execute(
        "with recursive n(i) as (select 100 union all select i + 1 from n where i < 899) "
        "insert into Contacts (id, skypename, displayname, isauthorized) "
        "select i, case when i < 500 then 'added' else 'idle' end || i, "
        "case when i < 500 then 'Added ' else 'Idle ' end || i, 1 from n");
    main.Execute(
        "with recursive n(i) as (select 10 union all select i + 1 from n where i < 409) "
        "insert into Conversations (id, identity, type, displayname) "
        "select i, '#kv.owner/$added' || i || ';1234abcd', 2, 'Group ' || i || ' ' || hex(zeroblob(24)) from n");
    main.Execute(
        "with recursive n(i) as (select 10 union all select i + 1 from n where i < 409) "
        "insert into Participants (id, convo_id, identity) "
        "select 100 + 2 * i, i, 'kv.owner' from n union all select 101 + 2 * i, i, 'added' || i from n");
}

// A message as the messenger writes it: its author's display name too.
void Write(ReadFailureMirror& run, std::int64_t id, std::int64_t timestamp, std::int64_t convoId,
           const std::string& author, const std::string& shownAs) {
    run.world.Main().AddMessage({.id = id, .convoId = convoId, .author = author, .fromDispname = shownAs,
                                 .timestamp = timestamp, .bodyXml = std::string("hi")});
}

// Stored messages the history window shows: it joins each to its author's
// user and its conversation's row, as its pages and lists do.
Ids ShownIds(const ReadFailureMirror& run) {
    Ids ids;
    for (const auto& row : testsupport::QueryHistoryDb(
             run.world.HistoryPath(),
             L"select m.skype_id from Messages m inner join Users u on u.skype_id = m.sender_id inner join "
             L"Conversations c on c.skype_id = m.conv_id where m.isdeleted is null order by m.skype_id"))
        ids.push_back(std::stoll(row.at(0)));
    return ids;
}

struct UnreadableRowsCase {
    const char* name;
    const wchar_t* table;
    std::int64_t rowHeld;  // a row of the damaged leaf
    Part told;
    Ids waiting;  // messages not stored while the damage lasts
};

}  // namespace

// One leaf page of main.db's contacts, members or conversations cannot be
// read, met by a history's first copy or by a later one: every message
// whose author and conversation can be told is stored and shown with them,
// so are three written while the damage lasts, each in its conversation; a
// message whose author's row is unreadable is shown under the name it was
// written with; one whose conversation's row is unreadable waits for it (its
// exclusion cannot be told). The part is told once; once main.db is sound
// again, every message is there and shown.
TEST(MirrorReadFailures, EveryStoredMessageIsShownWhateverPartOfMainDbCannotBeRead) {
    const UnreadableRowsCase cases[] = {
        {"contacts of people who never wrote", L"Contacts", 700, Part::Contacts, {}},
        {"contacts of people who wrote", L"Contacts", 300, Part::Contacts, {}},
        {"participant rows of a conversation with new messages", L"Participants", 401, Part::Members, {}},
        {"conversations, one with messages", L"Conversations", 300, Part::Conversations, {24, 27}},
    };
    for (const UnreadableRowsCase& c : cases) {
        for (const bool firstCopy : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (firstCopy ? ", met by the first copy" : ", met by a later copy"));
            testsupport::HandTicks ticks;
            const UnreadWords words;
            ReadFailureMirror run;
            ManyConversationsAndContacts(run);
            if (!firstCopy) {
                ASSERT_TRUE(run.Sync());
            }
            Write(run, 21, T - 50, 1, "bob", "Bob");
            Write(run, 22, T - 40, 2, "carol", "Carol");
            Write(run, 23, T - 30, 150, "added150", "Added 150");
            Write(run, 24, T - 20, 300, "added300", "Added 300");
            run.CloseMain();
            std::string sound = testsupport::ReadFileBytes(run.world.MainDbPath());
            const testsupport::MessagesLeaf leaf =
                testsupport::ScribbleTableLeafHolding(run.world.MainDbPath(), c.table, c.rowHeld);
            ASSERT_FALSE(std::wstring(c.table) == L"Contacts" && c.rowHeld > 500 && leaf.lowest < 500)
                << "the damaged page holds a contact who writes";
            // The messenger writes into the sound file; the same page stays
            // damaged.
            const auto writeWhileDamaged = [&](std::int64_t id, std::int64_t convoId, const char* author) {
                testsupport::WriteFileBytes(run.world.MainDbPath(), sound);
                run.OpenMain();
                Write(run, id, T + id, convoId, author, author);
                run.CloseMain();
                sound = testsupport::ReadFileBytes(run.world.MainDbPath());
                testsupport::ScribbleTableLeafHolding(run.world.MainDbPath(), c.table, c.rowHeld);
            };

            EXPECT_TRUE(run.Sync());
            const auto stored = [&](Ids all) {
                std::erase_if(all, [&](std::int64_t id) {
                    return std::find(c.waiting.begin(), c.waiting.end(), id) != c.waiting.end();
                });
                return all;
            };
            EXPECT_EQ(run.world.HistoryMessageIds(), stored({12, 21, 22, 23, 24}));
            EXPECT_EQ(ShownIds(run), run.world.HistoryMessageIds()) << "a stored message is not shown";
            EXPECT_EQ(words.Heard(), Parts{c.told});

            const std::tuple<std::int64_t, std::int64_t, const char*> later[] = {
                {1, 25, "bob"}, {150, 26, "added150"}, {300, 27, "added300"}};
            for (const auto& [convoId, id, author] : later) {
                writeWhileDamaged(id, convoId, author);
                EXPECT_TRUE(run.Sync());
                EXPECT_EQ(ShownIds(run), run.world.HistoryMessageIds()) << "message " << id << " is not shown";
            }
            EXPECT_EQ(run.world.HistoryMessageIds(), stored({12, 21, 22, 23, 24, 25, 26, 27}));
            EXPECT_EQ(words.Heard(), Parts{}) << "told twice";
            if (std::wstring(c.table) == L"Contacts" && c.rowHeld == 300) {
                EXPECT_EQ(run.world.HistoryValue(L"select name || ':' || displayname from Users where skype_id = 300"),
                          L"added300:Added 300")
                    << "the author whose row cannot be read is shown as the message names him";
            }

            testsupport::WriteFileBytes(run.world.MainDbPath(), sound);
            ticks.Advance(UnreadableMainDb::kLongestDelay);
            run.OpenMain();
            Write(run, 28, T + 40, 2, "carol", "Carol");
            run.CloseMain();
            EXPECT_TRUE(run.Sync());
            EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{12, 21, 22, 23, 24, 25, 26, 27, 28}));
            EXPECT_EQ(ShownIds(run), run.world.HistoryMessageIds());
            EXPECT_EQ(words.Heard(), Parts{});
            EXPECT_EQ(run.world.HistoryValue(L"select count(*) from Users where skype_id between 100 and 899"),
                      L"800")
                << "contacts whose rows can be read again are missing";
            EXPECT_EQ(run.world.HistoryValue(L"select count(*) from ConversationsToUsers where convo_id = 150"), L"2")
                << "members whose rows can be read again are missing";
        }
    }
}

namespace {

bool Raised(const UniqueHandle& event) { return WaitForSingleObject(event.Get(), 0) == WAIT_OBJECT_0; }

// An index of the history whose entries hold the users' display names,
// though the schema says they hold their authorisation: a change of a
// user's authorisation finds the file malformed, yet neither file's quick
// check finds anything.
constexpr wchar_t kMismatchedIndex[] =
    L"create index users_seen on Users (displayname); pragma writable_schema = on; "
    L"update sqlite_master set sql = 'CREATE INDEX users_seen on Users (isauthorized)' where name = 'users_seen'; "
    L"pragma writable_schema = off;";

}  // namespace

// A copy that fails for a reason neither file's check explains is told as
// what it is, not as a part of main.db that cannot be read, and the history
// is not set aside; it is tried again only once its delay has passed, each
// failure doubling the delay, and a copy that goes through closes the box.
TEST(MirrorReadFailures, ACopyFailureNeitherFileExplainsIsToldAsItIsAndTriedAgainLaterAndLater) {
    testsupport::HandTicks ticks;
    const UnreadWords words;
    const UniqueHandle copyFailed = copy_failure_signal::Open();
    const UniqueHandle damaged = history_damage_signal::Open();
    const UniqueHandle writtenAgain = history_damage_signal::OpenWrittenAgain();
    ReadFailureMirror run;
    ASSERT_TRUE(run.Sync());
    run.world.HistorySql(kMismatchedIndex);
    run.world.Main().SetColumn("Contacts", 2, "isauthorized", std::int64_t{0});
    run.world.AddMessage(13, T + 1);

    EXPECT_FALSE(run.Sync());
    EXPECT_TRUE(run.table.WantsAnotherTry());
    EXPECT_TRUE(Raised(copyFailed)) << "the failure is not told";
    EXPECT_EQ(copy_failure_signal::LastReason(), L"database disk image is malformed");
    EXPECT_EQ(words.Heard(), Parts{}) << "told as a part of main.db that cannot be read";
    EXPECT_FALSE(Raised(damaged)) << "the history was given up as damaged";

    ticks.Advance(CDBTableMessage::kCopyAgainFirstDelay);
    EXPECT_FALSE(run.Sync()) << "the failure went away by itself";
    EXPECT_FALSE(Raised(copyFailed)) << "told twice";

    // Mended: the copy still waits out its doubled delay.
    run.world.HistorySql(L"drop index users_seen");
    ticks.Advance(CDBTableMessage::kCopyAgainFirstDelay);
    EXPECT_FALSE(run.Sync());
    EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{12})) << "tried again before its delay had passed";
    ticks.Advance(CDBTableMessage::kCopyAgainFirstDelay);
    {
        const testsupport::HistoryDbLock held(run.world.HistoryPath(), testsupport::HistoryDbLock::Kind::Reserved);
        EXPECT_FALSE(run.Sync());
    }
    EXPECT_FALSE(Raised(writtenAgain)) << "a copy that wrote nothing closed the box";
    EXPECT_TRUE(run.Sync());
    EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{12, 13}));
    EXPECT_TRUE(Raised(writtenAgain)) << "the box that told the failure stays";
    EXPECT_EQ(run.world.HistoryValue(L"select isauthorized from Users where skype_id = 2"), L"0");
}

// Messages an earlier copy stored without their authors' and conversations'
// rows (as a build before this one left them when a part of main.db could
// not be read) get them at the next start's first copy, without a refill.
TEST(MirrorReadFailures, MessagesStoredWithoutTheirRowsGetThemAtTheNextStart) {
    ReadFailureMirror run;
    run.world.AddMessage(13, T - 10, std::string("to the group"), 2, "carol");
    ASSERT_TRUE(run.Sync());
    // Below the highest ids, which no range of new rows reaches again.
    run.world.HistorySql(L"delete from Users where skype_id in (2, 3); delete from Conversations where skype_id = 1; "
                         L"delete from ConversationsToUsers where convo_id = 1;");
    ASSERT_EQ(ShownIds(run), Ids{});

    CDBTableMessage nextStart;
    EXPECT_TRUE(nextStart.SincData(run.mainConnection));
    EXPECT_EQ(ShownIds(run), (Ids{12, 13}));
    EXPECT_EQ(run.world.HistoryValue(L"select group_concat(user_id) from (select user_id from ConversationsToUsers "
                                     L"where convo_id = 1 order by user_id)"),
              L"1,2")
        << "the dialog's members did not come with its row";
}

// Contacts that can be read again are copied by the first copy that goes
// through, also when the one that found them readable could not write (the
// history held by another program).
TEST(MirrorReadFailures, RowsReadableAgainComeThoughTheCopyThatFoundThemCouldNotWrite) {
    testsupport::HandTicks ticks;
    const UnreadWords words;
    ReadFailureMirror run;
    ManyConversationsAndContacts(run);
    run.CloseMain();
    const std::string sound = testsupport::ReadFileBytes(run.world.MainDbPath());
    testsupport::ScribbleTableLeafHolding(run.world.MainDbPath(), L"Contacts", 700);
    ASSERT_TRUE(run.Sync());
    ASSERT_EQ(words.Heard(), Parts{Part::Contacts});
    ASSERT_NE(run.world.HistoryValue(L"select count(*) from Users where skype_id between 500 and 899"), L"400");

    testsupport::WriteFileBytes(run.world.MainDbPath(), sound);
    ticks.Advance(UnreadableMainDb::kFirstDelay);
    {
        const testsupport::HistoryDbLock held(run.world.HistoryPath(), testsupport::HistoryDbLock::Kind::Reserved);
        EXPECT_FALSE(run.Sync());
        EXPECT_TRUE(run.table.WantsAnotherTry());
    }
    EXPECT_TRUE(run.Sync());
    EXPECT_EQ(run.world.HistoryValue(L"select count(*) from Users where skype_id between 500 and 899"), L"400")
        << "contacts found readable again by a copy that could not write are lost";
}

// The delay after a failure nothing explained belongs to the history file
// it met: a refill, which comes with another file, is not held by it.
TEST(MirrorReadFailures, ARefillIsNotHeldByTheDelayOfAFailureInTheFileBefore) {
    testsupport::HandTicks ticks;
    const UniqueHandle copyFailed = copy_failure_signal::Open();
    ReadFailureMirror run;
    ASSERT_TRUE(run.Sync());
    run.world.HistorySql(kMismatchedIndex);
    run.world.Main().SetColumn("Contacts", 2, "isauthorized", std::int64_t{0});
    run.world.AddMessage(13, T + 1);
    ASSERT_FALSE(run.Sync());
    ASSERT_TRUE(Raised(copyFailed));

    run.world.HistorySql(L"drop index users_seen");  // as a fresh file would be
    run.table.RequestRefill();
    EXPECT_TRUE(run.Sync()) << "the refill waited for the delay of the file before";
    EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{12, 13}));
}
