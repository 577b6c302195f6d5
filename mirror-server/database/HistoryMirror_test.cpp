#include "CDBTableMessage.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <memory>

#include "AccountCache.h"
#include "BusyPauses.h"
#include "CDBCache2.h"
#include "CopyFaults.h"
#include "DamagedHistoryMark.h"
#include "DbConnection.h"
#include "FailingWrites.h"
#include "FakeSpecificEvent.h"
#include "HistoryDamageSignal.h"
#include "HistoryDb.h"
#include "HistoryRefillSignal.h"
#include "HistorySalvageHold.h"
#include "MirrorWorld.h"
#include "OneMessageMirror.h"
#include "RecordedPauses.h"
#include "TempDir.h"
#include "UniqueHandle.h"

using testsupport::HistoryDbLock;
using testsupport::MainDbSchema;
using Ids = std::vector<std::int64_t>;
using Calls = std::vector<FakeSpecificEvent::Call>;

namespace {

constexpr std::int64_t T = MirrorWorld::kNewest;
constexpr std::int64_t kDay = MirrorWorld::kDay;
// A time real main.db files hold now and then: a peer's wrong clock or a damaged row.
constexpr std::int64_t kYear2405 = 13727462400;

// What one scenario works on: the account and the mirror's message table.
struct Mirror {
    MirrorWorld& world;
    CDBTableMessage& table;
    testsupport::RecordedPauses& pauses;
    std::unique_ptr<HistoryDbLock> mainDbLock;
    std::unique_ptr<HistoryDbLock> historyLock;
};
using Step = std::function<void(Mirror&)>;

// Messages 10 (ten days old), 11 (four days old, in the group) and 12 (the newest).
void ThreeMessages(Mirror& run) {
    run.world.AddMessage(10, T - 10 * kDay);
    run.world.AddMessage(11, T - 4 * kDay, std::string("<b>hello</b> team"), 2, "carol");
    run.world.AddMessage(12, T);
}

Step Steps(std::initializer_list<Step> steps) {
    std::vector<Step> all(steps);
    return [all](Mirror& run) {
        for (const Step& step : all) step(run);
    };
}

void Nothing(Mirror&) {}

std::wstring History(Mirror& run, const wchar_t* sql) { return run.world.HistoryValue(sql); }

struct Scenario {
    const char* name;
    MirrorWorld::Options options;
    // Each step changes the world, then one synchronisation runs.
    std::vector<Step> steps;
    std::vector<bool> results;
    Ids historyIds;
    Calls triggers;
    Step check = Nothing;
};

MirrorWorld::Options Options(MainDbSchema schema, bool withTimestampMs) {
    MirrorWorld::Options options;
    options.schema = schema;
    options.withTimestampMs = withTimestampMs;
    return options;
}

const MirrorWorld::Options kMs = Options(MainDbSchema::V70, true);
const MirrorWorld::Options kSeconds = Options(MainDbSchema::V70, false);
const MirrorWorld::Options kV66 = Options(MainDbSchema::V66, false);

MirrorWorld::Options WithoutOwnerContact(MirrorWorld::Options options) {
    options.ownerContact = false;
    return options;
}

MirrorWorld::Options WithSetting(MirrorWorld::DbSetting setting) {
    MirrorWorld::Options options = kMs;
    options.dbSetting = setting;
    return options;
}

MirrorWorld::Options WithoutHistory() {
    MirrorWorld::Options options = kMs;
    options.createHistory = false;
    return options;
}

MirrorWorld::Options InFolder(const wchar_t* folder) {
    MirrorWorld::Options options = kMs;
    options.accountFolder = folder;
    return options;
}

void ExpectFirstCopyOfUsersConversationsAndMembers(Mirror& run) {
    EXPECT_EQ(History(run, L"select group_concat(skype_id || ':' || name || ':' || ifnull(isauthorized, 'null'), ' ') "
                           L"from (select * from Users order by skype_id)"),
              L"1:kv.owner:1 2:bob:1 3:carol:1 4:+15550100:1");
    EXPECT_EQ(History(run, L"select group_concat(skype_id || ':' || identity || ':' || type, ' ') "
                           L"from (select * from Conversations order by skype_id)"),
              L"1:bob:1 2:#kv.owner/$carol;1234abcd:2");
    EXPECT_EQ(History(run, L"select group_concat(convo_id || '-' || user_id, ' ') from "
                           L"(select * from ConversationsToUsers order by convo_id, user_id)"),
              L"1-1 1-2 2-1 2-2 2-3 2-4");
    EXPECT_EQ(History(run, L"select body || '|' || conv_id || '|' || sender_id || '|' || skype_timestamp || '|' || "
                           L"type || '|' || skype_date || '|' || skype_time from Messages where skype_id = 11"),
              L"<b>hello</b> team|2|3|" + std::to_wstring(T - 4 * kDay) + L"|2|" +
                  std::to_wstring((T - 4 * kDay) / 86400 * 86400) + L"|" + std::to_wstring((T - 4 * kDay) % 86400));
}

// The first copy with the owner's and a visitor's messages (and an owner's
// message too old for it), a live message of the owner's, then a new
// contact's message beside another of the owner's.
std::vector<Step> OwnMessagesWithoutContactRow() {
    return {Steps({ThreeMessages,
                   [](Mirror& run) {
                       run.world.Main().SetColumn("Accounts", 1, "fullname", std::string("Alexandra Owner"));
                       run.world.AddMessage(9, T - 20 * kDay, std::string("too old"), 1, "kv.owner");
                       run.world.AddMessage(13, T - kDay, std::string("mine"), 1, "kv.owner");
                       run.world.AddMessage(14, T - 2 * kDay, std::string("mine too"), 2, "kv.owner");
                       run.world.AddMessage(15, T - 3600, std::string("visiting"), 2, "dave");
                       run.world.Main().SetColumn("Messages", 15, "from_dispname", std::string("Dave Visitor"));
                   }}),
            [](Mirror& run) { run.world.AddMessage(16, T + 60, std::string("live"), 1, "kv.owner"); },
            [](Mirror& run) {
                run.world.Main().AddContact({.id = 5, .skypename = "erin", .displayname = "Erin"});
                run.world.AddMessage(17, T + 120, std::string("new contact"), 2, "erin");
                run.world.AddMessage(18, T + 180, std::string("welcome"), 2, "kv.owner");
            }};
}

// Each message once, under its contact or, without one, a user of its own
// whose id no contact can have; as the store's readers join them.
void ExpectOwnMessagesUnderTheAccountsName(Mirror& run) {
    EXPECT_EQ(History(run, L"select group_concat(skype_id || ':' || name || ':' || displayname || ':' || "
                           L"ifnull(isauthorized, 'null'), ' ') from (select * from Users order by skype_id)"),
              L"-2:kv.owner:Alexandra Owner:null -1:dave:Dave Visitor:null 2:bob:Bob:1 3:carol:Carol:1 "
              L"4:+15550100:Phone Friend:1 5:erin:Erin:1");
    EXPECT_EQ(History(run, L"select group_concat(skype_id || '=' || name, ' ') from (select m.skype_id, u.name "
                           L"from Messages m inner join Users u on u.skype_id = m.sender_id order by m.skype_id)"),
              L"11=carol 12=bob 13=kv.owner 14=kv.owner 15=dave 16=kv.owner 17=erin 18=kv.owner");
}

void ExpectKey(Mirror& run, const char* key) { EXPECT_EQ(run.table.KeyColumn(), key); }

void RunScenario(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name);
    testsupport::RecordedPauses pauses;
    MirrorWorld world(scenario.options);
    world.AddStandardRows();
    CDBTableMessage table;
    FakeSpecificEvent events;
    table.SetSpecificEvent(&events);
    Mirror run{world, table, pauses, nullptr, nullptr};
    DbConnection mainConnection(world.MainDbPathUtf8());

