/*
 * Drives ApplyOptions against a real history database in temporary folders. The file layer is
 * scripted and can fail on cue, the store is hooked, and a fake messenger account counts its
 * watcher's stops and starts. A recording window and fake message boxes capture the rest. Each
 * test starts from the fixture's Old folder and calls Run, which builds a fresh ApplyContext with
 * write-counting settings wrappers. The parameterised table then checks the same whole-state rules
 * after each case. Separate tests cover the unchanged and respelled folder, the import reload, an
 * existing settings file, AskReplaceIfExists, CheckFolderText and the stop-while-querying case.
 */
#include "ApplyOptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "ApplyTestSupport.h"
#include "FakeMessenger.h"
#include "FileMove.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "IniFile.h"
#include "Nardwell.h"
#include "QueryRunner.h"
#include "RowCallbacks.h"
#include "SeamFakes.h"
#include "SettingsKeys.h"
#include "StorePaths.h"
#include "TempDir.h"

namespace {

using applytest::FileLock;
using applytest::ScriptedFiles;
using testsupport::FileExists;
using testsupport::ReadFileBytes;

const std::wstring kIni = L"HistoryApplicationSettings.ini";
const std::wstring kDb = L"tovralin.db";

std::wstring BinFolder() { return std::wstring(KELVARIN_BIN_DIR) + L"\\"; }

void MakeHistory(const std::wstring& path, int messages) {
    // Rows get ids 1 to `messages`, so StoreMessageCount reads back exactly `messages`: three for
    // the fixture's Old database, one for a database a case plants in the new folder.
    testsupport::CreateHistoryDb(path, 18);
    for (int id = 1; id <= messages; ++id)
        testsupport::ExecuteHistorySql(path, L"insert into Messages (skype_id, body, skype_timestamp) values (" +
                                                 std::to_wstring(id) + L", 'message " + std::to_wstring(id) +
                                                 L"', 1500000000)");
}

// An account folder "Old" holding tovralin.db (three messages) and the
// settings file, named by PluginSettings.ini in "Plugin"; the store open on
// the database; a followed account that counts its watcher's stops and
// starts.
class ApplyOptionsTest : public testing::Test {
public:
    void SetUp() override {
        // Runs at both ends of each test so that whatever path it forgets cannot carry over from
        // one test to the next.
        ForgetPluginSettingsPath();
        CreateDirectoryW(oldFolder.c_str(), nullptr);
        CreateDirectoryW(pluginFolder.c_str(), nullptr);
        // PluginSettings.ini names Old as the settings folder, which is where the
        // ApplicationSettings file below is then written.
        IniFile(IniFile::PluginSettings, pluginFolder)
            .WriteString(settings::HistoryApplication::Section, settings::HistoryApplication::SettingsPath, oldFolder);
        IniFile settingsFile(IniFile::ApplicationSettings, L"");
        settingsFile.WriteString(settings::DB::Section, settings::DB::Path, oldFolder);
        // A marker value that later checks read back to prove the settings file kept its contents
        // wherever it ends up.
        settingsFile.WriteString(settings::Update::Section, settings::Update::CheckUpdates, L"0");
        MakeHistory(oldFolder + kDb, 3);
        CheckSqliteLibrary(BinFolder());
        ASSERT_TRUE(store.Open(oldFolder + kDb));
        // Cleared so that `opened` holds only the opens the apply itself makes;
        // SettingsFileCannotBeWritten counts on its first entry being the new-folder open.
        store.opened.clear();
    }
    void TearDown() override {
        UnLoadNardwell();
        ForgetPluginSettingsPath();
    }

