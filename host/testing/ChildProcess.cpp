/*
 * Test helpers that start the host as a child process, poll its log files, check the session's
 * host mutex and drive the second-start scenario. ScopedVariable changes the environment the
 * children inherit, so it must be made before the ChildProcess that should see it.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <vector>

#include "ProcessWindows.h"
#include "TempDir.h"
#include "WindowMessages.h"

namespace hosttest {

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& folder) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // The program is also quoted as the first argument so that its own command line parses when
    // the path has spaces; an empty folder keeps the test's current directory.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        m_process = info.hProcess;
    }
}

ChildProcess::~ChildProcess() {
    if (!m_process) return;
    // A child still running is ended with code 99 and waited on for up to 10 seconds before the
    // handle is closed.
    if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_process, 99);
        WaitForSingleObject(m_process, 10000);
    }
    CloseHandle(m_process);
}

bool ChildProcess::WaitForExit(DWORD milliseconds) {
    return m_process && WaitForSingleObject(m_process, milliseconds) == WAIT_OBJECT_0;
}

DWORD ChildProcess::ExitCode() const {
    // Without a process the result is STILL_ACTIVE, the same as for a process that has not ended.
    DWORD code = STILL_ACTIVE;
    if (m_process) GetExitCodeProcess(m_process, &code);
    return code;
}

bool WaitForLine(const std::wstring& file, const std::string& line, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        // The leading newline lets the file's first line match, and a line counts only once its LF
        // or CRLF is written, so a half-written line does not match; a wait of 0 checks once.
        const std::string text = "\n" + testsupport::ReadFileBytes(file);
        if (text.find("\n" + line + "\n") != std::string::npos || text.find("\n" + line + "\r\n") != std::string::npos)
            return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

bool WaitForText(const std::wstring& file, const std::string& text, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (testsupport::ReadFileBytes(file).find(text) != std::string::npos) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

std::wstring TestProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // A path with no backslash gives an empty folder.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

bool HostMutexExists() {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, wm::HOST_MUTEX_NAME);
    if (!mutex) return false;
    CloseHandle(mutex);
    return true;
}

void ExpectSecondStartOpensAndTrayCloseEnds(ChildProcess& first, const std::wstring& program,
                                            const std::wstring& folder, const std::function<bool()>& openSeen,
                                            const std::function<void(ChildProcess& second)>& whileSecondRuns) {
    constexpr DWORD kGenerous = 120000;
    ChildProcess second(program, folder);
    ASSERT_TRUE(second.Started());
    // The callback runs before the wait for the second start to end, so a test can release the
    // first host while the second is still waiting.
    if (whileSecondRuns) whileSecondRuns(second);
    ASSERT_TRUE(second.WaitForExit(kGenerous)) << "the second start kept running";
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_TRUE(openSeen()) << "the running host got no open request";

    // The first host's own tray window, not one a test beside it shows.
    HWND tray = testsupport::FindProcessWindow(GetProcessId(first.Handle()), wm::TRAY_WINDOW_CLASS,
                                               wm::TRAY_WINDOW_TITLE);
    ASSERT_NE(tray, nullptr);
    PostMessageW(tray, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(kGenerous)) << "closing the tray window did not end the host";
    EXPECT_EQ(first.ExitCode(), 0u);
    EXPECT_FALSE(HostMutexExists());
}

ScopedVariable::ScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name) {
    std::vector<wchar_t> old(32768);
    // The buffer is the largest size an environment value can have; a variable that was unset is
    // unset again when the object goes.
    m_had = GetEnvironmentVariableW(name, old.data(), static_cast<DWORD>(old.size())) > 0;
    m_old = old.data();
    SetEnvironmentVariableW(name, value.c_str());
}

ScopedVariable::~ScopedVariable() { SetEnvironmentVariableW(m_name.c_str(), m_had ? m_old.c_str() : nullptr); }

}  // namespace hosttest
