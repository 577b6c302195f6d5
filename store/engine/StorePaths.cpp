/*
 * Holds the history database path, the messenger database path and the SQLite library folder as
 * globals behind one mutex. Setters replace a value and getters return copies, so no caller keeps
 * a reference another thread can change. The SQLite folder is set only through CheckSqliteLibrary,
 * and only after the library file is found.
 */
#include "StorePaths.h"

#include <windows.h>

#include <mutex>
#include <sys/stat.h>

#include "FolderPaths.h"
#include "HistoryConnection.h"
#include "Seams.h"

namespace {
std::mutex g_lock;
std::wstring g_dbPath;
std::wstring g_sqliteFolder;
std::wstring g_messengerDbPath;
}  // namespace

std::wstring GetDbPath() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_dbPath;
}

void SetDbPath(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_dbPath = path;
}

std::wstring GetMessengerDbPath() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_messengerDbPath;
}

void SetMessengerDbPath(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_messengerDbPath = path;
}

std::wstring GetSqliteFolder() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_sqliteFolder;
}

void CheckSqliteLibrary(const std::wstring& folder, const std::function<void(const std::wstring& text)>& tell) {
    const std::wstring file = JoinFolderFile(folder, L"sqlite3.dll");
    struct _stat info {};
    // _wstat only checks that the path exists; the library is not loaded here.
    if (_wstat(file.c_str(), &info) != 0) {
        const std::wstring text = L"File not found: " + file;
        if (tell)
            tell(text);
        else
            seams::ShowMessageBox(nullptr, text, L"Kelvarin", MB_OK);
        return;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    g_sqliteFolder = folder;
}
