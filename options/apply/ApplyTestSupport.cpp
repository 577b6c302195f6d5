/*
 * Wraps the real file operations and history store so a test can make one step fail, fake a second
 * volume and see which calls were made. ScriptedFiles and HookedStore check their fault or refusal
 * first and only then pass the call on to the real object. CountingIni passes every settings call
 * on and counts the writes and section deletes. RecordingWindow, FileLock and FolderNames let a
 * test watch posted messages, hold files open and list what a folder holds afterwards.
 */
#include "ApplyTestSupport.h"

#include <algorithm>

#include "TempDir.h"
#include "WindowMessages.h"

namespace applytest {

bool ScriptedFiles::Hits(Step step, const std::wstring& path) const {
    // A fault fires only when both the step matches and the path contains pathPart.
    return fault.step == step && path.find(fault.pathPart) != std::wstring::npos;
}

DWORD ScriptedFiles::Identify(const std::wstring& path, FileIdentity& identity) {
    if (Hits(Step::Identify, path)) return fault.error;
    const DWORD result = m_real.Identify(path, identity);
    // The serial is changed only after a real success, so a path holding otherVolume gets a serial
    // unlike its folder's, and FileMove::Stage takes the copy branch.
    if (result == ERROR_SUCCESS && !otherVolume.empty() && path.find(otherVolume) != std::wstring::npos)
        identity.volumeSerial ^= 0x5A5A5A5A;
    return result;
}

DWORD ScriptedFiles::CreateFolder(const std::wstring& folder) {
    // Logged before the fault check, so a failed attempt still appears in the log; Identify and
    // Delete are not logged.
    log.push_back(L"create " + folder);
    if (Hits(Step::CreateFolder, folder)) return fault.error;
    return m_real.CreateFolder(folder);
}

DWORD ScriptedFiles::CopyNew(const std::wstring& from, const std::wstring& to) {
    log.push_back(L"copy " + from + L" -> " + to);
    if (Hits(Step::CopyNew, to)) {
        // Leaves a truncated destination, as an interrupted copy would: a 10-byte source gives 5
        // bytes at `to`.
        if (fault.halfCopy) {
            const std::string bytes = testsupport::ReadFileBytes(from);
            testsupport::WriteFileBytes(to, bytes.substr(0, bytes.size() / 2));
        }
        return fault.error;
    }
    return m_real.CopyNew(from, to);
}

DWORD ScriptedFiles::Rename(const std::wstring& from, const std::wstring& to) {
    log.push_back(L"rename " + from + L" -> " + to);
    if (Hits(Step::Rename, to)) return fault.error;
    return m_real.Rename(from, to);
}

DWORD ScriptedFiles::Delete(const std::wstring& path) {
    if (Hits(Step::Delete, path)) return fault.error;
    return m_real.Delete(path);
}

void HookedStore::Close() {
    m_real.Close();
    if (afterClose) afterClose();
}

bool HookedStore::Open(const std::wstring& path) {
    // Runs before the path is recorded and before the refusal check, so it runs for a refused path
    // too, and opened lists refused paths as well.
    if (beforeOpen) beforeOpen();
    opened.push_back(path);
    // A refused path never reaches the real store.
    if (!refuse.empty() && path == refuse) return false;
    return m_real.Open(path);
}

RecordingWindow::RecordingWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KelvarinApplyTestWindow";
    RegisterClassW(&windowClass);
    // Passing this as the creation parameter lets Procedure find the object; the HWND_MESSAGE
    // parent makes the window message-only.
    m_window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, this);
}

RecordingWindow::~RecordingWindow() {
    if (m_window) DestroyWindow(m_window);
}

LRESULT CALLBACK RecordingWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no stored pointer and are not recorded.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Only the range from WM_USER up to, but not including, WM_APP is kept, in arrival order.
    if (self && message >= WM_USER && message < WM_APP) self->messages.push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<UINT> ReloadMessages() {
    return {wm::WM_KEEP_CURRENT_CONVERSATION, wm::WM_CLEAR_CACHE, wm::WM_RELOAD_USERS,
            wm::WM_UPDATE_HISTORY,            wm::WM_AFTER_DELETE, wm::WM_ROWS_CHANGED};
}

bool FileLock::Take(const std::wstring& path, DWORD share) {
    // Closes any handle held before, so a second Take does not leak the first.
    Release();
    m_file = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_file != INVALID_HANDLE_VALUE;
}

void FileLock::Release() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}

std::vector<std::wstring> FolderNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    // The folder must end in a separator, because "*" is appended directly: "C:\data\" becomes
    // "C:\data\*".
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    // A missing or unreadable folder gives an empty list.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace applytest