    std::vector<bool> results;
    for (const Step& step : scenario.steps) {
        step(run);
        results.push_back(table.SincData(mainConnection));
    }
    run.mainDbLock.reset();
    EXPECT_EQ(results, scenario.results);
    if (testsupport::FileExists(world.HistoryPath())) {
        EXPECT_EQ(world.HistoryMessageIds(), scenario.historyIds);
    }
    EXPECT_EQ(events.Calls(), scenario.triggers);
    scenario.check(run);
}

}  // namespace

TEST(HistoryMirror, Scenarios) {
    const Scenario scenarios[] = {
        {"first synchronisation copies the last five days and raises nothing", kMs, {ThreeMessages}, {true}, {11, 12},
         {}, Steps({ExpectFirstCopyOfUsersConversationsAndMembers, [](Mirror& run) { ExpectKey(run, "timestamp__ms"); }})},
        {"first synchronisation, main.db without timestamp__ms", kSeconds, {ThreeMessages}, {true}, {11, 12}, {},
         Steps({ExpectFirstCopyOfUsersConversationsAndMembers, [](Mirror& run) { ExpectKey(run, "timestamp"); }})},
        {"first synchronisation, version 66 main.db", kV66, {ThreeMessages}, {true}, {11, 12}, {},
         Steps({ExpectFirstCopyOfUsersConversationsAndMembers, [](Mirror& run) { ExpectKey(run, "timestamp"); }})},
        {"the window counts from the newest message in seconds too", kSeconds,
         {Steps({ThreeMessages, [](Mirror& run) {
              run.world.AddMessage(13, T - 5 * kDay - 1);
              run.world.AddMessage(14, T - 5 * kDay + 1);
          }})},
         {true}, {11, 12, 14}, {}},
        {"first copy when the newest message has no millisecond time", kMs,
         {Steps({ThreeMessages,
                 [](Mirror& run) { run.world.Main().SetColumn("Messages", 12, "timestamp__ms", nullptr); }})},
         {true}, {11}, {}},
        {"an empty main.db copies nothing", kMs, {Nothing, Nothing}, {true, true}, {}, {}},
        {"second synchronisation after new messages", kMs,
         {ThreeMessages, [](Mirror& run) {
              run.world.AddMessage(13, T + 60);
              run.world.AddMessage(14, T + 120, std::string("again"), 2, "kv.owner");
          }},
         {true, true}, {11, 12, 13, 14}, {{12, 14}}},
        {"no change, no trigger; the window's old message stays out", kMs, {ThreeMessages, Nothing}, {true, true},
         {11, 12}, {}},
        {"excluded conversations get no messages", kMs,
         {Steps({ThreeMessages,
                 [](Mirror& run) {
                     run.world.Main().AddConversation({.id = 3, .identity = "#kv.owner/$o'neil;5678", .type = 2});
                     run.world.AddMessage(13, T - kDay, std::string("quoted"), 3);
                     run.world.HistorySql(L"insert into UsersAllowHistory (name, is_allowed) values "
                                          L"('#kv.owner/$carol;1234abcd', 0), ('#kv.owner/$o''neil;5678', 0), "
                                          L"('bob', 1)");
                 }}),
          [](Mirror& run) {
              run.world.AddMessage(14, T + 10, std::string("still out"), 2, "carol");
              run.world.AddMessage(15, T + 20);
          }},
         {true, true}, {12, 15}, {{12, 15}}},
        {"NULL and empty bodies are never copied", kMs,
         {Steps({ThreeMessages,
                 [](Mirror& run) {
                     run.world.AddMessage(13, T - 60, std::nullopt);
                     run.world.AddMessage(14, T - 30, std::string(""));
                 }}),
          [](Mirror& run) {
              run.world.AddMessage(15, T + 30, std::nullopt);
              run.world.AddMessage(16, T + 40, std::string(""));
          }},
         {true, true}, {11, 12}, {}},
        {"messages of unknown conversations are not copied, those of authors without a contact are", kMs,
         {Steps({ThreeMessages, [](Mirror& run) {
              run.world.AddMessage(13, T - 60, std::string("stranger"), 1, "nobody");
              run.world.AddMessage(14, T - 50, std::string("lost"), 77);
          }})},
         {true}, {11, 12, 13}, {},
         [](Mirror& run) {
             EXPECT_EQ(History(run, L"select u.skype_id || ':' || u.name || ':' || u.displayname || ':' || "
                                    L"ifnull(u.isauthorized, 'null') from Messages m join Users u on "
                                    L"u.skype_id = m.sender_id where m.skype_id = 13"),
                       L"-1:nobody:nobody:null");
         }},
        {"soft-deleted messages are never copied again", kMs,
         {ThreeMessages,
          [](Mirror& run) {
              run.world.HistorySql(L"update Messages set isdeleted = 1 where skype_id = 12");
              run.world.AddMessage(13, T + 60);
          },
          Nothing},
         {true, true, true}, {11, 12, 13}, {{12, 13}},
         [](Mirror& run) {
             EXPECT_EQ(History(run, L"select count(*) || ':' || max(isdeleted) from Messages where skype_id = 12"),
                       L"1:1");
         }},
        {"authorisation is refreshed for every user; new contacts are added", kMs,
         {ThreeMessages,
          [](Mirror& run) {
              run.world.Main().SetColumn("Contacts", 3, "isauthorized", std::int64_t{0});
              run.world.Main().SetColumn("Contacts", 2, "displayname", std::string("Robert"));
              run.world.Main().AddContact({.id = 5, .skypename = "erin", .displayname = "Erin", .isauthorized = 0});
          }},
         {true, true}, {11, 12}, {},
         [](Mirror& run) {
             EXPECT_EQ(History(run, L"select group_concat(skype_id || ':' || displayname || ':' || isauthorized, ' ') "
                                    L"from (select * from Users order by skype_id)"),
                       L"1:Alex Owner:1 2:Bob:1 3:Carol:0 4:Phone Friend:1 5:Erin:0");
         }},
        {"values read from the history reach SQL as numbers", kMs,
         {Steps({ThreeMessages,
                 [](Mirror& run) { run.world.HistorySql(L"insert into Users (skype_id, name) values ('2 or 1=1', 'odd')"); }})},
         {true}, {11, 12}, {},
         [](Mirror& run) {
             // Bob's message brings his user by his id, which no text matched.
             EXPECT_EQ(History(run, L"select group_concat(skype_id, ' ') from (select skype_id from Users order by rowid)"),
                       L"2 or 1=1 3 4 2");
         }},
        {"Path without a trailing backslash joins the file name to it",
         WithSetting(MirrorWorld::DbSetting::FolderWithoutBackslash), {ThreeMessages}, {true}, {11, 12}, {}},
        {"main.db in a folder whose name has a quote", InFolder(L"O'Neil"), {ThreeMessages}, {true}, {11, 12}, {}},
        {"same second, key in seconds: a message written after the copy", kSeconds,
         {ThreeMessages, [](Mirror& run) { run.world.AddMessage(13, T); }}, {true, true}, {11, 12, 13}, {{12, 13}}},
        {"same second, key in seconds: a message that got its body after the copy", kSeconds,
         {[](Mirror& run) {
              run.world.AddMessage(11, T - kDay);
              run.world.AddMessage(12, T, std::string(""));  // being sent: no body yet
              run.world.AddMessage(13, T);
          },
          [](Mirror& run) { run.world.Main().SetColumn("Messages", 12, "body_xml", std::string("sent")); }},
         {true, true}, {11, 12, 13}, {{11, 12}}},
        {"same second, key in milliseconds: a message on the second's first millisecond", kMs,
         {[](Mirror& run) {
              run.world.AddMessage(11, T - kDay);
              run.world.AddMessage(12, T, std::string(""), 1, "bob", T * 1000);
              run.world.AddMessage(13, T, std::string("later in the second"), 1, "bob", T * 1000 + 500);
          },
          [](Mirror& run) { run.world.Main().SetColumn("Messages", 12, "body_xml", std::string("sent")); }},
         {true, true}, {11, 12, 13}, {{11, 12}}},
        {"late messages with older times, key in milliseconds", kMs,
         {ThreeMessages,
          [](Mirror& run) {
              run.world.AddMessage(20, T - 3600);
              run.world.AddMessage(21, T - 30 * kDay);
          }},
         {true, true}, {11, 12, 20, 21}, {{12, 21}}},
        {"late messages with older times, key in seconds", kSeconds,
         {ThreeMessages, [](Mirror& run) { run.world.AddMessage(20, T - 3600); }}, {true, true}, {11, 12, 20}, {{12, 20}}},
        // Each script would otherwise wait the whole bound again, with the
        // message table's mutex held.
        {"a history file another program keeps locked is waited for once per copy", kMs,
         {ThreeMessages,
          [](Mirror& run) {
              run.world.AddMessage(13, T + 60);
              run.pauses.Clear();
              run.historyLock = std::make_unique<HistoryDbLock>(run.world.HistoryPath(), HistoryDbLock::Kind::Reserved);
          },
          [](Mirror& run) {
              EXPECT_EQ(run.pauses.TotalMs(), BusyPauses::kTotalMs);
              EXPECT_EQ(History(run, L"select count(*) from Messages where skype_id = 13"), L"0");
              run.historyLock.reset();
          }},
         {true, false, true}, {11, 12, 13}, {{12, 13}}},
        {"a busy main.db ends the step and keeps the key", kMs,
         {ThreeMessages,
          [](Mirror& run) {
              run.world.AddMessage(13, T + 60);
              run.mainDbLock = std::make_unique<HistoryDbLock>(run.world.MainDbPath(), HistoryDbLock::Kind::Exclusive);
          },
          [](Mirror& run) {
              ExpectKey(run, "timestamp__ms");
              run.mainDbLock.reset();
          }},
         {true, false, true}, {11, 12, 13}, {{12, 13}}, [](Mirror& run) { ExpectKey(run, "timestamp__ms"); }},
        // The refill is asked once; only a copy that ran takes it as done.
        {"a refill asked while main.db is busy is carried out by the next copy", kMs,
         {ThreeMessages,
          [](Mirror& run) {
              run.table.RequestRefill();
              run.mainDbLock = std::make_unique<HistoryDbLock>(run.world.MainDbPath(), HistoryDbLock::Kind::Exclusive);
          },
          [](Mirror& run) { run.mainDbLock.reset(); }},
         {true, false, true}, {10, 11, 12}, {}},
        {"a refill asked while main.db cannot be opened is carried out by the next copy", kMs,
         {ThreeMessages,
          [](Mirror& run) {
              run.table.RequestRefill();
              run.world.Main().Close();
              ASSERT_TRUE(MoveFileW(run.world.MainDbPath().c_str(), (run.world.MainDbPath() + L".away").c_str()));
          },
          [](Mirror& run) {
              ASSERT_TRUE(MoveFileW((run.world.MainDbPath() + L".away").c_str(), run.world.MainDbPath().c_str()));
          }},
         {true, false, true}, {10, 11, 12}, {}},
        {"no database folder in the settings: nothing copied, no path kept",
         WithSetting(MirrorWorld::DbSetting::None),
         {ThreeMessages,
          [](Mirror& run) {
              EXPECT_EQ(run.world.HistoryValue(L"select count(*) from Users"), L"0");
              run.world.WriteDbSetting(run.world.HistoryPath().substr(0, run.world.HistoryPath().size() - 11));
          }},
         {false, true}, {11, 12}, {}},
        {"a missing history database is not created and is not waited for", WithoutHistory(), {ThreeMessages},
         {false}, {}, {},
         [](Mirror& run) {
             EXPECT_FALSE(testsupport::FileExists(run.world.HistoryPath()));
             EXPECT_TRUE(run.pauses.Pauses().empty());
         }},
        {"a history database that appears is used at the next change", WithoutHistory(),
         {ThreeMessages, [](Mirror& run) { CreateStoreHistoryDb(run.world.HistoryPath()); }}, {false, true},
         {11, 12}, {}, [](Mirror& run) { EXPECT_TRUE(run.pauses.Pauses().empty()); }},
        {"a message dated in the future does not move the first copy's window", kMs,
         {Steps({ThreeMessages, [](Mirror& run) { run.world.AddMessage(13, kYear2405); }}),
          [](Mirror& run) { run.world.AddMessage(14, T + 60); }},
         {true, true}, {11, 12, 13, 14}, {{13, 14}}},
        {"a damaged row dated in the future leaves the first copy and the next ones alone", kMs,
         {Steps({ThreeMessages, [](Mirror& run) { run.world.AddMessage(13, kYear2405, std::nullopt); }}),
          [](Mirror& run) { run.world.AddMessage(14, T + 60); }},
         {true, true}, {11, 12, 14}, {{12, 14}}},
        {"a message dated in the future, key in seconds", kSeconds,
         {Steps({ThreeMessages, [](Mirror& run) { run.world.AddMessage(13, kYear2405, std::nullopt); }}),
          [](Mirror& run) { run.world.AddMessage(14, T + 60); }},
         {true, true}, {11, 12, 14}, {{12, 14}}},
        {"own messages without the owner's contact row, version 66 main.db", WithoutOwnerContact(kV66),
         OwnMessagesWithoutContactRow(), {true, true, true}, {11, 12, 13, 14, 15, 16, 17, 18}, {{15, 16}, {16, 18}},
         ExpectOwnMessagesUnderTheAccountsName},
        {"own messages without the owner's contact row, version 70 main.db", WithoutOwnerContact(kMs),
         OwnMessagesWithoutContactRow(), {true, true, true}, {11, 12, 13, 14, 15, 16, 17, 18}, {{15, 16}, {16, 18}},
         ExpectOwnMessagesUnderTheAccountsName},
        {"members already present do not duplicate the conversation", kMs,
         {Steps({ThreeMessages,
                 [](Mirror& run) { run.world.HistorySql(L"insert into ConversationsToUsers (convo_id, user_id) values (2, 3)"); }})},
         {true}, {11, 12}, {},
         [](Mirror& run) {
             EXPECT_EQ(History(run, L"select count(*) from Conversations where skype_id = 2"), L"1");
             EXPECT_EQ(History(run, L"select count(*) from ConversationsToUsers where convo_id = 2"), L"4");
         }},
        // The messages go in with their conversations' rows and members or
        // not at all: the first copy did nothing and says so, the second is
        // the first to bring messages into the empty history (and so tells
        // none).
        {"conversations, members and messages are copied together or not at all", kMs,
         {Steps({ThreeMessages,
                 [](Mirror& run) {
                     run.world.HistorySql(L"create trigger refuse_members before insert on ConversationsToUsers "
                                          L"begin select raise(ABORT, 'members refused'); end;");
                 }}),
          [](Mirror& run) {
              EXPECT_EQ(History(run, L"select count(*) || ':' || (select count(*) from Messages) || ':' || "
                                     L"(select count(*) from Users) from Conversations"),
                        L"0:0:0");
              run.world.HistorySql(L"drop trigger refuse_members");
          }},
         {false, true}, {11, 12}, {},
         [](Mirror& run) {
             EXPECT_EQ(History(run, L"select count(*) from Conversations"), L"2");
             EXPECT_EQ(History(run, L"select count(*) from ConversationsToUsers"), L"6");
         }},
    };
    for (const Scenario& scenario : scenarios) RunScenario(scenario);
}

