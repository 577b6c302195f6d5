// Restarting the host: a stand-in tray window on a thread of this test holds
// a mutex of the test's own names, and a stand-in host program writes a line
// when started.
#include "HostRestart.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <thread>

#include "ChildProcess.h"
#include "SeamFakes.h"
#include "TempDir.h"

using hosttest::ScopedVariable;
using hosttest::TestProgramFolder;
using hosttest::WaitForLine;

namespace {

// An upper bound for waits that should finish quickly.
constexpr DWORD kGenerous = 60000;

// The process id suffix keeps these names apart from other test runs and from an installed host.
HostTarget TestHost() {
    const std::wstring suffix = std::to_wstring(GetCurrentProcessId());
    return {L"Local\\KelvarinSwitcherTest-" + suffix, L"KelvarinTrayTest-" + suffix, L"KelvarinTrayWindow",
            TestProgramFolder() + L"stub_host.exe"};
}

// Whether a program of that name started by this process is running.
bool ChildRunning(const wchar_t* program) {
    // Matches on the parent process id and a case-insensitive file name, so only processes this
    // test started are counted.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = entry.th32ParentProcessID == GetCurrentProcessId() && _wcsicmp(entry.szExeFile, program) == 0;
    CloseHandle(snapshot);
    return found;
}

// A running host as the switcher sees it: its mutex and, unless left out,
// its tray window on a thread of its own.
class FakeHost {
public:
    // Answers releases its mutex on WM_CLOSE. AnswersButKeepsRunning ends its window but keeps the
    // mutex. Silent does not pump messages until released. NoWindow holds only the mutex.
    enum class Kind { Answers, AnswersButKeepsRunning, Silent, NoWindow };

    FakeHost(const HostTarget& host, Kind kind) : m_kind(kind), m_host(host) {
        // The mutex exists before any window, so HostIsRunning already sees the host while the
        // window is being created.
        m_mutex = CreateMutexW(nullptr, FALSE, host.mutexName.c_str());
        if (kind == Kind::NoWindow) return;
        m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, ready] { Run(ready); });
        // Blocks until Run has tried to create the window, so Ready() can report whether it
        // exists.
        WaitForSingleObject(ready, kGenerous);
        CloseHandle(ready);
    }
    // The event frees a Silent thread and WM_APP ends the message loop of any kind; only then can
    // join return. The mutex handle may already be null if Proc closed it.
    ~FakeHost() {
        if (m_thread.joinable()) {
            SetEvent(m_release);
            if (m_window) PostMessageW(m_window, WM_APP, 0, 0);
            m_thread.join();
        }
        if (m_release) CloseHandle(m_release);
        if (m_mutex) CloseHandle(m_mutex);
    }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    bool Ready() const { return m_mutex && (m_kind == Kind::NoWindow || m_window); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // The pointer is set only after CreateWindowExW returns. Messages that arrive earlier see
        // null and go to DefWindowProcW.
        auto* self = reinterpret_cast<FakeHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_CLOSE && self) {
            if (self->m_kind == Kind::Answers) {
                // Closing the only handle ends the mutex, so HostIsRunning turns false, as it
                // would for a host that really exited.
                CloseHandle(self->m_mutex);
                self->m_mutex = nullptr;
            }
            // Ends the loop in Run, which then destroys the window on the thread that created it.
            PostQuitMessage(0);
            return 0;
        }
        if (message == WM_APP) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Run(HANDLE ready) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = m_host.trayClass.c_str();
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, m_host.trayClass.c_str(), m_host.trayTitle.c_str(), WS_OVERLAPPED, 0, 0, 0, 0,
                                   nullptr, nullptr, windowClass.hInstance, nullptr);
        if (m_window) SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetEvent(ready);
        // While blocked here, a WM_CLOSE sent to the window gets no answer, so CloseTrayWindow
        // reports NoAnswer.
        if (m_kind == Kind::Silent) WaitForSingleObject(m_release, INFINITE);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        if (m_window) DestroyWindow(m_window);
        UnregisterClassW(m_host.trayClass.c_str(), windowClass.hInstance);
    }

    Kind m_kind;
    HostTarget m_host;
    HANDLE m_mutex = nullptr;
    HANDLE m_release = nullptr;
    HWND m_window = nullptr;
    std::thread m_thread;
};

