#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"

// The benchmarks' generated history database (tovralin.db at the current
// schema): users, conversations and messages over seven years, cached in the
// benchmark cache folder.
namespace bench {

// Raised whenever the generated rows change, so cached histories are made again.
constexpr int kHistoryGeneratorVersion = 1;
constexpr std::int64_t kDay = 86400;
// The history spans seven years from 2018-01-01 00:00 UTC.
constexpr std::int64_t kHistoryStart = 1514764800;
constexpr std::int64_t kHistorySpan = 7 * 365 * kDay;
// A word that appears in one message of about 40,000.
constexpr wchar_t kRareWord[] = L"xylophone";
constexpr std::int64_t kRareEvery = 40000;

struct HistoryOptions {
    std::int64_t messages = 1000000;
    std::int64_t conversations = 2000;
    std::int64_t users = 5000;
    std::uint64_t seed = 1;
};

// A plain SQLite connection for the generator and raw baselines.
class Database {
public:
    explicit Database(const std::wstring& path) {
        if (sqlite3_open16(path.c_str(), &m_db) != SQLITE_OK) Fail("cannot open");
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* Handle() const { return m_db; }
    void Execute(const std::string& sql) {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(m_db));
    }

private:
    sqlite3* m_db = nullptr;
};

// Writes a history database at schema 18: users, conversations with their
// members, and messages over seven years, rising ids with rising times, a
// few conversations far busier than the rest, 1% soft-deleted.
void GenerateHistory(const std::wstring& path, const HistoryOptions& options);

// The generated history for these options from the cache folder, made and
// kept on first use; generationMs is the time its generation took.
std::wstring CachedHistory(const Context& context, const HistoryOptions& options, double& generationMs);

// The history's size from the command line (--messages, --conversations,
// --users), the defaults otherwise.
HistoryOptions HistoryOptionsFrom(const Context& context);

}  // namespace bench