namespace {

// What the window reaches of each conversation the history has a row or a
// visible message of: "id=identity|member names|visible message ids", the
// identity "-" without a row. The users tree, the calendar, the search and
// the recent list join a message to its conversation's row and members.
std::wstring WindowView(Mirror& run) {
    return History(
        run, L"select group_concat(line, ' / ') from (select ids.c || '=' || ifnull((select identity from "
             L"Conversations where skype_id = ids.c), '-') || '|' || ifnull((select group_concat(name, ',') from "
             L"(select u.name from ConversationsToUsers ctu join Users u on u.skype_id = ctu.user_id where "
             L"ctu.convo_id = ids.c order by u.name)), '') || '|' || ifnull((select group_concat(skype_id, ',') from "
             L"(select skype_id from Messages where conv_id = ids.c and isdeleted is null order by skype_id)), '') "
             L"line from (select conv_id c from Messages where isdeleted is null union select skype_id from "
             L"Conversations) ids order by ids.c)");
}

// What the window's delete of a conversation does, as when the user clears
// it or deletes its last visible message.
void DeleteConversationInHistory(Mirror& run, int conversation) {
    const std::wstring id = std::to_wstring(conversation);
    run.world.HistorySql(L"delete from Conversations where skype_id = " + id +
                         L"; update Messages set isdeleted = 1 where conv_id = " + id +
                         L"; delete from ConversationsToUsers where convo_id = " + id + L";");
}

constexpr wchar_t kBobDialog[] = L"1=bob|bob,kv.owner|";
constexpr wchar_t kGroup[] = L"2=#kv.owner/$carol;1234abcd|+15550100,bob,carol,kv.owner|";

// Dave's group (3) with the owner and the phone-only contact: main.db gets
// its row, its participants and dave's contact row each in the step that
// adds it.
void AddDavesGroup(Mirror& run) {
    run.world.Main().AddConversation({.id = 3, .identity = "#kv.owner/$dave;77", .type = 2, .displayname = "Dave's"});
}
void AddDavesGroupMembers(Mirror& run) {
    for (const char* who : {"kv.owner", "dave", "+15550100"})
        run.world.Main().AddParticipant({.convoId = 3, .identity = std::string(who)});
}
void AddDave(Mirror& run) { run.world.Main().AddContact({.id = 5, .skypename = "dave", .displayname = "Dave"}); }

}  // namespace

