#include "SalvageConnection.h"

#include <charconv>

#include "Utf8Conversion.h"

namespace {

// The wait for another connection's lock goes in short pauses, so that a
// stop ends it too.
constexpr int kBusyPauseMs = 10;
// How many of SQLite's virtual-machine steps a salvage's statement runs
// between two looks at the stop: a few dozen rows even of the cheapest
// check (a deletion mark's takes about ten steps a row), well under a
// millisecond.
constexpr int kStepsBetweenStopChecks = 250;

}  // namespace

SalvageConnection::SalvageConnection(const SqliteFunctions& sqlite, const std::string& name, int flags)
    : m_sqlite(sqlite) {
    if (m_sqlite.open_v2(name.c_str(), &m_db, flags, nullptr) != SQLITE_OK) Close();
}

SalvageConnection::~SalvageConnection() { Close(); }

int SalvageConnection::Run(const std::string& sql, std::vector<std::string>* values) const {
    return m_sqlite.exec(m_db, sql.c_str(), values ? &Collect : nullptr, values, nullptr);
}

int SalvageConnection::Run(const std::wstring& sql, std::vector<std::string>* values) const {
    return Run(Utf16ToUtf8(sql), values);
}

int SalvageConnection::RunRow(const std::string& sql, std::vector<std::string>& row) const {
    row.clear();
    return m_sqlite.exec(m_db, sql.c_str(), &CollectRow, &row, nullptr);
}

std::string SalvageConnection::Error() const {
    const char* message = m_sqlite.errmsg(m_db);
    return message ? message : "";
}

int SalvageConnection::ExtendedCode() const { return m_sqlite.extended_errcode(m_db); }

void SalvageConnection::EndStatementsOnStop(const std::function<bool()>& stopped, int busyWaitMs) {
    m_stopped = &stopped;
    m_busyWaitMs = busyWaitMs;
    m_sqlite.progress_handler(m_db, kStepsBetweenStopChecks, &EndOnStop, this);
    m_sqlite.busy_handler(m_db, &WaitUnlessStopped, this);
}

int SalvageConnection::Collect(void* context, int columns, char** values, char**) {
    static_cast<std::vector<std::string>*>(context)->push_back(columns > 0 && values[0] ? values[0] : "");
    return 0;
}

int SalvageConnection::CollectRow(void* context, int columns, char** values, char**) {
    auto& row = *static_cast<std::vector<std::string>*>(context);
    if (row.empty())
        for (int i = 0; i < columns; ++i) row.push_back(values[i] ? values[i] : "");
    return 0;
}

// SQLite's callbacks: nothing may be thrown back into SQLite.
bool SalvageConnection::StopAsked() const {
    try {
        return (*m_stopped)();
    } catch (...) {
        return true;
    }
}

int SalvageConnection::EndOnStop(void* self) {
    return static_cast<const SalvageConnection*>(self)->StopAsked() ? 1 : 0;
}

int SalvageConnection::WaitUnlessStopped(void* self, int waitsBefore) {
    const SalvageConnection& connection = *static_cast<const SalvageConnection*>(self);
    if (connection.StopAsked() || waitsBefore >= connection.m_busyWaitMs / kBusyPauseMs) return 0;
    // Through SQLite's file layer, as its own busy wait sleeps.
    connection.m_sqlite.sleep(kBusyPauseMs);
    return 1;
}

void SalvageConnection::Close() {
    if (m_db) m_sqlite.close(m_db);
    m_db = nullptr;
}

bool IsReadFailure(int code) {
    switch (code & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return true;
        case SQLITE_IOERR: return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ;
        default: return false;
    }
}

std::int64_t ToInt64(const std::string& text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
