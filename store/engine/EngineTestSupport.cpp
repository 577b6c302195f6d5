/*
 * Gives the engine's tests their scaffolding: a small history file, the deliverable sqlite3.dll
 * loaded on its own, the store opened and closed around a scope, and observers set on the store's
 * seams that record queries and lock waits under their own mutexes. Each observer or switch is set
 * in a constructor and cleared in the destructor, so it covers exactly the object's lifetime.
 */
#include "EngineTestSupport.h"

#include <windows.h>

#include <sstream>
#include <stdexcept>

#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "Nardwell.h"
#include "StoreSeams.h"
#include "Trace.h"

namespace enginetest {

void CreateThreeMessageHistory(const std::wstring& path) {
    testsupport::CreateHistoryDb(path, 18);
    // One script: the user, Ann's conversation, three written messages, then 1000 bookmarks whose
    // message ids run from 100001 to 101000 through the recursive counter.
    testsupport::ExecuteHistorySql(
        path,
        L"insert into Users (skype_id, displayname, name, isauthorized) values (11, 'Ann', 'ann', 1);"
        L"insert into Conversations (skype_id, identity, displayname, type, date) values (21, 'ann', 'Ann', 1, 0);" +
            testsupport::WrittenMessagesSql(L"(1, 'a', 21, 11, 1600000001, null), (2, 'b', 21, 11, 1600000002, null), "
                                            L"(3, 'c', 21, 11, 1600000003, null)") +
            L"with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) insert into Bookmarks "
            L"(message_id, body) select 100000 + i, 'a bookmark of a message no longer in the history' from n;");
}

std::wstring BinFolder() { return std::wstring(KELVARIN_BIN_DIR) + L"\\"; }

SalvageLibrary::SalvageLibrary(bool recovery) : m_module(LoadLibraryW((BinFolder() + L"sqlite3.dll").c_str())) {
    // ResolveSqliteFunctions returns the name of a missing entry point, or null when all resolved,
    // so a non-null result means the library is incomplete and is freed before throwing.
    if (!m_module || ResolveSqliteFunctions(m_module, m_functions)) {
        if (m_module) FreeLibrary(m_module);
        throw std::runtime_error("no sqlite3.dll");
    }
    // Without recovery the recovery entry points are dropped, which gives a salvage its
    // table-by-table way.
    if (!recovery) m_functions.ForgetRecovery();
}

SalvageLibrary::~SalvageLibrary() { FreeLibrary(m_module); }

std::wstring TestBinFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // Everything up to and including the last backslash of the test program's own path.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

OpenStore::OpenStore(const std::wstring& path) { OpenHistoryDb(path, BinFolder()); }
OpenStore::~OpenStore() { UnLoadNardwell(); }

RecordedQueries::RecordedQueries() {
    // The observer may run on any thread that calls RunQuery, so each push takes m_lock; Queries
    // hands back a copy.
    seams::SetQueryObserver([this](const std::wstring& query) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queries.push_back(query);
    });
}
RecordedQueries::~RecordedQueries() { seams::SetQueryObserver(nullptr); }
std::vector<std::wstring> RecordedQueries::Queries() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queries;
}
std::vector<std::wstring> RecordedQueries::StartingWith(const std::wstring& prefix) const {
    std::vector<std::wstring> found;
    for (const auto& query : Queries())
        if (query.rfind(prefix, 0) == 0) found.push_back(query);
    return found;
}

RecordedLockWaits::RecordedLockWaits() {
    seams::SetLockWaitObserver([this] {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_waits;
        }
        // Notified after m_lock is released, so a woken WaitFor can take it at once.
        m_changed.notify_all();
    });
}
RecordedLockWaits::~RecordedLockWaits() { seams::SetLockWaitObserver(nullptr); }
bool RecordedLockWaits::WaitFor(int count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(m_lock);
    // The predicate is checked before waiting, so a count already reached returns true at once;
    // false means the limit ran out first.
    return m_changed.wait_for(guard, limit, [&] { return m_waits >= count; });
}
int RecordedLockWaits::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waits;
}

TraceOn::TraceOn() { SetTraceEnabled(true); }
TraceOn::~TraceOn() { SetTraceEnabled(false); }

std::vector<std::string> LinesWith(const std::string& text, const std::string& fragment) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.find(fragment) != std::string::npos) lines.push_back(line);
    return lines;
}

}  // namespace enginetest