// Every message the copy brings is reached through its conversation's row
// and members, whatever order main.db wrote them in and whatever the window
// deleted before; contacts are named as their conversations name them.
TEST(HistoryMirror, TheWindowReachesEveryCopiedMessage) {
    struct Case {
        const char* name;
        // Each step changes the world (and may check what the copy before
        // it left), then one synchronisation runs.
        std::vector<Step> steps;
        std::wstring view;
    };
    const Case cases[] = {
        {"a deleted conversation that is not the newest is written to again",
         {ThreeMessages,
          [](Mirror& run) {
              DeleteConversationInHistory(run, 1);
              run.world.AddMessage(13, T + 60, std::string("elsewhere"), 2, "carol");
          },
          [](Mirror& run) {
              EXPECT_EQ(WindowView(run), std::wstring(kGroup) + L"11,13") << "a cleared conversation came back";
              run.world.AddMessage(14, T + 120, std::string("back"), 1, "bob");
              run.world.AddMessage(15, T + 180, std::string("again"), 1, "bob");
          }},
         std::wstring(kBobDialog) + L"14,15 / " + kGroup + L"11,13"},
        // The store's clear runs inside the copy's insert of message 13 (a
        // trigger of the history), so it lands after the copy wrote that
        // message and before the copy's later statements, every time.
        {"a conversation cleared right after the copy wrote its message stays cleared until it speaks again",
         {ThreeMessages,
          [](Mirror& run) {
              run.world.HistorySql(L"create trigger clear_when_copied after insert on Messages "
                                   L"when new.skype_id = 13 begin delete from Conversations where skype_id = 1; "
                                   L"update Messages set isdeleted = 1 where conv_id = 1; "
                                   L"delete from ConversationsToUsers where convo_id = 1; end");
              run.world.AddMessage(13, T + 60, std::string("cleared as it came"), 1, "bob");
          },
          [](Mirror& run) {
              EXPECT_EQ(WindowView(run), std::wstring(kGroup) + L"11") << "the cleared conversation came back";
              run.world.AddMessage(14, T + 120, std::string("after the clear"), 1, "bob");
          }},
         std::wstring(kBobDialog) + L"14 / " + kGroup + L"11"},
        {"members written after their conversation's row",
         {Steps({ThreeMessages, AddDave, AddDavesGroup,
                 [](Mirror& run) { run.world.AddMessage(13, T + 60, std::string("first"), 3, "dave"); }}),
          [](Mirror& run) {
              EXPECT_EQ(History(run, L"select count(*) from ConversationsToUsers where convo_id = 3"), L"0");
              AddDavesGroupMembers(run);
          }},
         std::wstring(kBobDialog) + L"12 / " + kGroup + L"11 / 3=#kv.owner/$dave;77|+15550100,dave,kv.owner|13"},
        {"a member whose contact row comes after the copy of their conversation",
         {Steps({ThreeMessages, AddDavesGroup, AddDavesGroupMembers,
                 [](Mirror& run) { run.world.AddMessage(13, T + 60, std::string("first"), 3, "kv.owner"); }}),
          [](Mirror& run) {
              AddDave(run);
              run.world.AddMessage(14, T + 120, std::string("hi all"), 3, "dave");
          }},
         std::wstring(kBobDialog) + L"12 / " + kGroup + L"11 / 3=#kv.owner/$dave;77|+15550100,dave,kv.owner|13,14"},
        {"a member who joins later",
         {Steps({ThreeMessages, AddDave}),
          [](Mirror& run) { run.world.Main().AddParticipant({.convoId = 2, .identity = std::string("dave")}); }},
         std::wstring(kBobDialog) + L"12 / 2=#kv.owner/$carol;1234abcd|+15550100,bob,carol,dave,kv.owner|11"},
        {"a message written before its conversation's row",
         {ThreeMessages,
          Steps({AddDave,
                 [](Mirror& run) {
                     run.world.AddMessage(13, T + 60, std::string("before the row"), 3, "dave");
                     run.world.AddMessage(14, T + 120, std::string("elsewhere"), 1, "bob");
                 }}),
          [](Mirror& run) {
              EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{11, 12, 14}));
              AddDavesGroup(run);
              AddDavesGroupMembers(run);
          }},
         std::wstring(kBobDialog) + L"12,14 / " + kGroup + L"11 / 3=#kv.owner/$dave;77|+15550100,dave,kv.owner|13"},
        {"a message whose conversation row comes more than an hour of messages later stays out",
         {ThreeMessages,
          [](Mirror& run) {
              run.world.AddMessage(13, T + 60, std::string("before the row"), 3, "kv.owner");
              run.world.AddMessage(14, T + 120, std::string("elsewhere"), 1, "bob");
          },
          [](Mirror& run) { run.world.AddMessage(15, T + 60 + kConversationRowWaitSeconds + 1); },
          Steps({AddDavesGroup, AddDavesGroupMembers})},
         std::wstring(kBobDialog) + L"12,14,15 / " + kGroup + L"11 / 3=#kv.owner/$dave;77|+15550100,kv.owner|"},
        {"a contact with only a phone number is named by it",
         {Steps({ThreeMessages, [](Mirror& run) {
              run.world.Main().AddConversation({.id = 3, .identity = "+15550100", .type = 1, .displayname = "Phone"});
              for (const char* who : {"kv.owner", "+15550100"})
                  run.world.Main().AddParticipant({.convoId = 3, .identity = std::string(who)});
              run.world.AddMessage(13, T - 60, std::string("call me"), 3, "kv.owner");
          }}),
          // Their history switched off under their name, as their item in the users tree does.
          [](Mirror& run) {
              run.world.HistorySql(L"insert into UsersAllowHistory (name, is_allowed) select name, 0 from Users "
                                   L"where skype_id = 4");
              run.world.AddMessage(14, T + 60, std::string("not kept"), 3, "kv.owner");
          }},
         std::wstring(kBobDialog) + L"12 / " + kGroup + L"11 / 3=+15550100|+15550100,kv.owner|13"},
        {"a phone-only contact an older Kelvarin named by display name",
         {Steps({[](Mirror& run) {
                     run.world.HistorySql(
                         L"insert into Users (skype_id, displayname, name, isauthorized) values (1, 'Alex Owner', "
                         L"'kv.owner', 1), (2, 'Bob', 'bob', 1), (3, 'Carol', 'carol', 1), (4, 'Phone Friend', "
                         L"'Phone Friend', 1)");
                 },
                 ThreeMessages})},
         std::wstring(kBobDialog) + L"12 / " + kGroup + L"11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RecordedPauses pauses;
        MirrorWorld world(kMs);
        world.AddStandardRows();
        CDBTableMessage table;
        Mirror run{world, table, pauses, nullptr, nullptr};
        DbConnection mainConnection(world.MainDbPathUtf8());
        for (const Step& step : c.steps) {
            step(run);
            EXPECT_TRUE(table.SincData(mainConnection));
        }
        EXPECT_EQ(WindowView(run), c.view);
        EXPECT_EQ(History(run, L"select group_concat(name, ',') from (select name from Users where skype_id = 4)"),
                  L"+15550100");
    }
}

