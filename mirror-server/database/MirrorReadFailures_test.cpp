#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CDBTableMessage.h"
#include "CopyFaults.h"
#include "DbConnection.h"
#include "FakeSpecificEvent.h"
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