    // A new context per call: the settings wrappers count their writes into iniWrites, the
    // database path is whatever the store reports now, owner is null and the history window is the
    // recording one.
    ApplyAnswers Run(const std::wstring& folder, bool imported = false) {
        IniFile plugin(IniFile::PluginSettings, L"");
        IniFile settingsFile(IniFile::ApplicationSettings, L"");
        applytest::CountingIni countedPlugin(plugin);
        applytest::CountingIni countedSettings(settingsFile);
        // Built from the fake account, so its Stop and Start calls show up as watcherStops and
        // watcherStarts.
        AccountDbWatcher watcher(account.Get());
        ApplyContext context{files,
                             store,
                             watcher,
                             [this](const std::wstring& question) {
                                 // Each replace question is recorded, and every one gets the same
                                 // answer, answerYes.
                                 questions.push_back(question);
                                 return answerYes;
                             },
                             countedPlugin,
                             countedSettings,
                             settingsFile.Path(),
                             [] { return std::make_unique<IniFile>(IniFile::ApplicationSettings, L""); },
                             GetDbPath(),
                             nullptr,
                             window.Handle()};
        ApplyAnswers answers = ApplyOptions(context, {folder, imported});
        iniWrites = countedPlugin.writes + countedSettings.writes;
        return answers;
    }

    void ExistingSettingsFile(bool yes);

    // Stays -1 if the query delivers no row, which no case expects.
    static int StoreMessageCount() {
        int count = -1;
        RunQuery(L"select count(*) from Messages", RowToInt, &count);
        return count;
    }
    static std::wstring SettingsPath() {
        return IniFile(IniFile::PluginSettings, L"").GetString(settings::HistoryApplication::Section,
                                                               settings::HistoryApplication::SettingsPath, L"");
    }
    // Reads the ini file directly rather than through IniFile, so the check does not depend on the
    // class under test.
    static std::wstring StoredDbPath(const std::wstring& iniFile) {
        wchar_t value[1024] = {};
        GetPrivateProfileStringW(settings::DB::Section, settings::DB::Path, L"", value, 1024, iniFile.c_str());
        return value;
    }