class HostRestartTest : public testing::Test {
protected:
    bool Restart() {
        // Counts each pause and sleeps a tenth of the requested time (500 ms becomes 50 ms),
        // keeping the ten checks quick.
        return RestartHost(nullptr, m_host, [this](DWORD milliseconds) {
            ++m_pauses;
            Sleep(milliseconds / 10);
        });
    }
    bool HostStarted() { return WaitForLine(m_log, "started", kGenerous); }
    // Nothing was started: RestartHost has returned, so a stand-in host it
    // started exists by now, and is either still running or has ended after
    // writing its line. Looked at in that order, no wait is needed.
    bool NothingStarted() {
        const bool running = ChildRunning(L"stub_host.exe");
        return !running && !testsupport::FileExists(m_log);
    }

    // Members are initialised in declaration order, and m_log needs m_dir, so this order matters.
    HostTarget m_host = TestHost();
    testsupport::TempDir m_dir;
    std::wstring m_log = m_dir.File(L"host.log");
    ScopedVariable m_variable{L"KELVARIN_STUB_LOG", m_log};
    testsupport::FakeMessageBoxes m_boxes{IDYES};
    int m_pauses = 0;
};

TEST_F(HostRestartTest, ARunningHostIsClosedAndStartedAgainWithoutAQuestion) {
    FakeHost running(m_host, FakeHost::Kind::Answers);
    ASSERT_TRUE(running.Ready());
    EXPECT_TRUE(Restart());
    EXPECT_TRUE(HostStarted());
    EXPECT_FALSE(HostIsRunning(m_host.mutexName));
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(HostRestartTest, AStoppedHostIsStartedOnlyWhenTheUserSaysYes) {
    EXPECT_TRUE(Restart());
    ASSERT_EQ(m_boxes.Calls().size(), 1u);
    EXPECT_EQ(m_boxes.Calls()[0].text, L"Start Kelvarin ?");
    EXPECT_EQ(m_boxes.Calls()[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    // RestartHost has returned by now, so the started process already exists or has already
    // written its line.
    EXPECT_FALSE(NothingStarted()) << "a start is seen at once, without waiting";
    EXPECT_TRUE(HostStarted());
}

TEST_F(HostRestartTest, AStoppedHostStaysStoppedWhenTheUserSaysNo) {
    // This later fake takes the question in place of the fixture's IDYES one; its single recorded
    // call shows that.
    testsupport::FakeMessageBoxes no(IDNO);
    EXPECT_TRUE(Restart());
    EXPECT_EQ(no.Calls().size(), 1u);
    EXPECT_TRUE(NothingStarted());
}

TEST_F(HostRestartTest, AHostThatCannotBeEndedIsAFailure) {
    struct Case {
        const char* what;
        FakeHost::Kind kind;
    } cases[] = {
        {"mutex without a tray window", FakeHost::Kind::NoWindow},
        {"tray window that does not answer", FakeHost::Kind::Silent},
        {"host that keeps running after its window closed", FakeHost::Kind::AnswersButKeepsRunning},
    };
    for (const Case& c : cases) {
        FakeHost running(m_host, c.kind);
        ASSERT_TRUE(running.Ready()) << c.what;
        EXPECT_FALSE(Restart()) << c.what;
        EXPECT_TRUE(m_boxes.Calls().empty()) << c.what;
        EXPECT_TRUE(NothingStarted()) << c.what;
    }
    // Only the case whose window closes but whose mutex stays reaches the wait loop, and it pauses
    // all ten times. The other two cases return before any pause.
    EXPECT_EQ(m_pauses, 10);
}

TEST_F(HostRestartTest, AProgramThatCannotBeStartedIsAFailure) {
    // No host is running, so the question is answered Yes and CreateProcessW then fails on the
    // missing file.
    m_host.program = m_dir.File(L"missing.exe");
    EXPECT_FALSE(Restart());
}

TEST(InstalledHostTest, NamesTheSharedHostAndTheProgramBesideTheSwitcher) {
    const HostTarget host = InstalledHost();
    EXPECT_EQ(host.mutexName, L"Local\\{E7E708FA-F8B3-4aa2-ADC7-8CF67E00E12E}");
    EXPECT_EQ(host.trayClass, L"KelvarinTrayIcon");
    EXPECT_EQ(host.trayTitle, L"KelvarinTrayWindow");
    EXPECT_EQ(host.program, TestProgramFolder() + L"Ostravey.exe");
}

}  // namespace