// A message copied after messages with higher ids (it waited for its
// conversation's row) is announced once, by a range of its own that names no
// id announced before; a message held before between two such messages
// parts their ranges.
TEST(HistoryMirror, AMessageCopiedAfterHigherIdsIsAnnouncedOnce) {
    const auto toDave = [](int id, std::int64_t time) {
        return [id, time](Mirror& run) { run.world.AddMessage(id, time, std::string("to the group"), 3, "dave"); };
    };
    const auto toBob = [](int id, std::int64_t time) {
        return [id, time](Mirror& run) { run.world.AddMessage(id, time, std::string("to bob"), 1, "bob"); };
    };
    const Step rowComes = Steps({AddDavesGroup, AddDavesGroupMembers});
    const Scenario scenarios[] = {
        {"one waiting message, then a new one", kMs,
         {ThreeMessages, Steps({AddDave, toDave(13, T + 60), toBob(14, T + 120)}), rowComes, toBob(15, T + 180)},
         {true, true, true, true}, {11, 12, 13, 14, 15}, {{12, 14}, {12, 13}, {14, 15}}},
        {"two waiting messages with one copied between, and a new one beside them", kMs,
         {ThreeMessages,
          Steps({AddDave, toDave(13, T + 60), toBob(14, T + 120), toDave(15, T + 180), toBob(16, T + 240)}),
          Steps({rowComes, toBob(17, T + 300)})},
         {true, true, true}, {11, 12, 13, 14, 15, 16, 17}, {{12, 16}, {12, 13}, {14, 15}, {16, 17}}},
        // The plug-in takes the message with the next event (by its row id).
        {"the look at what the copy brought failing once: the late message is never named", kMs,
         {ThreeMessages, Steps({AddDave, toDave(13, T + 60), toBob(14, T + 120)}),
          Steps({rowComes, [](Mirror&) { copy_faults::FailOnce(copy_faults::Read::NewMessagesLook); }}), toBob(15, T + 180)},
         {true, true, true, true}, {11, 12, 13, 14, 15}, {{12, 14}, {14, 15}}},
    };
    for (const Scenario& scenario : scenarios) RunScenario(scenario);
}

// After the database folder moved, the next synchronisation follows it once
// told to read the settings again.
TEST(HistoryMirror, ResetPathReadsTheDatabaseFolderAgain) {
    OneMessageMirror run;
    MirrorWorld& world = run.world;
    ASSERT_TRUE(run.Sync());

    testsupport::TempDir moved;
    CreateStoreHistoryDb(moved.File(L"tovralin.db"));
    world.WriteDbSetting(moved.Path());
    world.AddMessage(13, T + 1);
    ASSERT_TRUE(run.Sync());
    EXPECT_EQ(testsupport::QueryHistoryValue(moved.File(L"tovralin.db"), L"select count(*) from Messages"), L"0");

    run.table.ResetPath();
    ASSERT_TRUE(run.Sync());
    EXPECT_EQ(testsupport::QueryHistoryValue(moved.File(L"tovralin.db"), L"select group_concat(skype_id) from Messages"),
              L"12,13");
}

// The message table keeps no rows: a lookup synchronises once and then
// gives up.
TEST(HistoryMirror, GetRowsSynchronisesOnceAndFindsNothing) {
    testsupport::RecordedPauses pauses;
    MirrorWorld world;
    world.AddStandardRows();
    world.AddMessage(12, T);
    ChangeLog log;
    auto cache = MakeAccountCache(world.MainDbPathUtf8(), log);
    testsupport::CapturedDebugOutput output;

    ColumnValues rows;
    EXPECT_FALSE(MessageTable(*cache).GetRows(
        {"id", "body_xml"},
        {CDBCondition("id", CDBCondition::Equal, winlib::Variant(12L)),
         CDBCondition("id", CDBCondition::Equal, winlib::Variant(13L))},
        rows));
    const auto lines = output.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Start SINC for CDBTableMessage\n"), 1);
    EXPECT_EQ(world.HistoryMessageIds(), (Ids{12}));
    EXPECT_FALSE(MessageTable(*cache).GetRows({"nope"}, {CDBCondition("id", CDBCondition::Equal, winlib::Variant(12L))},
                                              rows));
}

// A damaged history: the mirror writes nothing more into it and tells the
// plug-in once; it copies again as soon as a fresh history is in its place.
class DamagedHistoryMirror : public testing::TestWithParam<testsupport::HistoryDamage> {};

TEST_P(DamagedHistoryMirror, IsLeftAloneUntilAFreshOneTakesItsPlace) {
    OneMessageMirror run;
    MirrorWorld& world = run.world;
    ASSERT_TRUE(run.Sync());
    UniqueHandle signal = history_damage_signal::Open();
    ASSERT_TRUE(signal);

    testsupport::DamageHistoryDb(world.HistoryPath(), GetParam());
    world.AddMessage(13, T + 1);
    EXPECT_FALSE(run.Sync());
    EXPECT_EQ(WaitForSingleObject(signal.Get(), 0), WAIT_OBJECT_0) << "the plug-in was told";
    const std::string damaged = testsupport::ReadFileBytes(world.HistoryPath());

    world.AddMessage(14, T + 2);
    EXPECT_FALSE(run.Sync());
    EXPECT_EQ(testsupport::ReadFileBytes(world.HistoryPath()), damaged) << "written into after the damage was found";
    EXPECT_EQ(WaitForSingleObject(signal.Get(), 0), WAIT_TIMEOUT) << "told once";

    // What the plug-in's store does: the file aside, a fresh history in its place.
    ASSERT_TRUE(MoveFileW(world.HistoryPath().c_str(), (world.HistoryPath() + L".kept").c_str()));
    CreateStoreHistoryDb(world.HistoryPath());
    EXPECT_TRUE(run.Sync());
    EXPECT_EQ(world.HistoryMessageIds(), (Ids{12, 13, 14}));
    EXPECT_EQ(testsupport::ReadFileBytes(world.HistoryPath() + L".kept"), damaged);
}

// The damage counts as told once it was heard: found while nobody in the
// process listens (the plug-in's store closed for a sign-out, then opened on
// the same file again), it is told again by the next copy, which still
// writes nothing into the file; once heard it is not told again.
TEST_P(DamagedHistoryMirror, IsToldAgainByTheNextCopyUntilHeard) {
    OneMessageMirror run;
    MirrorWorld& world = run.world;
    ASSERT_TRUE(run.Sync());
    testsupport::DamageHistoryDb(world.HistoryPath(), GetParam());
    world.AddMessage(13, T + 1);
    EXPECT_FALSE(run.Sync());
    const std::string damaged = testsupport::ReadFileBytes(world.HistoryPath());

    const UniqueHandle signal = history_damage_signal::Open();
    ASSERT_TRUE(signal);
    world.AddMessage(14, T + 2);
    EXPECT_FALSE(run.Sync());
    EXPECT_EQ(WaitForSingleObject(signal.Get(), 0), WAIT_OBJECT_0) << "a damage nobody heard counted as told";
    EXPECT_FALSE(run.Sync());
    EXPECT_EQ(WaitForSingleObject(signal.Get(), 0), WAIT_TIMEOUT) << "told again once heard";
    EXPECT_EQ(testsupport::ReadFileBytes(world.HistoryPath()), damaged) << "written into after the damage was found";
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedHistoryMirror,
                         testing::Values(testsupport::HistoryDamage::Text, testsupport::HistoryDamage::Truncated,
                                         testsupport::HistoryDamage::ScribbledPage),
                         [](const testing::TestParamInfo<testsupport::HistoryDamage>& info) {
                             return std::string(testsupport::HistoryDamageName(info.param));
                         });