    testsupport::TempDir root;
    const std::wstring oldFolder = root.Path() + L"Old\\";
    const std::wstring pluginFolder = root.Path() + L"Plugin\\";
    const std::wstring newFolder = root.Path() + L"New folder\\";
    ScriptedFiles files;
    applytest::HookedStore store;
    fakemessenger::Ptr<fakemessenger::FakeSkype> account = fakemessenger::MakeSkype(L"me");
    applytest::RecordingWindow window;
    testsupport::FakeMessageBoxes boxes;
    std::vector<std::wstring> questions;
    bool answerYes = true;
    int iniWrites = 0;
};

enum class Where { Old, New };

struct Case {
    const char* name;
    // The folder chosen, from the fixture's folders.
    std::function<std::wstring(ApplyOptionsTest&)> folder;
    // Runs before the apply; may arm faults and locks.
    std::function<void(ApplyOptionsTest&)> prepare;
    bool answerYes;
    Where database;    // where the store is open afterwards
    int rows;          // what the store reads there
    int questions;     // replace questions asked
    bool reload;       // the six reload messages were sent
    std::wstring box;  // the error box's first line; empty for none
    Where settings;    // where SettingsPath points and the settings file is
};

class ApplyOptionsTable : public ApplyOptionsTest, public testing::WithParamInterface<Case> {};

// Each row picks a folder, may arm faults or locks, then runs one apply and checks where the store
// and settings ended up, the row count, questions, reload messages and error box.
TEST_P(ApplyOptionsTable, MovesOrKeepsEverythingWhole) {
    const Case& c = GetParam();
    const std::wstring folder = c.folder(*this);
    answerYes = c.answerYes;
    FileLock lock;
    if (c.prepare) c.prepare(*this);
    // Snapshots taken before the run let the failure rows prove that nothing on disk changed.
    const std::string foundBefore = ReadFileBytes(newFolder + kDb);
    const std::string settingsBefore = ReadFileBytes(oldFolder + kIni);
    const std::string pluginBefore = ReadFileBytes(pluginFolder + L"PluginSettings.ini");

    Run(folder);

    const std::wstring databaseFolder = c.database == Where::New ? folder : oldFolder;
    EXPECT_EQ(GetDbPath(), databaseFolder + kDb);
    EXPECT_TRUE(IsHistoryDbOpen());
    EXPECT_EQ(StoreMessageCount(), c.rows);
    EXPECT_EQ(questions.size(), static_cast<size_t>(c.questions));
    EXPECT_EQ(window.messages, c.reload ? applytest::ReloadMessages() : std::vector<UINT>{});
    const auto shown = boxes.Calls();
    if (c.box.empty()) {
        EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : testing::PrintToString(shown[0].text));
    } else {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.substr(0, c.box.size()), c.box);
        EXPECT_EQ(shown[0].caption, L"Error");
    }
    // The watcher rests only while the store is closed, and always runs again.
    EXPECT_EQ(account->watcherStarts, account->watcherStops);
    EXPECT_LE(account->watcherStops, 1);

    const std::wstring settingsFolder = c.settings == Where::New ? folder : oldFolder;
    // SettingsPath must point at the folder that really holds the settings file.
    EXPECT_EQ(SettingsPath(), settingsFolder);
    EXPECT_TRUE(FileExists(settingsFolder + kIni));
    // Wherever the settings are, they name the database's folder and keep
    // what they held.
    EXPECT_EQ(StoredDbPath(settingsFolder + kIni), databaseFolder);
    EXPECT_EQ(IniFile(IniFile::ApplicationSettings, L"").GetString(settings::Update::Section,
                                                                   settings::Update::CheckUpdates, L""),
              L"0");
    // A database found in the new folder is changed only once the store
    // works there.
    if (c.database == Where::Old) {
        EXPECT_EQ(ReadFileBytes(newFolder + kDb), foundBefore) << "found file changed";
    }
    // A failed database switch shows its box before any settings step runs, so both ini files stay
    // exactly as they were and the box names the old database.
    if (c.database == Where::Old && !c.box.empty()) {
        EXPECT_EQ(ReadFileBytes(oldFolder + kIni), settingsBefore) << "settings changed";
        EXPECT_EQ(ReadFileBytes(pluginFolder + L"PluginSettings.ini"), pluginBefore) << "SettingsPath changed";
        EXPECT_NE(shown[0].text.find(oldFolder + kDb), std::wstring::npos) << "the box names where the history stays";
        // Only the unusable-file rows ask a question, and their box must also name the file that
        // was found.
        if (c.questions == 1) {
            EXPECT_NE(shown[0].text.find(newFolder + kDb + L" cannot be used: "), std::wstring::npos)
                << "the box names the file found";
        }
    }
    // Checks both folders for a stray third file, such as a leftover copy from a move or rollback.
    for (const std::wstring& where : {oldFolder, newFolder})
        for (const std::wstring& name : applytest::FolderNames(where))
            EXPECT_TRUE(name == kDb || name == kIni) << "stray file " << testing::PrintToString(where + name);
}

std::wstring NewFolder(ApplyOptionsTest& t) { return t.newFolder; }

