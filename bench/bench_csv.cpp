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
#include <string_view>
#include <vector>

#include "BenchSupport.h"
#include "BodyXmlToText.h"
#include "CsvExporter.h"
#include "DateText.h"
#include "HistoryConnection.h"
#include "HistoryGenerator.h"
#include "PeriodQuery.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time this thread has used (kernel and user), in milliseconds:
// on a shared machine it moves less with the load than the elapsed time.
double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    const auto ms = [](const FILETIME& time) {
        return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// The text as UTF-8 between double quotes, each one inside doubled: the
// system's conversion straight into the output, one call per run of text
// between quotes.
void AppendQuoted(std::string& out, std::wstring_view text) {
    out += '"';
    for (;;) {
        const size_t quote = text.find(L'"');
        const std::wstring_view part = text.substr(0, quote);
        if (!part.empty()) {
            const size_t at = out.size();
            const int room = static_cast<int>(part.size() * 3);
            out.resize(at + static_cast<size_t>(room));
            const int size = WideCharToMultiByte(CP_UTF8, 0, part.data(), static_cast<int>(part.size()),
                                                 out.data() + at, room, nullptr, nullptr);
            out.resize(at + static_cast<size_t>(size));
        }
        if (quote == std::wstring_view::npos) break;
        out += "\"\"";
        text.remove_prefix(quote + 1);
    }
    out += '"';
}

std::wstring_view Text16(sqlite3_stmt* statement, int column) {
    const auto* text = static_cast<const wchar_t*>(sqlite3_column_text16(statement, column));
    const size_t length = static_cast<size_t>(sqlite3_column_bytes16(statement, column)) / sizeof(wchar_t);
    return text ? std::wstring_view(text, length) : std::wstring_view();
}

void WriteAll(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        throw std::runtime_error("cannot write the raw file");
}

// One query, one loop, one buffer written in blocks: the least work that
// writes the export's bytes. It runs the export's own statement, so SQLite
// does the same work for both, and formats local times as the export does;
// the text goes through the system's UTF-8 conversion, a check on the
// export's own.
double RawExport(sqlite3* db, std::int64_t start, std::int64_t end, const std::wstring& path) {
    const Clock::time_point started = Clock::now();
    const std::wstring query = PeriodRowsQuery(start, end, {});
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare16_v2(db, query.c_str(), static_cast<int>(query.size() * sizeof(wchar_t)), &statement,
                             nullptr) != SQLITE_OK)
        throw std::runtime_error("raw prepare failed");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make the raw file");
    std::string out = "\xEF\xBB\xBF";
    out.reserve(CsvFile::kBlockSize + CsvFile::kBlockSize / 2);
    LocalDateTimeText dates;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (sqlite3_column_type(statement, 1) == SQLITE_NULL) {
            const std::optional<std::string_view> date = dates.Text(sqlite3_column_int64(statement, 0));
            if (!date) throw std::runtime_error("a time without a local time");
            out += *date;
        } else {
            for (const wchar_t c : Text16(statement, 1)) out += static_cast<char>(c);  // digits, '-', ':', ' '
        }
        out += ',';
        AppendQuoted(out, Text16(statement, 2));
        out += "\r\n,";
        const std::wstring_view body = Text16(statement, 3);
        if (IsPlainBodyText(body))
            AppendQuoted(out, body);
        else
            AppendQuoted(out, BodyXmlToText(body));
        out += "\r\n";
        if (out.size() >= CsvFile::kBlockSize) {
            WriteAll(file, out);
            out.clear();
        }
    }
    WriteAll(file, out);
    CloseHandle(file);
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
        // Warm the caches once with the raw loop, then take turns, so both
        // meet the same load on a shared machine; medians of each ("--repeat",
        // 3 by default), each run also on standard error.
        RawExport(raw.Handle(), start, end, rawFile);
        std::vector<double> rawTimes, exportTimes, rawCpu, exportCpu;
        for (int run = 0; run < context.Repeats(3); ++run) {
            double cpu = ThreadCpuMs();
            rawTimes.push_back(RawExport(raw.Handle(), start, end, rawFile));
            rawCpu.push_back(ThreadCpuMs() - cpu);
            DeleteFileW(exported.c_str());
            std::optional<CsvFile> file = CsvFile::Create(exported, {});
            if (!file) throw std::runtime_error("cannot create the export file");
            cpu = ThreadCpuMs();
            const Clock::time_point started = Clock::now();
            const ExportOutcome outcome =
                exporter.WritePeriodMessages(start, end, {}, *file, [] { return false; }, [](int) {});
            exportTimes.push_back(MsSince(started));
            exportCpu.push_back(ThreadCpuMs() - cpu);
            std::fprintf(stderr, "run %d: export %.0f ms (processor %.0f ms), raw %.0f ms (processor %.0f ms)\n", run,
                         exportTimes.back(), exportCpu.back(), rawTimes.back(), rawCpu.back());
            if (outcome != ExportOutcome::Finished) throw std::runtime_error("the export did not finish");
            if (!SameFiles(exported, rawFile))
                throw std::runtime_error("the export and the raw loop wrote different bytes");
        }
        const double ms = bench::Median(exportTimes);
        const double rawMs = bench::Median(rawTimes);

        const double megabytes = static_cast<double>(std::filesystem::file_size(std::filesystem::path(exported))) / 1e6;
        bench::PrintValue("csv_export_size", megabytes, "MB");
        bench::PrintRatio("csv_period_export", ms, rawMs);
        bench::PrintValue("csv_period_export_speed", megabytes / (ms / 1000.0), "MB/s");
        bench::PrintValue("csv_raw_loop_speed", megabytes / (rawMs / 1000.0), "MB/s");
        bench::PrintRatio("csv_period_export_cpu", bench::Median(exportCpu), bench::Median(rawCpu));
        CloseHistoryDb();
        DeleteFileW(exported.c_str());
        DeleteFileW(rawFile.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_csv: %s\n", error.what());
        return 1;
    }
}
