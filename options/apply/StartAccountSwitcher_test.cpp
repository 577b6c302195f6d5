/*
 * Tests that StartAccountSwitcher runs Flipstel.exe beside a substituted host path. Copies of a
 * stub program stand in for the switcher and leave a ".started" marker file when run. A second
 * test checks the false result when the switcher is absent. The fixture owns a temporary folder
 * and resets the host path handler after each test.
 */
#include "StartAccountSwitcher.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "TempDir.h"

namespace {

using testsupport::FileExists;

std::wstring StubProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // The stub is looked for beside the test executable; its copies play both the switcher and the
    // decoy.
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"options_switcher_stub.exe";
}

// Polls because the started program runs on its own; 30000 ms in 20 ms steps is up to 1500 checks.
bool WaitForFile(const std::wstring& path) {
    // Bounded: a program that never starts fails the test instead of hanging it.
    for (int waited = 0; waited < 30000; waited += 20) {
        if (FileExists(path)) return true;
        Sleep(20);
    }
    return false;
}

class StartAccountSwitcherTest : public testing::Test {
protected:
    void TearDown() override { seams::SetHostExecutablePath(nullptr); }
    testsupport::TempDir root;
};

// With the host in "<root>\My Programs\", an unquoted command line without
// the program's name would start "<root>\My.exe".
TEST_F(StartAccountSwitcherTest, StartsTheSwitcherBesideTheHostEvenInAFolderWithBlanks) {
    const std::wstring folder = root.Path() + L"My Programs\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(StubProgram().c_str(), (folder + L"Flipstel.exe").c_str(), FALSE));
    // This decoy at the root is what would run if the blank split the command line.
    ASSERT_TRUE(CopyFileW(StubProgram().c_str(), (root.Path() + L"My.exe").c_str(), FALSE));
    seams::SetHostExecutablePath([folder] { return folder + L"Ostravey.exe"; });

    ASSERT_TRUE(StartAccountSwitcher());
    EXPECT_TRUE(WaitForFile(folder + L"Flipstel.exe.started"));
    EXPECT_FALSE(FileExists(root.Path() + L"My.exe.started"));
}

TEST_F(StartAccountSwitcherTest, AMissingSwitcherIsNotStarted) {
    // No Flipstel.exe is copied here, so CreateProcessW fails and the result is false.
    seams::SetHostExecutablePath([this] { return root.Path() + L"Ostravey.exe"; });
    EXPECT_FALSE(StartAccountSwitcher());
}

}  // namespace
