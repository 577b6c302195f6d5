#include "HistoryFileCheck.h"

#include <windows.h>

#include <optional>

#include "DbCriticalSection.h"
#include "HistoryConnection.h"
#include "OnScopeExit.h"
#include "SchemaUpgrade.h"
#include "Seams.h"
#include "SqliteFileHeader.h"
#include "StorePaths.h"
#include "Utf8Conversion.h"

namespace {

constexpr wchar_t kNotDatabase[] = L"it is not a database file";

// Completes "... is damaged: " and "... cannot be used: " alike.
std::wstring CorruptContent(const std::wstring& detail) { return L"its content is corrupt (" + detail + L")"; }

// version is given only by verdicts reached after the schema version was read; earlier ones carry
// 0.
HistoryFileVerdict Verdict(HistoryFileProblem problem, std::wstring reason, int version = 0) {
    return {problem, std::move(reason), version};
}

// What the file's first 100 bytes and its size say; nothing when they agree
// with a whole SQLite database (or the file is missing or empty).
std::optional<HistoryFileVerdict> CheckHeader(const SqliteHeaderFacts& facts) {
    // Missing, empty and whole files go on to the connection checks; each other state is a verdict
    // from the header alone.
    switch (facts.state) {
        case SqliteHeaderState::Missing:
        case SqliteHeaderState::Empty:
        case SqliteHeaderState::Whole:
            return std::nullopt;
        case SqliteHeaderState::NotDatabase:
            return Verdict(HistoryFileProblem::NotDatabase, kNotDatabase);
        case SqliteHeaderState::Truncated:
            // A header asking for 40960 bytes in a file of 8192 reads "it holds 8192 of its 40960
            // bytes".
            return Verdict(HistoryFileProblem::Truncated, L"part of it is missing: it holds " +
                                                              std::to_wstring(facts.size) + L" of its " +
                                                              std::to_wstring(facts.expectedSize) + L" bytes");
        case SqliteHeaderState::Folder:
            return Verdict(HistoryFileProblem::Unreadable, L"it is a folder, not a file");
        case SqliteHeaderState::InUse:
            return Verdict(HistoryFileProblem::InUse, L"another program has it locked");
        case SqliteHeaderState::Unreadable:
            // Unreadable falls out of the switch to the return that carries the system error
            // number.
            break;
    }
    return Verdict(HistoryFileProblem::Unreadable, L"it cannot be read (error " + std::to_wstring(facts.error) + L")");
}

// A second connection on the file, closed when it goes.
class CheckConnection {
public:
    CheckConnection(const SqliteFunctions& sqlite, const std::wstring& path, int busyRetries)
        : m_sqlite(sqlite), m_busyRetries(busyRetries) {
        // A failed open may still hand back a handle, which is closed so Open reports false.
        if (m_sqlite.open(Utf16ToUtf8(path).c_str(), &m_db) != SQLITE_OK) {
            if (m_db) m_sqlite.close(m_db);
            m_db = nullptr;
        }
    }
    ~CheckConnection() {
        if (m_db) m_sqlite.close(m_db);
    }
    CheckConnection(const CheckConnection&) = delete;
    CheckConnection& operator=(const CheckConnection&) = delete;

    bool Open() const { return m_db != nullptr; }

    // The first column of the first row as text into `value` (NULL: empty);
    // the SQLite code of the statement.
    int Scalar(const wchar_t* sql, std::wstring& value) {
        value.clear();
        // Starting at SQLITE_BUSY makes the loop run at least once; with busyRetries 2 the
        // statement runs up to three times, with RetryPause(10) before the second and third.
        int code = SQLITE_BUSY;
        for (int retries = 0; IsBusy(code) && retries <= m_busyRetries; ++retries) {
            if (retries > 0) seams::RetryPause(10);
            code = RunOnce(sql, value);
        }
        return code;
    }

    std::wstring ErrorMessage() const {
        const char* message = m_db ? m_sqlite.errmsg(m_db) : nullptr;
        return message ? Utf8ToUtf16(message) : std::wstring();
    }

private:
    // Extended codes keep the primary code in the low byte, so an extended busy or locked code
    // counts too.
    static bool IsBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

    int RunOnce(const wchar_t* sql, std::wstring& value) {
        sqlite3_stmt* statement = nullptr;
        const int prepared = m_sqlite.prepare16(m_db, sql, -1, &statement, nullptr);
        if (prepared != SQLITE_OK) return prepared;
        // The statement is finalized on every return, including after a failed step.
        OnScopeExit finalize([&] { m_sqlite.finalize(statement); });
        const int stepped = m_sqlite.step(statement);
        if (stepped == SQLITE_ROW) {
            const void* text = m_sqlite.column_text16(statement, 0);
            value = text ? static_cast<const wchar_t*>(text) : L"";
            return SQLITE_OK;
        }
        // A failed step is reported through reset, which returns that step's error code.
        return stepped == SQLITE_DONE ? SQLITE_OK : m_sqlite.reset(statement);
    }

