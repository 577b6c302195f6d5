#include "SchemaUpgrade.h"

#include <memory>

#include "DbCriticalSection.h"
#include "FolderPaths.h"
#include "GdiplusSession.h"
#include "HistoryConnection.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SplashScreen.h"
#include "SqlText.h"
#include "Trace.h"

// The texts are part of the file format: a half-finished upgrade re-runs
// earlier steps, which either say "if not exists" or fail to compile and
// count as done.
const std::array<UpgradeStep, kHistorySchemaVersion> DbUpgradeStatements = {{
    {L"create table if not exists info(id integer primary key autoincrement, dbversion integer, owner varchar(100))"},
    {L"create table Messages(id integer primary key autoincrement, body text, conv_id integer, sender_id integer, "
     L"skype_id integer, skype_timestamp integer, skype_date integer, type integer, skype_time integer)"},
    {L"create table Users(id integer primary key autoincrement, skype_id integer, displayname varchar(100), "
     L"name varchar(100), lastmessagetime real)"},
    {L"create table Conversations(id integer primary key autoincrement, skype_id integer, identity text, "
     L"displayname text, type integer, date integer)"},
    {L"create table ConversationsToUsers(user_id integer, convo_id integer, primary key(user_id, convo_id))"},
    {L"create table if not exists Bookmarks(id integer primary key autoincrement, message_id integer UNIQUE, "
     L"body varchar(50));"},
    {L"create table if not exists UsersAllowHistory(id integer primary key autoincrement, name varchar(100), "
     L"is_allowed integer);"},
    {L"insert into info(dbversion) values(0)"},
    {L"create index if not exists chat_id_index on Messages (conv_id)"},
    {L"create index if not exists messages_skypetimestamp_index on Messages (skype_timestamp)"},
    {L"create index if not exists skype_date_index on Messages (skype_date)"},
    {L"create unique index IndName on UsersAllowHistory (name);"},
    // Two statements: RunQuery compiles only the first of a text, so each
    // is given on its own.
    {L"create index if not exists conversations_identity_index on Conversations(identity);",
     L"create index if not exists users_name_index on users(name);"},
    {L"create index if not exists users_skype_id on users (skype_id);"},
    {L"create index if not exists messages_skype_id on Messages (skype_id);"},
    {L"create index if not exists conversations_skype_id on Conversations (skype_id);"},
    {L"alter table Users add column isauthorized integer;"},
    {L"alter table Messages add column isdeleted integer;"},
}};

namespace {

// Shows the picture folder + "splash.png" while `work` runs on this thread.
template <class Work>
void RunBehindSplash(const std::wstring& folder, Work work) {
    GdiplusSession gdiplus;
    std::unique_ptr<Gdiplus::Image> picture;
    // Without GDI+ there is no picture to show; the work runs all the same.
    if (gdiplus.Started())
        picture = std::make_unique<Gdiplus::Image>(JoinFolderFile(folder, L"splash.png").c_str());
    SplashScreen splash(std::move(picture));
    splash.Start();
    work();
    splash.Stop();
}

bool RunStep(const UpgradeStep& step) {
    bool allDone = true;
    for (const std::wstring& statement : step)
        if (RunQuery(statement, nullptr, nullptr) != 0) allDone = false;
    return allDone;
}

// The statements that read the schema's version: whether the version table
// exists, then its highest version. A new file has no table yet (version
// 0); reading it there would fail and print a query error on every first
// start.
const wchar_t kVersionTableExists[] =
    L"select count(*) from sqlite_master where type = 'table' and name = 'info' collate nocase;";
const wchar_t kHighestVersion[] = L"select max(dbversion) from info;";

int SchemaVersion() {
    int tables = 0;
    RunQuery(kVersionTableExists, RowToInt, &tables);
    if (tables == 0) return 0;
    int version = 0;
    RunQuery(kHighestVersion, RowToInt, &version);
    return version;
}

// The whole upgrade as one write: the mirror and other processes read and
// write the file meanwhile. Statement by statement, a step could fail only
// because another connection held the file (and the next step's version
// would pass it for good), and the others would see a half-made schema,
// such as messages without their conversations' table.
class UpgradeTransaction {
public:
    UpgradeTransaction() : m_began(RunQuery(L"begin immediate;", nullptr, nullptr) == 0) {}
    ~UpgradeTransaction() {
        if (m_began) RunQuery(L"rollback;", nullptr, nullptr);
    }
    UpgradeTransaction(const UpgradeTransaction&) = delete;
    UpgradeTransaction& operator=(const UpgradeTransaction&) = delete;

