#include "HistoryConnection.h"

#include "DbCriticalSection.h"
#include "FolderPaths.h"
#include "StoreSeams.h"
#include "Trace.h"
#include "Utf8Conversion.h"

HistoryConnection& TheHistoryConnection() {
    static HistoryConnection state;
    return state;
}

namespace {

void ForgetLibrary(HistoryConnection& db) {
    if (db.module) FreeLibrary(db.module);
    db.module = nullptr;
    db.functions = SqliteFunctions{};
}

}  // namespace

int LoadSqliteLibrary(const std::wstring& folder) {
    DbLock lock;
    HistoryConnection& db = TheHistoryConnection();
    // The open connection keeps the library it was opened with.
    if (db.connection) return 0;
    // Only the library beside the plug-in: a bare name would let the
    // system's search order pick up any sqlite3.dll.
    if (!IsAbsolutePath(folder)) {
        PluginTraceW(L"sqlite3.dll not loaded: the library folder \"%ls\" is not a full path", folder.c_str());
        return -1;
    }
    const std::wstring file = JoinFolderFile(folder, L"sqlite3.dll");
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        PluginTraceW(L"sqlite3.dll not loaded from \"%ls\": error %lu", file.c_str(), GetLastError());
        return -1;
    }
    SqliteFunctions functions;
    if (const char* missing = ResolveSqliteFunctions(module, functions)) {
        const std::wstring name(missing, missing + std::char_traits<char>::length(missing));
        PluginTraceW(L"sqlite3.dll at \"%ls\" refused: it has no entry point %ls", file.c_str(), name.c_str());
        FreeLibrary(module);
        return -1;
    }
    // A module loaded without a connection is let go first so loads and
    // frees stay balanced.
    ForgetLibrary(db);
    db.module = module;
    db.functions = functions;
    return 0;
}

int OpenHistoryDb(const std::wstring& path, const std::wstring& folder) {
    seams::ObserveHistoryOpen(path);
    DbLock lock;
    HistoryConnection& db = TheHistoryConnection();
    if (db.connection) return 0;
    // Copies first: the caller may pass the remembered strings themselves.
    const std::wstring newPath = path;
    const std::wstring newFolder = folder;
    if (LoadSqliteLibrary(newFolder) != 0) return -1;
    db.databasePath = newPath;
    db.libraryFolder = newFolder;
    sqlite3* handle = nullptr;
    if (db.functions.open(Utf16ToUtf8(newPath).c_str(), &handle) != SQLITE_OK) {
        PluginTraceW(L"History database \"%ls\" did not open", newPath.c_str());
        if (handle) db.functions.close(handle);
        ForgetLibrary(db);
        return 0;
    }
    db.connection = handle;
    ++db.opens;
    db.refill.emplace(newPath);
    if (db.queryOnly && db.functions.exec(handle, "pragma query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Better no history than writing into one that cannot be guarded.
        PluginTraceW(L"History database \"%ls\" could not be made read-only", newPath.c_str());
        CloseHistoryDb();
    }
    return 0;
}

void CloseHistoryDb() {
    DbLock lock;
    HistoryConnection& db = TheHistoryConnection();
    if (!db.connection) return;
    db.functions.close(db.connection);
    db.connection = nullptr;
    db.refill.reset();
    ForgetLibrary(db);
}

bool IsHistoryDbOpen() {
    DbLock lock;
    return TheHistoryConnection().connection != nullptr;
}

std::uint64_t HistoryOpenNumber() {
    DbLock lock;
    return TheHistoryConnection().opens;
}
