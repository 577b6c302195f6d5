/*
 * Helpers shared by the benchmark programs. FromArgs turns "--name value" pairs into a Context,
 * and Number and Repeats read options from it. MedianMs times repeated runs, which Median reduces
 * to one value, and the Print functions write result lines. CachedMainDb generates into a ".part"
 * file and renames it, so only finished databases carry a cache name. AccountFolder builds a
 * temporary account tree with settings files that chain to its data and history folders, and
 * NewHistoryDb creates an empty indexed history.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "HistoryDbSchema.h"
#include "MessageIndexes.h"
#include "Utf8Text.h"

namespace bench {

Context Context::FromArgs(int argc, wchar_t** argv) {
    // Result lines end in a bare newline, as the Unix tools reading them expect.
    _setmode(_fileno(stdout), _O_BINARY);
    Context context;
    context.m_cacheDir = L"bench-cache";
    for (int i = 1; i < argc; ++i) {
        std::wstring name = argv[i];
        // rfind at position 0 is a prefix test. A trailing name with no value is also rejected, so
        // "--messages" alone throws.
        if (name.rfind(L"--", 0) != 0 || i + 1 >= argc) {
            throw std::invalid_argument("arguments come as --name value pairs");
        }
        // The pre-increment consumes the value, so the loop does not read it again as a name.
        std::wstring value = argv[++i];
        if (name == L"--cache") {
            context.m_cacheDir = value;
        } else {
            // A repeated name keeps its last value.
            context.m_values[name] = value;
        }
    }
    // This creates every missing level, for example "cache\deeper". A failure throws
    // std::filesystem::error.
    std::filesystem::create_directories(std::filesystem::path(context.m_cacheDir));
    return context;
}

long long Context::Number(const std::wstring& name, long long fallback) const {
    auto found = m_values.find(name);
    if (found == m_values.end()) {
        return fallback;
    }
    wchar_t* end = nullptr;
    long long value = std::wcstoll(found->second.c_str(), &end, 10);
    // The empty check is explicit, because wcstoll on "" leaves end at the start and would return
    // 0. "12x" and "1e6" stop early at a letter, and "-3" parses but is refused for being
    // negative.
    if (found->second.empty() || *end != L'\0' || value < 0) {
        throw std::invalid_argument("not a number of the right kind for an option");
    }
    return value;
}

int Context::Repeats(int fallback) const {
    // Out-of-range values are clamped rather than refused: "--repeat 0" gives 1 and 5000 gives
    // 1000.
    return static_cast<int>(std::clamp<long long>(Number(L"--repeat", fallback), 1, 1000));
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    // For example, {4,1,3,2} sorts to 1,2,3,4. middle is 2, so the result is (2+3)/2 = 2.5. Odd
    // counts take values[middle] directly.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianMs(int repeats, const std::function<void()>& run, const std::function<void()>& prepare) {
    std::vector<double> times;
    // A repeat count of zero or less still gives one timed run.
    for (int i = 0; i < std::max(1, repeats); ++i) {
        if (prepare) {
            prepare();
        }
        // Only run is inside the steady_clock window; prepare's time is never counted.
        auto started = std::chrono::steady_clock::now();
        run();
        auto elapsed = std::chrono::steady_clock::now() - started;
        times.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    }
    return Median(std::move(times));
}

void PrintValue(const std::string& name, double value, const std::string& unit) {
    std::printf("%s: %.1f %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

void PrintRatio(const std::string& name, double ms, double rawMs) {
    // A raw time of 0 prints a ratio of 0.00 instead of dividing by zero. 250 against 100 prints
    // 2.50.
    std::printf("%s: %.1f ms raw %.1f ms ratio %.2f\n", name.c_str(), ms, rawMs, rawMs > 0 ? ms / rawMs : 0.0);
    std::fflush(stdout);
}

std::wstring CachedMainDb(const Context& context, const maindbgen::GeneratorOptions& options) {
    // The name carries the generator version and every option, so changing any of them, such as
    // messages 300 to 301, leads to a different file.
    std::wstring name = L"maindb-g" + std::to_wstring(maindbgen::kGeneratorVersion) +
                        (options.schema == testsupport::MainDbSchema::V66 ? L"-v66" : L"-v70") +
                        (options.withTimestampMs ? L"-ms" : L"-s") + L"-c" + std::to_wstring(options.contacts) +
                        L"-k" + std::to_wstring(options.conversations) + L"-m" + std::to_wstring(options.messages) +
                        L"-r" + std::to_wstring(options.seed) + L".db";
    std::wstring path = context.CacheDir() + L"\\" + name;
    // An existing file is reused as it stands; its contents are not checked.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return path;
    }
    std::fwprintf(stderr, L"generating %ls for the cache\n", name.c_str());
    std::wstring partial = path + L".part";
    maindbgen::GenerateMainDb(partial, options);
    // A run that dies mid-generation leaves only the ".part" file. The next call generates again
    // into it and renames it over path.
    if (!MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        throw std::runtime_error("cannot move the generated database into the cache");
    }
    return path;
}

namespace {

// Binary mode writes the "\r\n" in the text unchanged. Both the write and the close are checked.
void WriteText(const std::wstring& path, const std::string& text) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) throw std::runtime_error("cannot write a settings file");
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write a settings file");
}

}  // namespace

// Members are initialised in declaration order, so root must stay declared first; the other paths
// are built from it. Whatever was under root is deleted first.
AccountFolder::AccountFolder(const std::wstring& root) : root(root) {
    std::filesystem::remove_all(std::filesystem::path(root));
    std::filesystem::create_directories(std::filesystem::path(folder + L"Kelvarin"));
    std::filesystem::create_directories(std::filesystem::path(data));
    std::filesystem::create_directories(std::filesystem::path(historyFolder));
    // The plug-in settings name the data folder, and the data folder's settings name the history
    // folder. Paths are written as UTF-8.
    WriteText(folder + L"Kelvarin\\PluginSettings.ini",
              "[HistoryApplication]\r\nSettingsPath=" + EncodeUtf8(data) + "\r\n");
    WriteText(data + L"HistoryApplicationSettings.ini", "[DB]\r\nPath=" + EncodeUtf8(historyFolder) + "\r\n");
}

AccountFolder::~AccountFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(root), ignored);
}

void AccountFolder::UseMainDb(const std::wstring& generated) const {
    // FALSE lets the copy overwrite an existing main.db.
    if (!CopyFileW(generated.c_str(), mainDb.c_str(), FALSE)) throw std::runtime_error("cannot copy main.db");
}

std::wstring SqliteFolder() {
    wchar_t module[MAX_PATH] = {};
    // If sqlite3.dll is not loaded, the handle is null and the program's own path is read instead.
    GetModuleFileNameW(GetModuleHandleW(L"sqlite3.dll"), module, MAX_PATH);
    std::wstring folder = module;
    // Everything after the last backslash is dropped, so "C:\x\sqlite3.dll" becomes "C:\x\".
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder;
}

void NewHistoryDb(const std::wstring& path) {
    DeleteFileW(path.c_str());
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(EncodeUtf8(path).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Closed on every path, a throwing schema writer included.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    // The check comes after the unique_ptr takes the handle, because SQLite can return a handle
    // even when the open fails, and that handle still needs closing.
    if (opened != SQLITE_OK) throw std::runtime_error("cannot create a history database");
    // Schema 18 is the schema HistoryGenerator also writes.
    testsupport::WriteHistorySchema(db.get(), 18, false);
    // As every open of the store leaves the file, so the mirror pays for them.
    for (const wchar_t* statement : MessageIndexStatements)
        if (sqlite3_exec(db.get(), EncodeUtf8(std::wstring(statement)).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot index a history database");
}

}  // namespace bench