// While the plug-in's store takes a damaged history's rows over into the
// fresh one, a copy (even one the watcher let start before) writes nothing
// into it and is due again; once the salvage lets go, the next copy brings
// everything, the refill asked for meanwhile included.
TEST(HistoryMirror, WritesNothingWhileASalvageHoldsTheHistory) {
    OneMessageMirror run;
    MirrorWorld& world = run.world;
    ASSERT_TRUE(run.Sync());
    const std::string before = testsupport::ReadFileBytes(world.HistoryPath());

    auto salvage = std::make_unique<history_salvage_hold::Hold>();
    ASSERT_TRUE(salvage->Active());
    world.AddMessage(13, T + 1);
    run.table.RequestRefill();
    EXPECT_FALSE(run.Sync());
    EXPECT_TRUE(run.table.WantsAnotherTry()) << "the copy held back is not tried again";
    EXPECT_EQ(testsupport::ReadFileBytes(world.HistoryPath()), before) << "written while a salvage held it";

    salvage.reset();
    EXPECT_TRUE(run.Sync());
    EXPECT_FALSE(run.table.WantsAnotherTry());
    EXPECT_EQ(world.HistoryMessageIds(), (Ids{12, 13}));
}

// What keeps the mirror from writing into the history, for as long as it lasts.
struct WriteTrouble {
    const char* name;
    history_damage_signal::WriteFailure told;
    // Starts the trouble on the file; the handle ends it when reset.
    std::function<std::shared_ptr<void>(const std::wstring& history)> start;
};

std::function<std::shared_ptr<void>(const std::wstring&)> Troubled(testsupport::FailingWrites::Trouble trouble) {
    return [trouble](const std::wstring&) {
        return std::make_shared<testsupport::FailingWrites>("tovralin.db", trouble);
    };
}

// The history cannot be written: the copy stops, the plug-in hears why once,
// and the next copy after the trouble ended brings every message and tells
// the plug-in so (its box closes); a later trouble is told again.
TEST(HistoryMirror, AnUnwritableHistoryIsToldOnceAndFilledOnceWritable) {
    using history_damage_signal::WriteFailure;
    using Trouble = testsupport::FailingWrites::Trouble;
    const WriteTrouble troubles[] = {
        {"a read-only file", WriteFailure::ReadOnly, Troubled(Trouble::ReadOnly)},
        {"a full disk", WriteFailure::DiskFull, Troubled(Trouble::DiskFull)},
        {"a disk error while writing", WriteFailure::WriteError, Troubled(Trouble::WriteError)},
        {"no journal", WriteFailure::NoJournal, Troubled(Trouble::NoJournal)},
    };
    for (const WriteTrouble& trouble : troubles) {
        SCOPED_TRACE(trouble.name);
        std::vector<UniqueHandle> signals;
        for (const WriteFailure failure : history_damage_signal::kWriteFailures)
            signals.push_back(history_damage_signal::Open(failure));
        const auto toldNow = [&] {
            std::vector<WriteFailure> told;
            for (size_t i = 0; i < signals.size(); ++i)
                if (WaitForSingleObject(signals[i].Get(), 0) == WAIT_OBJECT_0)
                    told.push_back(history_damage_signal::kWriteFailures[i]);
            return told;
        };
        const UniqueHandle writtenAgain = history_damage_signal::OpenWrittenAgain();
        const auto toldWrittenAgain = [&] { return WaitForSingleObject(writtenAgain.Get(), 0) == WAIT_OBJECT_0; };
        OneMessageMirror run;
        MirrorWorld& world = run.world;
        ASSERT_TRUE(run.Sync());
        EXPECT_FALSE(toldWrittenAgain()) << "a copy with no failure before it was told as writable again";

        std::shared_ptr<void> lasting = trouble.start(world.HistoryPath());
        world.AddMessage(13, T + 1);
        EXPECT_FALSE(run.Sync());
        EXPECT_TRUE(run.table.WantsAnotherTry()) << "the copy is not tried again";
        EXPECT_EQ(toldNow(), std::vector<WriteFailure>{trouble.told});
        world.AddMessage(14, T + 2);
        EXPECT_FALSE(run.Sync());
        EXPECT_EQ(toldNow(), std::vector<WriteFailure>{}) << "told twice";
        EXPECT_EQ(world.HistoryMessageIds(), (Ids{12}));
        EXPECT_FALSE(toldWrittenAgain()) << "told writable while it could not be written";

        lasting.reset();
        EXPECT_TRUE(run.Sync());
        EXPECT_FALSE(run.table.WantsAnotherTry());
        EXPECT_EQ(world.HistoryMessageIds(), (Ids{12, 13, 14}));
        EXPECT_EQ(toldNow(), std::vector<WriteFailure>{});
        EXPECT_TRUE(toldWrittenAgain()) << "the copy that went through was not told";
        world.AddMessage(15, T + 3);
        EXPECT_TRUE(run.Sync());
        EXPECT_FALSE(toldWrittenAgain()) << "told writable again with no failure since";

        lasting = trouble.start(world.HistoryPath());
        world.AddMessage(16, T + 4);
        EXPECT_FALSE(run.Sync());
        EXPECT_EQ(toldNow(), std::vector<WriteFailure>{trouble.told}) << "a new trouble after a copy is not told";
    }
}

// A failure is told once it was heard: raised while nobody in the process
// waits for it (the plug-in not listening yet), it is raised again by the
// next copy that fails, and only once heard it is not raised again.
TEST(HistoryMirror, AWriteFailureNobodyHeardIsToldByTheNextCopy) {
    using history_damage_signal::WriteFailure;
    OneMessageMirror run;
    MirrorWorld& world = run.world;
    ASSERT_TRUE(run.Sync());
    testsupport::FailingWrites trouble("tovralin.db", testsupport::FailingWrites::Trouble::DiskFull);

    world.AddMessage(13, T + 1);
    EXPECT_FALSE(run.Sync());
    const UniqueHandle signal = history_damage_signal::Open(WriteFailure::DiskFull);
    ASSERT_TRUE(signal);
    EXPECT_EQ(WaitForSingleObject(signal.Get(), 0), WAIT_TIMEOUT) << "set before anyone listened";
    EXPECT_FALSE(run.Sync());
    EXPECT_EQ(WaitForSingleObject(signal.Get(), 0), WAIT_OBJECT_0) << "a failure nobody heard counted as told";
    EXPECT_FALSE(run.Sync());
    EXPECT_EQ(WaitForSingleObject(signal.Get(), 0), WAIT_TIMEOUT) << "told twice";
}

