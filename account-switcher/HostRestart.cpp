/*
 * Ends a running host by finding its tray window by exact class and title among the top-level
 * windows and sending it WM_CLOSE. It then polls the host's named mutex until the mutex is gone,
 * and only then launches the host's program again. Whether the host runs is judged only by whether
 * that mutex already exists. RestartHost chains these steps and takes the pause as a parameter, so
 * the caller decides how the wait behaves.
 */
#include "HostRestart.h"

#include "WindowMessages.h"
#include "ModulePath.h"
#include "Seams.h"

namespace {

constexpr const wchar_t* kApplicationName = L"Kelvarin";
constexpr UINT kCloseAnswerTimeout = 5000;
// Ten checks 500 ms apart give an ended host about 5 s to release its mutex.
constexpr int kEndChecks = 10;
constexpr DWORD kEndCheckPause = 500;

struct TraySearch {
    const HostTarget* host;
    TrayClose result;
};

BOOL CALLBACK CloseTrayWindowProc(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<TraySearch*>(parameter);
    wchar_t className[2048] = {};
    wchar_t title[2048] = {};
    GetClassNameW(window, className, 2048);
    // Reads the title without sending a message: a hung window must not hang
    // the search.
    InternalGetWindowText(window, title, 2048);
    // Class and title must both match exactly; returning TRUE moves the enumeration on to the next
    // window.
    if (search->host->trayClass != className || search->host->trayTitle != title) return TRUE;
    seams::WriteDebugOutput(std::wstring(className) + L" : " + title);
    // Another process's window: a hung host must not hang the switcher.
    DWORD_PTR answer = 0;
    search->result = SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                                         kCloseAnswerTimeout, &answer)
                         ? TrayClose::Closed
                         : TrayClose::NoAnswer;
    // Returning FALSE stops EnumWindows after the first match, so at most one window is asked to
    // close. With no match, the result stays NotFound.
    return FALSE;
}

bool StartProgram(const std::wstring& program) {
    // The path is quoted so that a folder with spaces stays one argument. CreateProcessW may write
    // into the command line, which is why a mutable buffer is passed.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    // Both handles are closed at once: the switcher does not wait for or track the new host.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

HostTarget InstalledHost() {
    std::wstring folder = GetModulePath();
    RemoveFileName(folder);
    return {wm::HOST_MUTEX_NAME, wm::TRAY_WINDOW_CLASS, wm::TRAY_WINDOW_TITLE,
            folder + wm::HOST_PROGRAM_NAME};
}

bool HostIsRunning(const std::wstring& mutexName) {
    // If the mutex already exists, CreateMutexW opens it and sets ERROR_ALREADY_EXISTS. Closing
    // the handle immediately means a check that created the mutex leaves nothing behind that would
    // make the host look running.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    const DWORD error = GetLastError();
    if (mutex) CloseHandle(mutex);
    return error == ERROR_ALREADY_EXISTS;
}

TrayClose CloseTrayWindow(const HostTarget& host) {
    TraySearch search{&host, TrayClose::NotFound};
    EnumWindows(CloseTrayWindowProc, reinterpret_cast<LPARAM>(&search));
    return search.result;
}

bool RestartHost(HWND owner, const HostTarget& host, const PauseFunction& pause) {
    if (HostIsRunning(host.mutexName)) {
        // A host without its tray window (or one that does not answer) cannot
        // be ended from here, so it is not restarted either.
        if (CloseTrayWindow(host) != TrayClose::Closed) return false;
        for (int check = 0; check < kEndChecks && HostIsRunning(host.mutexName); ++check) pause(kEndCheckPause);
        // One last look after the pauses; a host still holding its mutex is not started a second
        // time.
        if (HostIsRunning(host.mutexName)) return false;
    } else if (seams::ShowMessageBox(owner, L"Start Kelvarin ?", kApplicationName,
                                     MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // Declining to start counts as success, so no failure message follows.
        return true;
    }
    return StartProgram(host.program);
}