    void Commit() {
        if (!m_began) return;
        const int result = RunQuery(L"commit;", nullptr, nullptr);
        // A failed commit is rolled back: the next open upgrades again.
        if (result != 0) PluginTraceW(L"The schema upgrade's commit failed with %d", result);
        m_began = result != 0;
    }

private:
    bool m_began;
};

// Whether a piece of the upgrade shows the splash picture while it runs.
enum class Splash { Shown, Hidden };

template <class Work>
void RunBehind(Splash splash, const std::wstring& folder, Work work) {
    if (splash == Splash::Shown)
        RunBehindSplash(folder, work);
    else
        work();
}

void Upgrade(const std::wstring& folder, Splash splash) {
    if (static_cast<unsigned>(SchemaVersion()) >= kHistorySchemaVersion) return;

    RunBehind(splash, folder, [] {
        // No other thread's statement may land inside the transaction.
        DbLock lock;
        UpgradeTransaction transaction;
        // Read again under the write lock: another process may have upgraded
        // the file since.
        const int version = SchemaVersion();
        for (unsigned step = static_cast<unsigned>(version); step < kHistorySchemaVersion; ++step) {
            // A failed step keeps the version; a later step's update passes it.
            if (RunStep(DbUpgradeStatements[step]))
                RunQuery(L"update info set dbversion = " + FormatDecimal(static_cast<int>(step + 1)) + L";",
                         nullptr, nullptr);
        }
        transaction.Commit();
    });
}

void MakeMessageIndexes(const std::wstring& folder, Splash splash) {
    std::wstring names;
    for (const wchar_t* name : MessageIndexNames) names += (names.empty() ? L"'" : L", '") + std::wstring(name) + L"'";
    int present = 0;
    RunQuery(L"select count(*) from sqlite_master where type = 'index' and name in (" + names + L")", RowToInt,
             &present);
    auto create = [] {
        // One commit for all: each commit waits for the disk, and a fresh
        // history is made on the thread that met the damage.
        DbLock lock;
        UpgradeTransaction transaction;
        for (const wchar_t* statement : MessageIndexStatements) RunQuery(statement, nullptr, nullptr);
        transaction.Commit();
    };
    // All there (every open but the first): no write, no splash.
    if (present == static_cast<int>(MessageIndexStatements.size())) return;
    RunBehind(splash, folder, create);
}

bool OpenUpgraded(const std::wstring& path, const std::wstring& folder, Splash splash) {
    OpenHistoryDb(path, folder);
    if (!IsHistoryDbOpen()) return false;
    Upgrade(folder, splash);
    MakeMessageIndexes(folder, splash);
    return true;
}

}  // namespace

void UpgradeHistoryDb(const std::wstring& folder) { Upgrade(folder, Splash::Shown); }

void EnsureMessageIndexes(const std::wstring& folder) { MakeMessageIndexes(folder, Splash::Shown); }

bool HistorySchemaMade() { return static_cast<unsigned>(SchemaVersion()) >= kHistorySchemaVersion; }

bool OpenUpgradedHistoryDb(const std::wstring& path, const std::wstring& folder) {
    return OpenUpgraded(path, folder, Splash::Shown);
}

void MakeFreshHistorySchema(const std::wstring& folder) {
    Upgrade(folder, Splash::Hidden);
    MakeMessageIndexes(folder, Splash::Hidden);
}