// main.db gone between the read of its newest message and the copy (here
// while the copy waits for the history, which another program writes): the
// copy fails for want of main.db, not of the history, and nobody is told the
// history cannot be written. The next copy once main.db is back brings the
// messages.
TEST(HistoryMirror, AMainDbTheCopyCannotOpenIsNoFailureOfTheHistory) {
    using history_damage_signal::WriteFailure;
    std::vector<UniqueHandle> signals;
    for (const WriteFailure failure : history_damage_signal::kWriteFailures)
        signals.push_back(history_damage_signal::Open(failure));
    const auto toldAny = [&] {
        bool told = false;
        for (const UniqueHandle& signal : signals) told = WaitForSingleObject(signal.Get(), 0) == WAIT_OBJECT_0 || told;
        return told;
    };
    OneMessageMirror run;
    MirrorWorld& world = run.world;
    ASSERT_TRUE(run.Sync());
    world.AddMessage(13, T + 1);

    const std::wstring away = world.MainDbPath() + L".away";
    auto historyLock = std::make_unique<HistoryDbLock>(world.HistoryPath(), HistoryDbLock::Kind::Reserved);
    bool moved = false;
    run.pauses.OnPause([&](std::size_t) {
        if (moved) return;
        historyLock.reset();
        world.Main().Close();
        moved = MoveFileW(world.MainDbPath().c_str(), away.c_str()) != FALSE;
    });
    EXPECT_FALSE(run.Sync());
    ASSERT_TRUE(moved) << "the copy did not wait for the history";
    EXPECT_FALSE(toldAny()) << "told as a history that cannot be written";
    EXPECT_EQ(world.HistoryMessageIds(), (Ids{12}));

    ASSERT_TRUE(MoveFileW(away.c_str(), world.MainDbPath().c_str()));
    EXPECT_TRUE(run.Sync());
    EXPECT_EQ(world.HistoryMessageIds(), (Ids{12, 13}));
    EXPECT_FALSE(toldAny());
}

// A history made by a newer Kelvarin is not written into.
TEST(HistoryMirror, NewerHistoryIsNotWrittenInto) {
    OneMessageMirror run;
    run.world.HistorySql(L"update info set dbversion = 19");
    const std::string before = testsupport::ReadFileBytes(run.world.HistoryPath());
    EXPECT_FALSE(run.Sync());
    EXPECT_EQ(testsupport::ReadFileBytes(run.world.HistoryPath()), before);
}

namespace {

// An account whose history lost rows from the middle of its ids, as a
// salvage leaves it when their pages were damaged: the user carol (3), the
// group (2) with its members and one of its messages (11). The dialog with
// carol (3) the user had cleared; the dialog with bob and bob's user were
// renamed in the history. main.db holds contacts 1 to 5 and conversations 1
// to 4, each conversation with messages.
struct RefillWorld {
    explicit RefillWorld(const MirrorWorld::Options& options) : world(options) {
        world.AddStandardRows();
        MainDb().AddContact({.id = 5, .skypename = "erin", .displayname = "Erin"});
        MainDb().AddConversation({.id = 3, .identity = "carol", .type = 1, .displayname = "Carol"});
        MainDb().AddConversation({.id = 4, .identity = "erin", .type = 1, .displayname = "Erin"});
        for (const char* who : {"kv.owner", "carol"})
            MainDb().AddParticipant({.convoId = 3, .identity = std::string(who)});
        for (const char* who : {"kv.owner", "erin"})
            MainDb().AddParticipant({.convoId = 4, .identity = std::string(who)});
        world.AddMessage(10, T - 10 * kDay);  // before the first copy's window
        world.AddMessage(11, T - 4 * kDay, std::string("team"), 2, "carol");
        world.AddMessage(12, T);
        world.AddMessage(13, T - 3600, std::string("cleared later"), 3, "carol");
        world.AddMessage(14, T - 1800, std::string("hello erin"), 4, "kv.owner");
        world.AddMessage(15, T - 60, std::string("team again"), 2, "kv.owner");
    }
    testsupport::MainDb& MainDb() { return world.Main(); }

    // The first copy, then the history as the salvage left it.
    void CopyThenLoseRows() {
        ASSERT_TRUE(Sync());
        ASSERT_EQ(world.HistoryMessageIds(), (Ids{11, 12, 13, 14, 15}));
        world.HistorySql(L"delete from Users where skype_id = 3; "
                         L"delete from Conversations where skype_id = 2; "
                         L"delete from ConversationsToUsers where convo_id = 2; "
                         L"delete from Messages where skype_id = 11; "
                         // What the users tree's "Clear history" does.
                         L"delete from Conversations where skype_id = 3; "
                         L"update Messages set isdeleted = 1 where conv_id = 3; "
                         L"delete from ConversationsToUsers where convo_id = 3; "
                         L"update Conversations set displayname = 'Bob here' where skype_id = 1; "
                         L"update Users set displayname = 'Robert here' where skype_id = 2;");
    }
    bool Sync() { return table.SincData(mainConnection); }
    std::wstring History(const wchar_t* sql) const { return world.HistoryValue(sql); }

    testsupport::RecordedPauses pauses;
    MirrorWorld world;
    CDBTableMessage table;
    DbConnection mainConnection{world.MainDbPathUtf8()};
};

}  // namespace

// A refill brings back every contact and every conversation (with its
// members) the history lacks, whatever their ids, except a conversation the
// user cleared; what the history holds stays as it is. Both shapes of
// main.db: a version 66 file need not list the account's owner among its
// contacts.
TEST(HistoryMirror, ARefillBringsBackContactsAndConversationsLostFromTheMiddle) {
    struct Case {
        const char* name;
        MirrorWorld::Options options;
        const wchar_t* users;
        const wchar_t* members;
    };
    const Case cases[] = {
        {"version 70 main.db", kMs, L"1:kv.owner 2:bob:Robert here 3:carol:Carol 4:+15550100 5:erin:Erin",
         L"1-1 1-2 2-1 2-2 2-3 2-4 4-1 4-5"},
        {"version 66 main.db without the owner's contact row", WithoutOwnerContact(kV66),
         L"-1:kv.owner 2:bob:Robert here 3:carol:Carol 4:+15550100 5:erin:Erin", L"1-2 2-2 2-3 2-4 4-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefillWorld run(c.options);
        run.CopyThenLoseRows();
        if (HasFatalFailure()) return;

        run.table.RequestRefill();
        EXPECT_TRUE(run.Sync());
        EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{10, 11, 12, 13, 14, 15}));
        // Named users with their display names; the others by name alone.
        EXPECT_EQ(run.History(L"select group_concat(skype_id || ':' || name || case when skype_id in (2, 3, 5) "
                              L"then ':' || displayname else '' end, ' ') "
                              L"from (select * from Users order by skype_id)"),
                  c.users);
        EXPECT_EQ(run.History(L"select group_concat(skype_id || ':' || identity || ':' || displayname, ' ') "
                              L"from (select * from Conversations order by skype_id)"),
                  L"1:bob:Bob here 2:#kv.owner/$carol;1234abcd:Team 4:erin:Erin");
        EXPECT_EQ(run.History(L"select group_concat(convo_id || '-' || user_id, ' ') from "
                              L"(select * from ConversationsToUsers order by convo_id, user_id)"),
                  c.members);
        EXPECT_EQ(run.History(L"select count(*) || ':' || min(isdeleted) from Messages where conv_id = 3"), L"1:1")
            << "the cleared conversation's message came back";

        // Nothing is lacking any more: a second refill adds nothing.
        run.table.RequestRefill();
        EXPECT_TRUE(run.Sync());
        EXPECT_EQ(run.History(L"select count(*) from Users"), L"5");
        EXPECT_EQ(run.History(L"select count(*) from Conversations"), L"3");
    }
}

// Clearing the conversation of the highest id leaves the history's highest
// conversation id below main.db's: neither the next copy nor a refill brings
// it back, until a new message of it is shown.
TEST(HistoryMirror, AClearedNewestConversationStaysGoneUntilItSpeaksAgain) {
    testsupport::RecordedPauses pauses;
    MirrorWorld world;
    world.AddStandardRows();
    world.AddMessage(11, T - 60, std::string("team"), 2, "carol");
    world.AddMessage(12, T);
    CDBTableMessage table;
    DbConnection mainConnection{world.MainDbPathUtf8()};
    ASSERT_TRUE(table.SincData(mainConnection));
    ASSERT_EQ(world.HistoryValue(L"select max(skype_id) from Conversations"), L"2");
    // What the users tree's "Clear history" does.
    world.HistorySql(L"delete from Conversations where skype_id = 2; "
                     L"update Messages set isdeleted = 1 where conv_id = 2; "
                     L"delete from ConversationsToUsers where convo_id = 2;");
    const auto cleared = [&] {
        return world.HistoryValue(L"select (select count(*) from Conversations where skype_id = 2) || ':' || "
                                  L"(select count(*) from ConversationsToUsers where convo_id = 2)");
    };

    world.AddMessage(13, T + 1);
    EXPECT_TRUE(table.SincData(mainConnection));
    EXPECT_EQ(cleared(), L"0:0") << "the next copy brought the cleared conversation back";
    table.RequestRefill();
    EXPECT_TRUE(table.SincData(mainConnection));
    EXPECT_EQ(cleared(), L"0:0") << "the refill brought the cleared conversation back";

    world.AddMessage(14, T + 2, std::string("back again"), 2, "carol");
    EXPECT_TRUE(table.SincData(mainConnection));
    EXPECT_EQ(cleared(), L"1:4");
    EXPECT_EQ(world.HistoryValue(L"select count(*) from Messages where conv_id = 2 and isdeleted is null"), L"1");
}

