// Where the plug-in object settles its settings and history, each case in
// folders of its own, with %APPDATA% set inside the process.
#include "PluginPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "IniFile.h"
#include "TempDir.h"

namespace {

// The "<missing>" default tells an absent key apart from one stored empty.
std::wstring ReadIni(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[1024] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", value, 1024, file.c_str());
    return value;
}

// The call with all arguments null flushes the profile cache, so the file on disk holds the value
// before SettlePluginPaths reads it.
void WriteIni(const std::wstring& file, const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    WritePrivateProfileStringW(section, key, value.c_str(), file.c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

// Each case points APPDATA into its own temporary folder and builds AppData\Skype\me beneath it.
// It calls ForgetPluginSettingsPath on the way in and out, as the database-folder case also does
// between its rows.
class PluginPathsTest : public testing::Test {
protected:
    PluginPathsTest() {
        ForgetPluginSettingsPath();
        wchar_t old[32768] = {};
        // A variable that is missing, or set but empty, returns 0 and is restored as removed.
        m_hadAppData = GetEnvironmentVariableW(L"APPDATA", old, 32768) > 0;
        m_oldAppData = old;
        SetEnvironmentVariableW(L"APPDATA", (m_dir.Path() + L"AppData").c_str());
        CreateDirectoryW((m_dir.Path() + L"AppData").c_str(), nullptr);
        CreateDirectoryW((m_dir.Path() + L"AppData\\Skype").c_str(), nullptr);
        CreateDirectoryW((m_dir.Path() + L"AppData\\Skype\\me").c_str(), nullptr);
        CreateDirectoryW(Account().c_str(), nullptr);
    }
    ~PluginPathsTest() override {
        // A null value deletes the variable again.
        SetEnvironmentVariableW(L"APPDATA", m_hadAppData ? m_oldAppData.c_str() : nullptr);
        ForgetPluginSettingsPath();
    }
    // The account folder is the same one the %APPDATA% fallback builds for the handle "me". Both
    // ways of settling the folder therefore end in AccountSettings().
    std::wstring Account() const { return m_dir.Path() + L"AppData\\Skype\\me"; }
    std::wstring AccountSettings() const { return Account() + L"\\Kelvarin\\"; }

    testsupport::TempDir m_dir;
    bool m_hadAppData = false;
    std::wstring m_oldAppData;
};

// With nothing stored, both settings files record the account's settings folder, and the logging
// switch reads as off.
TEST_F(PluginPathsTest, NothingStoredSettlesBesideTheAccountsDatabase) {
    const PluginPaths paths = SettlePluginPaths(Account() + L"\\main.db", L"me");
    EXPECT_EQ(paths.settingsFolder, AccountSettings());
    EXPECT_TRUE(testsupport::FileExists(AccountSettings()));
    EXPECT_EQ(paths.dbPath, AccountSettings() + L"tovralin.db");
    EXPECT_FALSE(paths.logging);
    EXPECT_EQ(ReadIni(AccountSettings() + L"PluginSettings.ini", L"HistoryApplication", L"SettingsPath"),
              AccountSettings());
    EXPECT_EQ(ReadIni(AccountSettings() + L"HistoryApplicationSettings.ini", L"DB", L"Path"), AccountSettings());
}

// The logging switch is read from the stored folder's own application settings. This shows those
// settings follow the stored SettingsPath, and that the stored value is left as it was.
TEST_F(PluginPathsTest, AStoredSettingsFolderIsUsedAndKept) {
    const std::wstring elsewhere = m_dir.Path() + L"Elsewhere\\";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    CreateDirectoryW(AccountSettings().c_str(), nullptr);
    WriteIni(AccountSettings() + L"PluginSettings.ini", L"HistoryApplication", L"SettingsPath", elsewhere);
    WriteIni(elsewhere + L"HistoryApplicationSettings.ini", L"Logging", L"LoggingInfo", L"1");
    const PluginPaths paths = SettlePluginPaths(Account() + L"\\main.db", L"me");
    EXPECT_EQ(paths.settingsFolder, elsewhere);
    EXPECT_TRUE(paths.logging);
    EXPECT_EQ(paths.dbPath, elsewhere + L"tovralin.db");
    EXPECT_EQ(ReadIni(AccountSettings() + L"PluginSettings.ini", L"HistoryApplication", L"SettingsPath"), elsewhere);
}

// The rows are: a stored .db file cut to its folder, a folder kept as is, a bare name with the
// file name appended directly, and a ".db" inside a folder name that is not cut.
TEST_F(PluginPathsTest, TheStoredDatabaseFolderIsNormalised) {
    const std::wstring store = m_dir.Path() + L"Store\\";
    struct Case {
        std::wstring stored;
        std::wstring written;
        std::wstring dbPath;
    } cases[] = {
        {store + L"old.db", store, store + L"tovralin.db"},
        {store, store, store + L"tovralin.db"},
        {L"nofolder", L"nofolder", L"nofoldertovralin.db"},
        {L"D:\\a.dbx\\sub", L"D:\\a.dbx\\sub", L"D:\\a.dbx\\subtovralin.db"},
    };
    for (const Case& c : cases) {
        // Each row starts again from its own stored [DB] Path, in an account settings folder that
        // exists.
        ForgetPluginSettingsPath();
        CreateDirectoryW(AccountSettings().c_str(), nullptr);
        WriteIni(AccountSettings() + L"HistoryApplicationSettings.ini", L"DB", L"Path", c.stored);
        const PluginPaths paths = SettlePluginPaths(Account() + L"\\main.db", L"me");
        EXPECT_EQ(paths.dbPath, c.dbPath) << c.stored;
        EXPECT_EQ(ReadIni(AccountSettings() + L"HistoryApplicationSettings.ini", L"DB", L"Path"), c.written)
            << c.stored;
    }
}

// "main.db" has no separator, so the folder comes from %APPDATA% and the handle "me".
TEST_F(PluginPathsTest, ADatabasePathWithoutAFolderSettlesBelowTheMessengersFolder) {
    const PluginPaths paths = SettlePluginPaths(L"main.db", L"me");
    EXPECT_EQ(paths.settingsFolder, AccountSettings());
    EXPECT_TRUE(testsupport::FileExists(AccountSettings()));
}

}  // namespace
