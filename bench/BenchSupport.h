#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MainDbGenerator.h"

// Shared pieces of the benchmark programs: arguments, timing, result lines
// and cached generated databases.
namespace bench {

// The arguments scripts/bench passes: "--cache DIR" (where generated
// databases are kept between runs) and the user's "--name value" pairs.
class Context {
public:
    static Context FromArgs(int argc, wchar_t** argv);

    // Exists once FromArgs returned; defaults to "bench-cache" in the
    // current folder.
    const std::wstring& CacheDir() const { return m_cacheDir; }
    // "--name N" as a number, or the fallback when not given; throws
    // std::invalid_argument when given but not a non-negative number.
    long long Number(const std::wstring& name, long long fallback) const;
    // "--repeat N", at least 1.
    int Repeats(int fallback) const;

private:
    std::wstring m_cacheDir;
    std::map<std::wstring, std::wstring> m_values;
};

// The middle value (the mean of the two middle ones for an even count);
// 0 for none.
double Median(std::vector<double> values);

// Runs `run` the given number of times and returns the median of the
// elapsed milliseconds; `prepare`, when given, runs untimed before each run.
double MedianMs(int repeats, const std::function<void()>& run, const std::function<void()>& prepare = {});

// "name: <value> <unit>"
void PrintValue(const std::string& name, double value, const std::string& unit);
// "name: <ms> ms raw <ms> ms ratio <ms / raw>": our code against the bare
// SQLite work it stands on.
void PrintRatio(const std::string& name, double ms, double rawMs);

// A generated main.db with these options from the cache folder, generated
// and kept on first use (an interrupted generation leaves no cached file).
std::wstring CachedMainDb(const Context& context, const maindbgen::GeneratorOptions& options);

// An account folder as the mirror finds it under root (emptied first and
// removed at the end): main.db, the plug-in's settings naming the history
// folder, and that folder, where tovralin.db belongs.
struct AccountFolder {
    explicit AccountFolder(const std::wstring& root);
    ~AccountFolder();
    AccountFolder(const AccountFolder&) = delete;
    AccountFolder& operator=(const AccountFolder&) = delete;

    // Makes main.db a copy of a generated database.
    void UseMainDb(const std::wstring& generated) const;

    std::wstring root;
    std::wstring folder = root + L"\\Account\\";
    std::wstring data = root + L"\\Data\\";
    std::wstring historyFolder = root + L"\\History\\";
    std::wstring mainDb = folder + L"main.db";
    std::wstring history = historyFolder + L"tovralin.db";
};

// The folder of the sqlite3.dll this program loaded (ends with a backslash),
// where the store loads its own from.
std::wstring SqliteFolder();

// Replaces path with an empty history database of the current schema, with
// the message indexes every open of the store makes.
void NewHistoryDb(const std::wstring& path);

}  // namespace bench
