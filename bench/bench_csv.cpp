// A period export of the store benchmark's generated history into a CSV
// file, against a raw loop that writes the same bytes from one query
// straight on SQLite.
#include <windows.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "BodyXmlToText.h"
#include "CsvExporter.h"
#include "HistoryConnection.h"
#include "HistoryGenerator.h"
#include "PeriodQuery.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The text as UTF-8 between double quotes, each one inside doubled.
void AppendQuoted(std::string& out, std::wstring& scratch, const wchar_t* text, size_t length) {
    scratch.clear();
    for (size_t i = 0; i < length; ++i) {
        scratch += text[i];
        if (text[i] == L'"') scratch += L'"';
    }
    out += '"';
    if (!scratch.empty()) {
        const size_t at = out.size();
        const int size = WideCharToMultiByte(CP_UTF8, 0, scratch.data(), static_cast<int>(scratch.size()), nullptr, 0,
                                             nullptr, nullptr);
        out.resize(at + static_cast<size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, scratch.data(), static_cast<int>(scratch.size()), out.data() + at, size,
                            nullptr, nullptr);
    }
    out += '"';
}

const wchar_t* Text16(sqlite3_stmt* statement, int column, size_t& length) {
    const auto* text = static_cast<const wchar_t*>(sqlite3_column_text16(statement, column));
    length = static_cast<size_t>(sqlite3_column_bytes16(statement, column)) / sizeof(wchar_t);
    return text ? text : L"";
}

// One query, one loop, one buffered file: the least work that writes the
// export's bytes.
double RawExport(sqlite3* db, std::int64_t start, std::int64_t end, const std::wstring& path) {
    const Clock::time_point started = Clock::now();
    const std::wstring query = PeriodRowsQuery(start, end, {});
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare16_v2(db, query.c_str(), static_cast<int>(query.size() * sizeof(wchar_t)), &statement,
                             nullptr) != SQLITE_OK)
        throw std::runtime_error("raw prepare failed");
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) throw std::runtime_error("cannot write the raw file");
    std::string out = "\xEF\xBB\xBF";
    std::wstring scratch;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        size_t length = 0;
        const wchar_t* date = Text16(statement, 0, length);
        for (size_t i = 0; i < length; ++i) out += static_cast<char>(date[i]);  // digits, '-', ':' and ' '
        out += ',';
        const wchar_t* name = Text16(statement, 1, length);
        AppendQuoted(out, scratch, name, length);
        out += "\r\n,";
        const wchar_t* body = Text16(statement, 2, length);
        const std::wstring text = BodyXmlToText(std::wstring_view(body, length));
        AppendQuoted(out, scratch, text.data(), text.size());
        out += "\r\n";
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), file);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    sqlite3_finalize(statement);
    return MsSince(started);
}

bool SameFiles(const std::wstring& a, const std::wstring& b) {
    std::ifstream first(std::filesystem::path(a), std::ios::binary), second(std::filesystem::path(b), std::ios::binary);
    std::string x((std::istreambuf_iterator<char>(first)), {}), y((std::istreambuf_iterator<char>(second)), {});
    return !x.empty() && x == y;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        const bench::HistoryOptions options = bench::HistoryOptionsFrom(context);
        double generationMs = 0;
        const std::wstring history = bench::CachedHistory(context, options, generationMs);

        _putenv("TZ=");
        _tzset();
        OpenHistoryDb(history, bench::SqliteFolder());
        if (!IsHistoryDbOpen()) throw std::runtime_error("the store did not open the history");
        bench::Database raw(history);

        // The whole history, every conversation.
        const std::int64_t start = bench::kHistoryStart;
        const std::int64_t end = bench::kHistoryStart + bench::kHistorySpan + bench::kDay;
        const std::wstring exported = context.CacheDir() + L"\\export.csv";
        const std::wstring rawFile = context.CacheDir() + L"\\export-raw.csv";
        DeleteFileW(exported.c_str());

        const CsvExporter exporter(MakeCsvSeparator(L","));
        // Warm the caches once with the raw loop.
        RawExport(raw.Handle(), start, end, rawFile);
        const double rawMs = RawExport(raw.Handle(), start, end, rawFile);
        std::optional<CsvFile> file = CsvFile::Create(exported, {});
        if (!file) throw std::runtime_error("cannot create the export file");
        const Clock::time_point started = Clock::now();
        const ExportOutcome outcome = exporter.WritePeriodMessages(start, end, {}, *file, [] { return false; }, [](int) {});
        const double ms = MsSince(started);
        if (outcome != ExportOutcome::Finished) throw std::runtime_error("the export did not finish");
        if (!SameFiles(exported, rawFile)) throw std::runtime_error("the export and the raw loop wrote different bytes");

        const double megabytes = static_cast<double>(std::filesystem::file_size(std::filesystem::path(exported))) / 1e6;
        bench::PrintValue("csv_export_size", megabytes, "MB");
        bench::PrintRatio("csv_period_export", ms, rawMs);
        bench::PrintValue("csv_period_export_speed", megabytes / (ms / 1000.0), "MB/s");
        bench::PrintValue("csv_raw_loop_speed", megabytes / (rawMs / 1000.0), "MB/s");
        CloseHistoryDb();
        DeleteFileW(exported.c_str());
        DeleteFileW(rawFile.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_csv: %s\n", error.what());
        return 1;
    }
}