// A damaged history database found in the new folder, kept (No): the store
// stays on the old one.
Case DamagedFound(const char* name, testsupport::HistoryDamage damage) {
    return Case{name, NewFolder,
                [damage](ApplyOptionsTest& t) {
                    CreateDirectoryW(t.newFolder.c_str(), nullptr);
                    MakeHistory(t.newFolder + kDb, 1);
                    testsupport::DamageHistoryDb(t.newFolder + kDb, damage);
                },
                false, Where::Old, 3, 1, true, L"Could not use the history database in the new folder", Where::Old};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyOptionsTable,
    testing::Values(
        Case{"EmptyNewFolder", NewFolder, nullptr, true, Where::New, 3, 0, false, L"", Where::New},
        Case{"ExistingDatabaseNo", NewFolder,
             [](ApplyOptionsTest& t) {
                 CreateDirectoryW(t.newFolder.c_str(), nullptr);
                 MakeHistory(t.newFolder + kDb, 1);
             },
             false, Where::New, 1, 1, true, L"", Where::New},
        DamagedFound("DamagedDatabaseFoundNoText", testsupport::HistoryDamage::Text),
        DamagedFound("DamagedDatabaseFoundNoTruncated", testsupport::HistoryDamage::Truncated),
        DamagedFound("DamagedDatabaseFoundNoScribbledPage", testsupport::HistoryDamage::ScribbledPage),
        Case{"NewerDatabaseFoundNo", NewFolder,
             [](ApplyOptionsTest& t) {
                 CreateDirectoryW(t.newFolder.c_str(), nullptr);
                 MakeHistory(t.newFolder + kDb, 1);
                 // Raising the version in `info` makes the found file unusable, so this row
                 // expects the same outcome as the damaged ones.
                 testsupport::ExecuteHistorySql(t.newFolder + kDb, L"update info set dbversion = 19");
             },
             false, Where::Old, 3, 1, true, L"Could not use the history database in the new folder", Where::Old},
        Case{"ExistingDatabaseYes", NewFolder,
             [](ApplyOptionsTest& t) {
                 CreateDirectoryW(t.newFolder.c_str(), nullptr);
                 MakeHistory(t.newFolder + kDb, 1);
             },
             true, Where::New, 3, 1, true, L"", Where::New},
        Case{"NonAsciiFolder", [](ApplyOptionsTest& t) { return t.root.Path() + L"\u0418\u0441\u0442\u043e\u0440\u0438\u044f \u00e9\u00df\\"; },
             nullptr, true, Where::New, 3, 0, false, L"", Where::New},
        Case{"CopyFailsHalfway", NewFolder,
             [](ApplyOptionsTest& t) {
                 // A separate volume makes the move go through copying, and the scripted fault
                 // makes that copy fail with ERROR_DISK_FULL, so the move must roll back.
                 t.files.otherVolume = t.newFolder;
                 t.files.fault = {ScriptedFiles::Step::CopyNew, kDb, ERROR_DISK_FULL, true};
             },
             true, Where::Old, 3, 0, false, L"Could not move database file", Where::Old},
        Case{"SourceLockedByAnotherProgram", NewFolder,
             [](ApplyOptionsTest& t) {
                 auto lock = std::make_shared<FileLock>();
                 const std::wstring source = t.oldFolder + kDb;
                 // The lock is taken once the store has closed the file and released before any
                 // reopen, so only the move fails while the old database can still open again.
                 t.store.afterClose = [lock, source] { lock->Take(source, 0); };
                 t.store.beforeOpen = [lock] { lock->Release(); };
             },
             true, Where::Old, 3, 0, false, L"Could not move database file", Where::Old},
        Case{"NewDatabaseDoesNotOpen", NewFolder,
             [](ApplyOptionsTest& t) { t.store.refuse = t.newFolder + kDb; },
             true, Where::Old, 3, 0, false, L"Could not move database file", Where::Old},
        Case{"SettingsFileCannotBeWritten", NewFolder,
             [](ApplyOptionsTest& t) {
                 auto lock = std::make_shared<FileLock>();
                 const std::wstring file = t.oldFolder + kIni;
                 t.store.afterClose = [lock, file] { lock->Take(file, 0); };
                 // Held until the apply opens the old database again.
                 t.store.beforeOpen = [lock, &t] {
                     // At the second open, the reopen of the old database, `opened` holds only the
                     // new-folder entry. Until then the old settings file stays locked, so writing
                     // the database path into it fails.
                     if (t.store.opened.size() == 1) lock->Release();
                 };
             },
             true, Where::Old, 3, 0, false, L"Could not move database file", Where::Old},
        Case{"SettingsFileCannotMove", NewFolder,
             [](ApplyOptionsTest& t) {
                 auto lock = std::make_shared<FileLock>();
                 // Sharing read and write but not delete lets the ini writes through while the
                 // settings file itself cannot be moved.
                 lock->Take(t.oldFolder + kIni, FILE_SHARE_READ | FILE_SHARE_WRITE);
                 // Capturing the lock keeps it alive past prepare; the database still moves, and
                 // the settings stay in Old with their own box.
                 t.store.afterClose = [lock] {};  // keeps the lock for the whole apply
             },
             true, Where::New, 3, 0, false, L"Could not move application settings file", Where::Old}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The same folder only writes the database path into the settings file and the settings folder
// into PluginSettings.ini: two writes, no pause, no store open and no reload.
TEST_F(ApplyOptionsTest, UnchangedFolderOnlyWritesBothSettings) {
    Run(oldFolder);
    EXPECT_EQ(iniWrites, 2);
    EXPECT_EQ(account->watcherStops, 0);
    EXPECT_TRUE(store.opened.empty());
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(StoreMessageCount(), 3);
}

TEST_F(ApplyOptionsTest, EmptyFolderKeepsTheCurrentOne) {
    // Empty text falls back to the folder of the current database path, so this is the unchanged
    // case again.
    Run(L"");
    EXPECT_EQ(GetDbPath(), oldFolder + kDb);
    EXPECT_EQ(SettingsPath(), oldFolder);
    EXPECT_EQ(account->watcherStops, 0);
}

TEST_F(ApplyOptionsTest, AnotherSpellingOfTheSameFolderMovesAndAsksNothing) {
    // Letter case differs only in the last folder name.
    std::wstring spelling = oldFolder;
    // oldFolder ends in "Old\\", so this replaces "Old" with "OLD". The strings differ, but
    // Identify finds the same file, so no question is asked and the switch runs without moving
    // anything.
    spelling.replace(spelling.size() - 4, 3, L"OLD");
    Run(spelling);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(GetDbPath(), spelling + kDb);
    EXPECT_EQ(SettingsPath(), spelling);
    EXPECT_EQ(StoreMessageCount(), 3);
    // The switch only reopened the same file under the new spelling, so Old still holds just its
    // two files.
    EXPECT_EQ(applytest::FolderNames(oldFolder), (std::vector<std::wstring>{kIni, kDb}));
    EXPECT_EQ(account->watcherStarts, account->watcherStops);
}

TEST_F(ApplyOptionsTest, TheImportReloadsTheWindowEvenWithTheFolderUnchanged) {
    // No folder change and no question, so only the import flag triggers the reload.
    Run(oldFolder, true);
    EXPECT_EQ(window.messages, applytest::ReloadMessages());
}

// An existing settings file in the chosen folder: Yes brings the old
// settings along, No keeps the ones found there; both then name the database.
void ApplyOptionsTest::ExistingSettingsFile(bool yes) {
    // The settings file planted in the new folder has CheckUpdates "1" against Old's "0". After
    // Yes the moved file reads "0" and Old's file is gone. After No the planted file reads "1",
    // Old's file stays, and the planted file still gets the database path through openSettings.
    CreateDirectoryW(newFolder.c_str(), nullptr);
    WritePrivateProfileStringW(settings::Update::Section, settings::Update::CheckUpdates, L"1",
                               (newFolder + kIni).c_str());
    answerYes = yes;
    const ApplyAnswers answers = Run(newFolder);
    EXPECT_EQ(answers.settings, yes ? 1 : -1);
    EXPECT_EQ(SettingsPath(), newFolder);
    EXPECT_EQ(IniFile(IniFile::ApplicationSettings, L"").GetString(settings::Update::Section,
                                                                   settings::Update::CheckUpdates, L""),
              yes ? L"0" : L"1");
    EXPECT_EQ(StoredDbPath(newFolder + kIni), newFolder);
    EXPECT_EQ(FileExists(oldFolder + kIni), !yes);
    EXPECT_EQ(window.messages, applytest::ReloadMessages());
}

TEST_F(ApplyOptionsTest, AnExistingSettingsFileIsReplacedAfterYes) { ExistingSettingsFile(true); }
TEST_F(ApplyOptionsTest, AnExistingSettingsFileIsKeptAfterNo) { ExistingSettingsFile(false); }

// Identify is scripted to return each status in turn. Only the two not-found statuses skip the
// question; any other failure, like success, asks. The last call shows that a No answer gives -1.
TEST(AskReplaceIfExists, AsksUnlessTheFileIsSurelyAbsent) {
    struct Row {
        DWORD status;
        int expected;
    } rows[] = {
        {ERROR_FILE_NOT_FOUND, 0},
        {ERROR_PATH_NOT_FOUND, 0},
        {ERROR_ACCESS_DENIED, 1},
        {ERROR_SHARING_VIOLATION, 1},
        {ERROR_SUCCESS, 1},
    };
    testsupport::TempDir folder;
    const std::wstring present = folder.File(L"present.db");
    testsupport::WriteFileBytes(present, "x");
    for (const Row& row : rows) {
        ScriptedFiles files;
        if (row.status != ERROR_SUCCESS) files.fault = {ScriptedFiles::Step::Identify, L"", row.status};
        int asked = 0;
        const int answer = AskReplaceIfExists(files, [&](const std::wstring&) { return ++asked, true; }, L"q", present);
        EXPECT_EQ(answer, row.expected) << row.status;
        EXPECT_EQ(asked, row.expected);
    }
    ScriptedFiles files;
    EXPECT_EQ(AskReplaceIfExists(files, [](const std::wstring&) { return false; }, L"q", present), -1);
}

// The last two rows trace the length limit. "C:\\" plus 225 letters plus the added separator is a
// 229-character folder, and the row comments give the ini path as 259, which is accepted. One more
// letter makes it 260, which is refused. "D:History" has no separator after the drive, and a
// single leading backslash is not a network path.
TEST(CheckFolderText, RefusesRelativeAndOverlongFolders) {
    const std::wstring current = L"C:\\Current\\";
    struct Row {
        std::wstring text;
        std::wstring folder;  // empty: refused
    } rows[] = {
        {L"", current},
        {L"D:\\History", L"D:\\History\\"},
        {L"D:/History/", L"D:/History/"},
        {L"\\\\server\\share\\h", L"\\\\server\\share\\h\\"},
        {L"History", L""},
        {L"D:History", L""},
        {L"\\History", L""},
        {L"C:\\" + std::wstring(300, L'a'), L""},
        {L"C:\\" + std::wstring(225, L'a'), L"C:\\" + std::wstring(225, L'a') + L"\\"},  // ini path 259
        {L"C:\\" + std::wstring(226, L'a'), L""},                                       // ini path 260
    };
    for (const Row& row : rows) {
        const FolderChoice choice = CheckFolderText(row.text, current);
        EXPECT_EQ(choice.folder, row.folder) << testing::PrintToString(row.text);
        EXPECT_EQ(choice.error.empty(), !row.folder.empty());
    }
}

// The watcher thread may be inside a store query when it is told to stop:
// it finishes the query, hands the new message to the history window and
// only then ends. An apply that held the store's lock across the stop would
// never see it end.
TEST_F(ApplyOptionsTest, StoppingTheWatcherWhileItUsesTheStoreCannotDeadlock) {
    applytest::RecordingWindow historyWindow;
    std::atomic<bool> delivered{false};
    // The stop hook runs a thread that queries the store and posts to a window, then joins it
    // without pumping messages. If the apply held the store's lock across the stop, that query
    // could never finish.
    account->onStopDbWatcher = [&] {
        std::thread watcherThread([&] {
            int count = 0;
            RunQuery(L"select count(*) from Messages", RowToInt, &count);
            // Stands in for handing a new message to the history window: a post.
            PostMessageW(historyWindow.Handle(), WM_USER + 99, static_cast<WPARAM>(count), 0);
            delivered = true;
        });
        watcherThread.join();  // waits without dispatching, as the server does
    };
    std::atomic<bool> finished{false};
    // The apply runs on its own thread so the main thread can act as a watchdog.
    std::thread apply([&] {
        // On the apply's own thread, with its own message queue.
        Run(newFolder);
        finished = true;
    });
    // A watchdog, not a timing check: a deadlock never ends.
    for (int waited = 0; !finished && waited < 60000; waited += 10) Sleep(10);
    if (!finished) {
        ADD_FAILURE() << "the apply deadlocked while stopping the watcher";
        std::fflush(nullptr);
        // A deadlocked thread cannot be joined, so the process is ended after the failure is
        // recorded and flushed.
        TerminateProcess(GetCurrentProcess(), 3);
    }
    apply.join();
    // The watcher's query finished, and the apply still went on to move the database.
    EXPECT_TRUE(delivered);
    EXPECT_EQ(GetDbPath(), newFolder + kDb);
}

}  // namespace