    const SqliteFunctions& m_sqlite;
    int m_busyRetries;
    sqlite3* m_db = nullptr;
};

std::optional<HistoryFileVerdict> FromCode(int code, const CheckConnection& connection) {
    if (code == SQLITE_OK) return std::nullopt;
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Verdict(HistoryFileProblem::InUse, L"another program has it locked");
        case SQLITE_NOTADB:
            return Verdict(HistoryFileProblem::NotDatabase, kNotDatabase);
        case SQLITE_CORRUPT:
            return Verdict(HistoryFileProblem::Damaged, DamageReason(code, connection.ErrorMessage()));
        default:
            return Verdict(HistoryFileProblem::Unreadable,
                           L"it cannot be read (" + connection.ErrorMessage() + L", code " + std::to_wstring(code) +
                               L")");
    }
}

}  // namespace

bool IsDamageCode(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

std::wstring DamageReason(int code, const std::wstring& message) {
    if (!IsDamageCode(code)) return {};
    // NOTADB gets the fixed wording and ignores the message; CORRUPT quotes SQLite's message
    // inside "its content is corrupt (...)".
    if ((code & 0xff) == SQLITE_NOTADB) return kNotDatabase;
    return CorruptContent(message);
}

HistoryFileVerdict CheckHistoryFile(const SqliteFunctions& sqlite, const std::wstring& path, HistoryCheckDepth depth,
                                    int busyRetries) {
    const SqliteHeaderFacts facts = ReadSqliteHeader(path);
    if (facts.state == SqliteHeaderState::Missing) return {};  // made anew on open
    if (auto verdict = CheckHeader(facts)) return *verdict;
    CheckConnection connection(sqlite, path, busyRetries);
    if (!connection.Open()) return Verdict(HistoryFileProblem::Unreadable, L"it does not open as a database");
    std::wstring tables;
    // Counts how many of the two history tables exist, read back as text; "2" means both.
    if (auto verdict = FromCode(connection.Scalar(L"select count(*) from sqlite_master where type = 'table' and "
                                                  L"name in ('info', 'Messages')",
                                                  tables),
                                connection))
        return *verdict;
    std::wstring anything;
    if (auto verdict = FromCode(connection.Scalar(L"select count(*) from sqlite_master", anything), connection))
        return *verdict;
    // No table at all: an empty database, which the upgrade makes a history.
    if (anything == L"0") return {};
    // Both tables are required only once the file holds some table; one of them alone, or other
    // tables only, is not a history.
    if (tables != L"2") return Verdict(HistoryFileProblem::NotHistory, L"it holds no Kelvarin history");
    std::wstring versionText;
    if (auto verdict = FromCode(connection.Scalar(L"select max(dbversion) from info", versionText), connection))
        return *verdict;
    // NULL, from an info table without rows, reads as empty and counts as version 0; _wtoi gives 0
    // for non-numeric text as well.
    const int version = versionText.empty() ? 0 : _wtoi(versionText.c_str());
    // The cast turns a negative version into a huge one, so it too is judged newer than
    // kHistorySchemaVersion.
    if (static_cast<unsigned>(version) > kHistorySchemaVersion)
        return Verdict(HistoryFileProblem::Newer,
                       L"a newer Kelvarin made it (history version " + std::to_wstring(version) + L")", version);
    if (depth == HistoryCheckDepth::Thorough) {
        std::wstring check;
        if (auto verdict = FromCode(connection.Scalar(L"pragma quick_check", check), connection)) return *verdict;
        // quick_check's first row is "ok" on success, else its first problem, which becomes the
        // damage reason.
        if (check != L"ok") return Verdict(HistoryFileProblem::Damaged, CorruptContent(check), version);
    }
    return {HistoryFileProblem::None, {}, version};
}

HistoryFileVerdict CheckHistoryFileWithStoreLibrary(const std::wstring& path, HistoryCheckDepth depth,
                                                    int busyRetries) {
    std::wstring folder;
    {
        DbLock lock;
        const HistoryConnection& db = TheHistoryConnection();
        // The loaded library's folder when there is one, else the folder GetSqliteFolder
        // remembers.
        folder = db.module ? db.libraryFolder : GetSqliteFolder();
    }
    // A reference of its own on the library, so the store's lock is not
    // held for a check that reads a large file.
    const OwnSqliteLibrary library(folder);
    // No functions means the library did not load; the verdict names the file it tried.
    if (!library.Functions())
        return Verdict(HistoryFileProblem::NoLibrary, L"sqlite3.dll could not be loaded from " + library.File());
    return CheckHistoryFile(*library.Functions(), path, depth, busyRetries);
}
