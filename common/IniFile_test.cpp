/*
 * Tests IniFile against the files it reads and writes: where each kind's file lives, how values
 * come back, and what deletes and writes do to the bytes on disk. The fixture forgets the
 * remembered plug-in settings folder before and after each test. Within a test, a folder given to
 * one PluginSettings IniFile is reused by any later one built with an empty folder. The
 * ApplicationSettings file's folder depends on the SettingsPath key in that remembered plug-in
 * file. Every test except the first works in TempDir folders, so nothing lands beside the test
 * program.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ModulePath.h"
#include "SettingsKeys.h"
#include "TempDir.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

const std::wstring kPluginFile = L"PluginSettings.ini";
const std::wstring kAppFile = L"HistoryApplicationSettings.ini";

// Ends with the separator, so a file name is appended directly to it.
std::wstring ModuleFolder() {
    std::wstring folder = GetModulePath();
    RemoveFileName(folder);
    return folder;
}

// Each test starts as a freshly loaded library would.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetPluginSettingsPath(); }
    void TearDown() override { ForgetPluginSettingsPath(); }
};

TEST_F(IniFileTest, WithoutAnySettingsBothFilesAreInTheModuleFolder) {
    // The later checks assume no plug-in settings exist, so the test stops rather than compares
    // when a file is already there.
    ASSERT_FALSE(FileExists(ModuleFolder() + kPluginFile)) << "a stray file beside the test program";
    EXPECT_EQ(IniFile(IniFile::ApplicationSettings, L"").Path(), ModuleFolder() + kAppFile);
    EXPECT_EQ(IniFile(IniFile::PluginSettings, L"").Path(), ModuleFolder() + kPluginFile);
}

TEST_F(IniFileTest, PluginSettingsFolderIsRememberedUntilReplaced) {
    TempDir first;
    TempDir second;
    EXPECT_EQ(IniFile(IniFile::PluginSettings, first.Path()).Path(), first.File(kPluginFile));
    // An empty folder falls back to the folder remembered by the previous construction.
    EXPECT_EQ(IniFile(IniFile::PluginSettings, L"").Path(), first.File(kPluginFile));
    // A non-empty folder replaces the remembered one for every later empty-folder construction.
    EXPECT_EQ(IniFile(IniFile::PluginSettings, second.Path()).Path(), second.File(kPluginFile));
    EXPECT_EQ(IniFile(IniFile::PluginSettings, L"").Path(), second.File(kPluginFile));
}

TEST_F(IniFileTest, ApplicationSettingsFollowSettingsPath) {
    TempDir settingsFolder;
    // Both a missing key and an empty value are expected to fall back to the module folder; what
    // labels the failing case.
    struct Case {
        const wchar_t* what;
        bool writeKey;
        std::wstring stored;
        std::wstring expectedFolder;
    } cases[] = {
        {L"folder named", true, settingsFolder.Path(), settingsFolder.Path()},
        {L"no key", false, L"", ModuleFolder()},
        {L"key empty", true, L"", ModuleFolder()},
    };
    for (const auto& c : cases) {
        // A fresh bootstrap folder per case keeps the previous case's key out. Constructing
        // pluginSettings with it makes it the remembered folder that the ApplicationSettings
        // lookup reads.
        TempDir bootstrap;
        IniFile pluginSettings(IniFile::PluginSettings, bootstrap.Path());
        if (c.writeKey) pluginSettings.WriteString(L"HistoryApplication", L"SettingsPath", c.stored);
        EXPECT_EQ(IniFile(IniFile::ApplicationSettings, L"").Path(), c.expectedFolder + kAppFile) << c.what;
    }

    // Writes through the settings kind land in the named folder.
    TempDir bootstrap;
    IniFile(IniFile::PluginSettings, bootstrap.Path()).WriteString(L"HistoryApplication", L"SettingsPath", settingsFolder.Path());
    // WriteString returns nonzero on success; this write must create the application file in the
    // named folder, not in the module folder.
    EXPECT_NE(IniFile(IniFile::ApplicationSettings, L"").WriteString(L"DB", L"Path", L"D:\\Hist\\"), 0);
    EXPECT_TRUE(FileExists(settingsFolder.File(kAppFile)));
    EXPECT_EQ(IniFile(IniFile::ApplicationSettings, L"").GetString(L"DB", L"Path", L""), L"D:\\Hist\\");
}

TEST_F(IniFileTest, OtherKindsHaveNoFile) {
    TempDir folder;
    // The test treats 2 and -1 as kinds with no file. Reads give the default, and writes and
    // deletes return 0.
    for (int kind : {2, -1}) {
        IniFile file(kind, folder.Path());
        EXPECT_EQ(file.Path(), L"") << kind;
        EXPECT_EQ(file.GetString(L"S", L"k", L"dflt"), L"dflt");
        EXPECT_EQ(file.WriteString(L"S", L"k", L"v"), 0);
        EXPECT_EQ(file.DeleteSection(L"S"), 0);
    }
}

TEST_F(IniFileTest, ValuesRoundTripAndMissingOnesGiveTheDefault) {
    TempDir folder;
    IniFile file(IniFile::PluginSettings, folder.Path());
    EXPECT_EQ(file.GetString(L"S", L"k", L"dflt"), L"dflt") << "missing file";
    // A read of a missing file returns the default without creating the file.
    EXPECT_FALSE(FileExists(file.Path())) << "reading creates nothing";

    struct Case {
        std::wstring value;
        std::wstring readBack;
    } cases[] = {
        {L"plain", L"plain"},
        {L"", L""},
        {L"4278190080", L"4278190080"},
        {std::wstring(9999, L'v'), std::wstring(9999, L'v')},
        {std::wstring(12000, L'w'), std::wstring(9999, L'w')},
    };
    for (const auto& c : cases) {
        EXPECT_NE(file.WriteString(L"S", L"k", c.value), 0) << c.value.size();
        // Reading through a new IniFile with an empty folder shows the value reached the file in
        // the remembered folder, not just this object.
        EXPECT_EQ(IniFile(IniFile::PluginSettings, L"").GetString(L"S", L"k", L"dflt"), c.readBack) << c.value.size();
    }
    EXPECT_EQ(file.GetString(L"S", L"other", L"dflt"), L"dflt") << "missing key";
    EXPECT_EQ(file.GetString(L"Other", L"k", L"dflt"), L"dflt") << "missing section";
}

TEST_F(IniFileTest, WriteIntoMissingFolderFailsAndCreatesNothing) {
    TempDir folder;
    std::wstring missing = folder.Path() + L"not there\\";
    IniFile file(IniFile::PluginSettings, missing);
    // The subfolder does not exist: the write returns 0 and neither the folder nor the file is
    // created.
    EXPECT_EQ(file.WriteString(L"S", L"k", L"v"), 0);
    EXPECT_FALSE(FileExists(missing));
    EXPECT_EQ(file.GetString(L"S", L"k", L"dflt"), L"dflt");
}

TEST_F(IniFileTest, DeleteSection) {
    TempDir folder;
    IniFile file(IniFile::PluginSettings, folder.Path());
    // Deleting from a file that does not exist returns 1 and leaves no file behind.
    EXPECT_EQ(file.DeleteSection(L"UserListParam"), 1) << "nothing to delete is no failure";
    EXPECT_FALSE(FileExists(file.Path())) << "deleting creates no file";

    file.WriteString(L"UserListParam", L"ExpandedGroups", L"Friends!Work!");
    file.WriteString(L"Keep", L"k", L"v");
    const std::string before = ReadFileBytes(file.Path());

    EXPECT_NE(file.DeleteSection(L"Missing"), 0);
    // Deleting a section the file lacks still succeeds and leaves every byte unchanged.
    EXPECT_EQ(ReadFileBytes(file.Path()), before) << "a missing section leaves the file as it was";

    EXPECT_NE(file.DeleteSection(L"UserListParam"), 0);
    EXPECT_EQ(file.GetString(L"UserListParam", L"ExpandedGroups", L"none"), L"none");
    EXPECT_EQ(file.GetString(L"Keep", L"k", L""), L"v");
    const std::string after = ReadFileBytes(file.Path());
    // UTF-16 file: look for the section header as wide text.
    const std::wstring header = L"[UserListParam]";
    // wchar_t is two bytes here, so the raw bytes of the wide header match its UTF-16 form in the
    // file.
    std::string headerBytes(reinterpret_cast<const char*>(header.data()), header.size() * sizeof(wchar_t));
    EXPECT_EQ(after.find(headerBytes), std::string::npos) << "the section is gone, not left empty";
}

TEST_F(IniFileTest, TextOutsideTheAnsiCodePageSurvivesAFreshFile) {
    TempDir folder;
    // Cyrillic and CJK characters that an ANSI code page cannot hold.
    const std::wstring settingsFolder = L"C:\\Users\\\u0416\u0430\u043D\u043D\u0430\\\u4E2D\u6587\\Kelvarin\\";
    IniFile file(IniFile::PluginSettings, folder.Path());
    ASSERT_NE(file.WriteString(L"HistoryApplication", L"SettingsPath", settingsFolder), 0);
    EXPECT_EQ(IniFile(IniFile::PluginSettings, L"").GetString(L"HistoryApplication", L"SettingsPath", L""),
              settingsFolder);
    // A file created by the write starts with FF FE, the UTF-16 little-endian byte-order mark.
    EXPECT_EQ(ReadFileBytes(file.Path()).substr(0, 2), "\xFF\xFE");
}

TEST_F(IniFileTest, ExistingFileKeepsItsEncoding) {
    TempDir folder;
    IniFile file(IniFile::PluginSettings, folder.Path());
    WriteFileBytes(file.Path(), "[Old]\r\nkey=value\r\n");
    ASSERT_NE(file.WriteString(L"New", L"k", L"1"), 0);
    std::string bytes = ReadFileBytes(file.Path());
    // rfind from position 0 is a starts-with test: the file written without a mark keeps its
    // original bytes at the front.
    EXPECT_EQ(bytes.rfind("[Old]\r\nkey=value\r\n", 0), 0u) << "no byte-order mark put in front";
    EXPECT_EQ(file.GetString(L"Old", L"key", L""), L"value");
    EXPECT_EQ(file.GetString(L"New", L"k", L""), L"1");
}

TEST_F(IniFileTest, RememberedPathIsSafeAcrossThreads) {
    TempDir first;
    TempDir second;
    const std::wstring expected[] = {first.File(kPluginFile), second.File(kPluginFile)};
    // Remembers a folder before the threads start, so an empty-folder read can never find none
    // remembered.
    IniFile settled(IniFile::PluginSettings, first.Path());
    std::atomic<int> unexpected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Even threads keep replacing the remembered folder and odd threads read it. Any
                // path other than the two expected counts as unexpected.
                std::wstring path = (t % 2 == 0) ? IniFile(IniFile::PluginSettings, (i % 2 ? first : second).Path()).Path()
                                                 : IniFile(IniFile::PluginSettings, L"").Path();
                if (path != expected[0] && path != expected[1]) ++unexpected;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
