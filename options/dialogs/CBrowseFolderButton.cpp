/*
 * Subclasses a button so that a left mouse press runs a folder browser and writes the chosen
 * folder, with a trailing separator, into the paired edit. The shell's browser is used unless a
 * handler set through the seams function replaces it; a mutex guards that handler.
 */
#include "CBrowseFolderButton.h"

#include <shlobj.h>

#include <mutex>

namespace {

std::mutex g_lock;
std::function<std::optional<std::wstring>(HWND)> g_browser;

std::optional<std::wstring> BrowseForFolder(HWND owner) {
    std::function<std::optional<std::wstring>(HWND)> browser;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The handler is copied under the lock and called after it is released, so a handler that
        // calls SetFolderBrowser does not block on the lock.
        browser = g_browser;
    }
    if (browser) return browser(owner);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE picked = SHBrowseForFolderW(&info);
    if (!picked) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    // A pick with no file-system path fails here and gives no folder; the item list is freed
    // either way.
    const bool isFolder = SHGetPathFromIDListW(picked, path) != FALSE;
    CoTaskMemFree(picked);
    if (!isFolder) return std::nullopt;
    return std::wstring(path);
}

}  // namespace

std::wstring WithTrailingSeparator(std::wstring folder) {
    // An empty folder becomes a lone "\"; "C:\Picked" gains one, and "D:\" stays as it is.
    if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) folder += L'\\';
    return folder;
}

bool CBrowseFolderButton::Attach(HWND button, HWND edit) {
    m_edit = edit;
    return Subclass(button);
}

bool CBrowseFolderButton::ProcessMessage(winui::Message& message) {
    if (message.message != WM_LBUTTONDOWN) return false;
    if (auto folder = BrowseForFolder(GetActiveWindow()))
        SetWindowTextW(m_edit, WithTrailingSeparator(*folder).c_str());
    // The press is consumed even when the browser is cancelled. Keyboard clicks go to the default
    // handling and open nothing.
    return true;
}

namespace seams {
void SetFolderBrowser(std::function<std::optional<std::wstring>(HWND owner)> handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_browser = std::move(handler);
}
}  // namespace seams
