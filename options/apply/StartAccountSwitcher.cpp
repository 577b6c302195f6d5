/*
 * Builds the path of Flipstel.exe in the folder of the host program and starts it with its own
 * quoted path as the whole command line. The host path comes from a replaceable handler kept under
 * a mutex, or from GetProgramPath when none is set. The handler is copied out of the lock before
 * it runs, so it may itself call SetHostExecutablePath.
 */
#include "StartAccountSwitcher.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "ModulePath.h"

namespace {

std::mutex g_lock;
std::function<std::wstring()> g_hostPath;

std::wstring HostExecutablePath() {
    std::function<std::wstring()> handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_hostPath;
    }
    return handler ? handler() : GetProgramPath();
}

}  // namespace

bool StartAccountSwitcher() {
    std::wstring path = HostExecutablePath();
    // Both separator kinds count; a path with neither, such as a bare file name, gives false.
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return false;
    path = path.substr(0, separator + 1) + L"Flipstel.exe";
    // CreateProcessW may write into the command line.
    std::wstring quoted = L"\"" + path + L"\"";
    std::vector<wchar_t> commandLine(quoted.begin(), quoted.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Passing path as the application name makes Windows run exactly that file; the quoted command
    // line then only supplies the program's first argument.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

namespace seams {
void SetHostExecutablePath(std::function<std::wstring()> handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_hostPath = std::move(handler);
}
}  // namespace seams
