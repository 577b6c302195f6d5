// The host program as the user starts it: copied into a folder with a
// stand-in plug-in, run as a separate process under the test display.
#include <gtest/gtest.h>

#include <regex>

#include "ChildProcess.h"
#include "ProcessWindows.h"
#include "WindowMessages.h"
#include "TempDir.h"
#include "UniqueHandle.h"

using hosttest::ChildProcess;
using hosttest::HostMutexExists;
using hosttest::TestProgramFolder;
using hosttest::ScopedVariable;
using hosttest::WaitForLine;

namespace {

constexpr const wchar_t* kApplicationName = L"Kelvarin";
constexpr DWORD kGenerous = 60000;

// A folder holding Ostravey.exe and, when asked, the stand-in as Quennel.dll.
class HostFolder {
public:
    explicit HostFolder(bool withPlugin) {
        EXPECT_TRUE(CopyFileW((std::wstring(KELVARIN_BIN_DIR) + L"\\Ostravey.exe").c_str(), Program().c_str(), FALSE));
        if (withPlugin) PlantPlugin(m_dir);
    }
    static void PlantPlugin(const testsupport::TempDir& dir) {
        EXPECT_TRUE(CopyFileW((TestProgramFolder() + L"stub_quennel.dll").c_str(), dir.File(L"Quennel.dll").c_str(),
                              FALSE));
    }
    std::wstring Program() const { return m_dir.File(L"Ostravey.exe"); }
    const testsupport::TempDir& Dir() const { return m_dir; }

private:
    testsupport::TempDir m_dir;
};

bool MutexExists(const wchar_t* name) {
    UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, name));
    return static_cast<bool>(mutex);
}

class HostProcessTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(HostMutexExists()) << "another host is running in this Wine prefix"; }
    testsupport::TempDir m_logs;
    std::wstring m_log = m_logs.File(L"stub.log");
    ScopedVariable m_logVariable{L"KELVARIN_STUB_LOG", m_log};
};

TEST_F(HostProcessTest, RunsThePluginFromItsOwnFolderAndEndsWithZero) {
    ScopedVariable mode(L"KELVARIN_STUB_MODE", L"marker");
    HostFolder folder(true);
    ChildProcess host(folder.Program(), m_logs.Path());
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForExit(kGenerous)) << "the host did not end after the plug-in returned";
    EXPECT_EQ(host.ExitCode(), 0u);
    EXPECT_TRUE(WaitForLine(m_log, "started", 0));
    EXPECT_FALSE(HostMutexExists());
}

TEST_F(HostProcessTest, WithoutAPluginBesideItEndsWithZeroAndLoadsNoOtherCopy) {
    ScopedVariable mode(L"KELVARIN_STUB_MODE", L"marker");
    HostFolder folder(false);
    testsupport::TempDir current;
    HostFolder::PlantPlugin(current);
    ChildProcess host(folder.Program(), current.Path());
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForExit(kGenerous)) << "the host loaded some other plug-in and kept running";
    EXPECT_EQ(host.ExitCode(), 0u);
    EXPECT_FALSE(testsupport::FileExists(m_log)) << "a plug-in outside the host's folder was run";
}

TEST_F(HostProcessTest, ASecondStartAsksTheFirstToOpenTheHistoryAndEnds) {
    ScopedVariable mode(L"KELVARIN_STUB_MODE", L"tray");
    HostFolder folder(true);
    ChildProcess first(folder.Program(), folder.Dir().Path());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForLine(m_log, "started", kGenerous)) << "the first host's tray window did not appear";
    ASSERT_TRUE(HostMutexExists());
    // The signed-in session's mutex: another user's host neither sees it nor
    // is kept from running by it.
    EXPECT_TRUE(MutexExists(L"Local\\{E7E708FA-F8B3-4aa2-ADC7-8CF67E00E12E}"));
    EXPECT_FALSE(MutexExists(L"Global\\{E7E708FA-F8B3-4aa2-ADC7-8CF67E00E12E}"));

    hosttest::ExpectSecondStartOpensAndTrayCloseEnds(first, folder.Program(), folder.Dir().Path(),
                                                     [&] { return WaitForLine(m_log, "open", kGenerous); });
}

// A second start while the first host's plug-in is still loading, before
// its tray window exists: the request would reach nobody, so the second
// waits for that window before it asks.
TEST_F(HostProcessTest, ASecondStartBeforeTheTrayWindowExistsWaitsForItBeforeAsking) {
    ScopedVariable mode(L"KELVARIN_STUB_MODE", L"late-tray");
    const std::wstring gateName = L"Local\\KelvarinStubTrayGate" + std::to_wstring(GetCurrentProcessId());
    UniqueHandle gate(CreateEventW(nullptr, TRUE, FALSE, gateName.c_str()));
    ASSERT_TRUE(gate);
    ScopedVariable gateVariable(L"KELVARIN_STUB_GATE", gateName);
    HostFolder folder(true);
    ChildProcess first(folder.Program(), folder.Dir().Path());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForLine(m_log, "loading", kGenerous)) << "the first host did not start its plug-in";
    ASSERT_TRUE(HostMutexExists());

    hosttest::ExpectSecondStartOpensAndTrayCloseEnds(
        first, folder.Program(), folder.Dir().Path(),
        [&] { return WaitForLine(m_log, "open", kGenerous); },
        [&](ChildProcess& second) {
            // Time for a second start that does not wait to ask and end
            // before the window exists (its request then reaches nobody).
            second.WaitForExit(3000);
            SetEvent(gate.Get());
            EXPECT_TRUE(WaitForLine(m_log, "started", kGenerous)) << "the first host made no tray window";
        });
}

// The crashed host's message box, found by its caption among that host's
// windows (other tests show boxes captioned alike) and closed.
bool CloseCrashMessage(const ChildProcess& host, DWORD milliseconds) {
    return testsupport::ClickProcessWindow(GetProcessId(host.Handle()), L"#32770", kApplicationName, IDOK,
                                           milliseconds);
}

TEST_F(HostProcessTest, ACrashWritesADumpToTheTemporaryFolderAndSaysWhere) {
    ScopedVariable mode(L"KELVARIN_STUB_MODE", L"crash");
    testsupport::TempDir temp;
    ScopedVariable tmp(L"TMP", temp.Path());
    ScopedVariable tempVariable(L"TEMP", temp.Path());
    HostFolder folder(true);
    ChildProcess host(folder.Program(), folder.Dir().Path());
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(CloseCrashMessage(host, kGenerous)) << "no message box captioned Kelvarin appeared";
    ASSERT_TRUE(host.WaitForExit(kGenerous)) << "the crashed host did not end";

    const std::wregex name(LR"(Kelvarin2\.1\.1\.1130_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.dmp)");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(temp.File(L"*.dmp").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no dump in the temporary folder";
    FindClose(search);
    EXPECT_TRUE(std::regex_match(std::wstring(found.cFileName), name)) << found.cFileName;
    EXPECT_GT(found.nFileSizeLow + found.nFileSizeHigh, 0u);
}

}  // namespace
