/*
 * Tests first-run detection through the real settings files, pointed at a temporary folder by
 * PluginSettings.ini, and through an in-memory settings object given explicit program times.
 */
#include "FirstTimeRun.h"

#include <gtest/gtest.h>

#include "IniFile.h"
#include "MemoryIniFile.h"
#include "TempDir.h"

namespace {

// Application settings in a folder of their own, as the plug-in object
// settles them.
class FirstTimeRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the process-wide remembered path, so this test's folder is settled afresh and not
        // one left by an earlier test.
        ForgetPluginSettingsPath();
        // Names the temporary folder as the settings folder, so App() below reads and writes its
        // file there.
        IniFile(IniFile::PluginSettings, m_dir.Path()).WriteString(L"HistoryApplication", L"SettingsPath", m_dir.Path());
    }
    void TearDown() override { ForgetPluginSettingsPath(); }
    std::wstring Stored() { return App().GetString(L"ApplicationRun", L"FirstTimeRun", L"<none>"); }
    IniFile App() { return IniFile(IniFile::ApplicationSettings, L""); }

    testsupport::TempDir m_dir;
};

TEST_F(FirstTimeRunTest, TrueUntilTheWindowRecordsTheProgramTime) {
    EXPECT_TRUE(CheckFirstTimeRun(false));
    EXPECT_TRUE(CheckFirstTimeRun(false)) << "asking alone stores nothing";
    EXPECT_EQ(Stored(), L"<none>");

    EXPECT_TRUE(CheckFirstTimeRun(true)) << "the answer is the one before the write";
    const std::wstring stored = Stored();
    ASSERT_NE(stored, L"<none>");
    EXPECT_NE(stored, L"-1") << "the test program's own file has a time";
    EXPECT_FALSE(CheckFirstTimeRun(false));
    EXPECT_FALSE(CheckFirstTimeRun(true));
}

TEST_F(FirstTimeRunTest, AnotherStoredTimeMeansAChangedProgram) {
    App().WriteString(L"ApplicationRun", L"FirstTimeRun", L"12345");
    EXPECT_TRUE(CheckFirstTimeRun(false));
    // An empty stored time counts as a first run as well.
    App().WriteString(L"ApplicationRun", L"FirstTimeRun", L"");
    EXPECT_TRUE(CheckFirstTimeRun(false));
}

TEST(FirstTimeRun, FollowsTheProgramsTimeInTheGivenSettings) {
    testsupport::MemoryIniFile ini;
    EXPECT_TRUE(CheckFirstTimeRun(ini, 1700000000, false));
    EXPECT_EQ(ini.Value(L"ApplicationRun", L"FirstTimeRun"), ini.kAbsent) << "not written unless asked";
    EXPECT_TRUE(CheckFirstTimeRun(ini, 1700000000, true));
    EXPECT_EQ(ini.Value(L"ApplicationRun", L"FirstTimeRun"), L"1700000000");
    EXPECT_FALSE(CheckFirstTimeRun(ini, 1700000000, true));
    // An unreadable time of -1 still differs from the stored one, and it is then stored in its
    // place.
    EXPECT_TRUE(CheckFirstTimeRun(ini, -1, true)) << "an unreadable program counts as changed";
    EXPECT_EQ(ini.Value(L"ApplicationRun", L"FirstTimeRun"), L"-1");
    EXPECT_GT(HostProgramTime(), 0);
}

}  // namespace
