/*
 * Builds an account folder, its Kelvarin\PluginSettings.ini and a history settings file in a
 * temporary folder. It then checks how SettingsFiles and FindHistoryDatabaseFolder follow
 * SettingsPath from the first file to the DB Path in the second, including each way that chain can
 * break.
 */
#include "SettingsFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "TempDir.h"

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// An account folder with main.db and, when asked, the plug-in's bootstrap
// settings file beside it.
struct Account {
    // The folder name is given with a final backslash, so MainDb and WritePluginSettings append
    // names directly. The Kelvarin folder is created here so PluginSettings.ini has a folder to go
    // in.
    explicit Account(const TempDir& dir) : folder(dir.File(L"Account\\")) {
        CreateDirectoryW(folder.c_str(), nullptr);
        CreateDirectoryW((folder + L"Kelvarin").c_str(), nullptr);
    }
    std::wstring MainDb() const { return folder + L"main.db"; }
    void WritePluginSettings(const std::string& text) const {
        WriteFileBytes(folder + L"Kelvarin\\PluginSettings.ini", text);
    }
    std::wstring folder;
};

std::string Narrow(const std::wstring& text) {
    std::string out;
    // Keeps only each character's low byte, so only ASCII paths come through unchanged.
    for (wchar_t c : text) out += static_cast<char>(c);  // test paths are ASCII
    return out;
}

TEST(SettingsFiles, FindsTheFolderOfTheHistoryDatabase) {
    TempDir dir;
    Account account(dir);
    const std::wstring data = dir.File(L"Data\\");
    CreateDirectoryW(data.c_str(), nullptr);
    // The stored folder keeps its trailing backslash, so the history settings file is looked up as
    // Data\HistoryApplicationSettings.ini.
    account.WritePluginSettings("[HistoryApplication]\r\nSettingsPath=" + Narrow(data) + "\r\n");
    WriteFileBytes(data + L"HistoryApplicationSettings.ini", "[DB]\r\nPath=D:\\Hist\\\r\n");

    EXPECT_EQ(FindHistoryDatabaseFolder(account.MainDb()) + L"tovralin.db", L"D:\\Hist\\tovralin.db");
}

// The stored folder is joined to the file name as it is: without its final
// backslash the folder's last component becomes part of the file name.
TEST(SettingsFiles, ASettingsPathWithoutFinalBackslashJoinsTheFileName) {
    TempDir dir;
    Account account(dir);
    const std::wstring data = dir.File(L"Data");
    CreateDirectoryW(data.c_str(), nullptr);
    account.WritePluginSettings("[HistoryApplication]\r\nSettingsPath=" + Narrow(data) + "\r\n");
    WriteFileBytes(data + L"\\HistoryApplicationSettings.ini", "[DB]\r\nPath=D:\\Inside\\\r\n");
    WriteFileBytes(data + L"HistoryApplicationSettings.ini", "[DB]\r\nPath=E:\\Joined\\\r\n");

    SettingsFiles files(account.folder);
    EXPECT_EQ(files.HistorySettingsPath(), data + L"HistoryApplicationSettings.ini");
    EXPECT_EQ(FindHistoryDatabaseFolder(account.MainDb()), L"E:\\Joined\\");
}

TEST(SettingsFiles, NoSettingGivesAnEmptyFolder) {
    struct Case {
        const char* name;
        const char* pluginSettings;  // nullptr: no file
        const char* historySettings;
    };
    // Each case breaks one link. No plug-in file or no SettingsPath leaves only the bare file
    // name, an empty Path reads as empty, and a missing DB section gives the empty default.
    const Case cases[] = {
        {"no PluginSettings.ini", nullptr, "[DB]\r\nPath=D:\\Hist\\\r\n"},
        {"no SettingsPath", "[HistoryApplication]\r\nOther=1\r\n", "[DB]\r\nPath=D:\\Hist\\\r\n"},
        {"empty Path", "[HistoryApplication]\r\nSettingsPath=%DATA%\r\n", "[DB]\r\nPath=\r\n"},
        {"no DB section", "[HistoryApplication]\r\nSettingsPath=%DATA%\r\n", "[Logging]\r\nLoggingInfo=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Account account(dir);
        const std::wstring data = dir.File(L"Data\\");
        CreateDirectoryW(data.c_str(), nullptr);
        if (c.pluginSettings) {
            std::string text = c.pluginSettings;
            // 6 is the length of "%DATA%", which is replaced by the data folder with its trailing
            // backslash.
            if (auto at = text.find("%DATA%"); at != std::string::npos) text.replace(at, 6, Narrow(data));
            account.WritePluginSettings(text);
        }
        // The history file exists in every case, so an empty result comes from the broken link
        // rather than a missing file.
        WriteFileBytes(data + L"HistoryApplicationSettings.ini", c.historySettings);
        EXPECT_EQ(FindHistoryDatabaseFolder(account.MainDb()), L"");
    }
}

TEST(SettingsFiles, ReadValueFallsBackOnlyForMissingOrEmptyValues) {
    TempDir dir;
    Account account(dir);
    const std::wstring data = dir.File(L"Data\\");
    CreateDirectoryW(data.c_str(), nullptr);
    account.WritePluginSettings("[HistoryApplication]\r\nSettingsPath=" + Narrow(data) + "\r\n");
    WriteFileBytes(data + L"HistoryApplicationSettings.ini", "[S]\r\nset=value\r\nempty=\r\n");

    SettingsFiles files(account.folder);
    EXPECT_EQ(files.PluginSettingsPath(), account.folder + L"Kelvarin\\PluginSettings.ini");
    EXPECT_EQ(files.ReadValue(L"S", L"set", L"dflt"), L"value");
    // An empty value takes the default just as an absent key does, because ReadValue reads with an
    // empty default and tests for empty.
    EXPECT_EQ(files.ReadValue(L"S", L"empty", L"dflt"), L"dflt");
    EXPECT_EQ(files.ReadValue(L"S", L"absent", L"dflt"), L"dflt");
}

TEST(SettingsFiles, FolderOfFileKeepsTheLastBackslash) {
    EXPECT_EQ(FolderOfFile(L"C:\\Users\\me\\Skype\\live#3aname\\main.db"), L"C:\\Users\\me\\Skype\\live#3aname\\");
    // rfind finds a final backslash itself, so such a path comes back whole; a path with no
    // backslash gives an empty folder.
    EXPECT_EQ(FolderOfFile(L"C:\\folder\\"), L"C:\\folder\\");
    EXPECT_EQ(FolderOfFile(L"main.db"), L"");
}

}  // namespace