// What a refill brings back raises no new-message event, which names only
// ids above the highest one it named before: a refill that has run tells the
// plug-in to read the history again, even one that finds nothing lacking,
// since the copy just before it (run while the refill was being asked for)
// may have brought old rows back in its place. A normal copy does not tell it.
TEST(HistoryMirror, ARefillThatHasRunTellsThePlugInToReadTheHistoryAgain) {
    RefillWorld run(kMs);
    FakeSpecificEvent events;
    run.table.SetSpecificEvent(&events);
    ASSERT_TRUE(run.Sync());
    const UniqueHandle readAgain = history_refill_signal::OpenReadAgain();  // as the plug-in keeps it
    ASSERT_TRUE(readAgain);
    const auto told = [&] { return WaitForSingleObject(readAgain.Get(), 0) == WAIT_OBJECT_0; };

    struct Case {
        const char* name;
        const wchar_t* lost;  // what the history loses before the copy
        bool refill;
        bool toldToReadAgain;
        Ids held;
    };
    const Case cases[] = {
        {"a refill of old messages only", L"delete from Messages where skype_id in (11, 13)", true, true,
         {10, 11, 12, 13, 14, 15}},
        {"a refill of a lost contact only", L"delete from Users where skype_id = 3", true, true,
         {10, 11, 12, 13, 14, 15}},
        {"a refill of a lost conversation only", L"delete from Conversations where skype_id = 2", true, true,
         {10, 11, 12, 13, 14, 15}},
        {"a normal copy brings back the highest message, named before", L"delete from Messages where skype_id = 15",
         false, false, {10, 11, 12, 13, 14, 15}},
        {"the refill just after it finds nothing lacking", L"", true, true, {10, 11, 12, 13, 14, 15}},
        {"a normal copy leaves an old message lacking", L"delete from Messages where skype_id = 14", false, false,
         {10, 11, 12, 13, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.lost) run.world.HistorySql(c.lost);
        if (c.refill) run.table.RequestRefill();
        EXPECT_TRUE(run.Sync());
        EXPECT_EQ(told(), c.toldToReadAgain);
        EXPECT_EQ(run.world.HistoryMessageIds(), c.held);
        EXPECT_EQ(events.Calls(), Calls{}) << "a new-message event for ids named before";
    }

    // A copy that stops short keeps the refill for the next: only that one tells.
    run.world.HistorySql(L"delete from Messages where skype_id = 11");
    run.table.RequestRefill();
    {
        const HistoryDbLock busy(run.world.MainDbPath(), HistoryDbLock::Kind::Exclusive);
        EXPECT_FALSE(run.Sync());
    }
    EXPECT_FALSE(told()) << "told before the refill ran";
    // The next copy refills and also copies a new message: both are told.
    run.world.AddMessage(16, T + 60);
    EXPECT_TRUE(run.Sync());
    EXPECT_TRUE(told());
    EXPECT_EQ(events.Calls(), (Calls{{15, 16}}));
    EXPECT_EQ(run.world.HistoryMessageIds(), (Ids{10, 11, 12, 13, 14, 15, 16}));
}

// A damaged history the store could neither set aside nor mark is held by
// its path: the mirror writes nothing into it and does not try again by
// itself (setting the file aside asks for a refill). A hold on another
// history's path (another account's) keeps nothing from this one.
TEST(HistoryMirror, AHoldOnAHistorysPathKeepsThatHistoryAloneFromTheMirror) {
    OneMessageMirror run;
    MirrorWorld& world = run.world;
    ASSERT_TRUE(run.Sync());
    world.AddMessage(13, T + 1);
    {
        testsupport::TempDir other;
        const history_salvage_hold::PathHold elsewhere(other.File(L"tovralin.db"));
        ASSERT_TRUE(elsewhere.Active());
        EXPECT_TRUE(run.Sync());
        EXPECT_EQ(world.HistoryMessageIds(), (Ids{12, 13})) << "held by another history's hold";
    }
    world.AddMessage(14, T + 2);
    {
        // The store may spell the path otherwise: one file, one hold.
        std::wstring spelled = world.HistoryPath();
        for (wchar_t& c : spelled) c = static_cast<wchar_t>(towupper(c));
        const history_salvage_hold::PathHold here(spelled);
        ASSERT_TRUE(here.Active());
        EXPECT_FALSE(run.Sync());
        EXPECT_FALSE(run.table.WantsAnotherTry()) << "tried again while the store keeps the file";
        EXPECT_EQ(world.HistoryMessageIds(), (Ids{12, 13})) << "written into the held history";
    }
    EXPECT_TRUE(run.Sync());
    EXPECT_EQ(world.HistoryMessageIds(), (Ids{12, 13, 14}));
}

// A damaged history the plug-in's store could not set aside (another
// program holds it) is marked by the store; the mirror writes nothing into
// it, refill included, and does not tell the store again what it knows. The
// fresh file the store puts there once it could set the damaged one aside is
// filled.
TEST(HistoryMirror, WritesNothingIntoADamagedHistoryTheStoreCouldNotSetAside) {
    OneMessageMirror run;
    MirrorWorld& world = run.world;
    ASSERT_TRUE(run.Sync());
    const UniqueHandle damage = history_damage_signal::Open();
    ASSERT_TRUE(damage);

    ASSERT_TRUE(damaged_history_mark::Mark(world.HistoryPath()));  // what the store does when the rename fails
    const std::string damaged = testsupport::ReadFileBytes(world.HistoryPath());
    world.AddMessage(13, T + 1);
    world.Main().AddContact({.id = 5, .skypename = "erin", .displayname = "Erin"});
    run.table.RequestRefill();
    EXPECT_FALSE(run.Sync());
    // Compared whole: a dump of the file's bytes would say nothing more.
    EXPECT_TRUE(testsupport::ReadFileBytes(world.HistoryPath()) == damaged) << "written into the damaged history";
    EXPECT_FALSE(run.table.WantsAnotherTry()) << "tried again while the store keeps the file";
    EXPECT_EQ(WaitForSingleObject(damage.Get(), 0), WAIT_TIMEOUT) << "the store was told what it found itself";

    // What the store does once it can: the file aside, a fresh history in its place.
    // The mark names the file by its identity for the rest of the process.
    // Linux gives a deleted file's number to the next new one (NTFS adds a
    // sequence number), so the marked file is kept where it stays until the
    // process ends: no later test's history can take its identity.
    static const testsupport::TempDir keptUntilExit;
    const std::wstring kept = keptUntilExit.File(L"tovralin.damaged.db");
    ASSERT_TRUE(MoveFileW(world.HistoryPath().c_str(), kept.c_str()));
    CreateStoreHistoryDb(world.HistoryPath());
    EXPECT_TRUE(run.Sync());
    EXPECT_EQ(world.HistoryMessageIds(), (Ids{12, 13}));
    EXPECT_EQ(world.HistoryValue(L"select count(*) from Users where skype_id = 5"), L"1");
    EXPECT_TRUE(testsupport::ReadFileBytes(kept) == damaged);
}
