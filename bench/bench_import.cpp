// The import of all-time history on a generated messenger database: the
// import thread against the same insert ... select run once straight on
// SQLite, and how evenly the thread reports its progress.
#include <windows.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FakeMessenger.h"
#include "HistoryConnection.h"
#include "HistoryGenerator.h"
#include "ImportBatches.h"
#include "ImportScript.h"
#include "ImportThread.h"
#include "TestWindows.h"
#include "UiTesting.h"
#include "Utf8Conversion.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds on the steady clock since `start`, so a change of the wall clock during a
// run does not skew the figures.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every conversation id of main.db in ascending order, narrowed to LONG; that order fixes which
// ids fall into each batch in RunRawBatches. A statement that does not prepare is reported through
// the database's Fail.
std::vector<LONG> ConversationIds(const std::wstring& mainDb) {
    bench::Database db(mainDb);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), "select id from Conversations order by id", -1, &statement, nullptr) !=
        SQLITE_OK)
        db.Fail("conversation ids");
    std::vector<LONG> ids;
    while (sqlite3_step(statement) == SQLITE_ROW) ids.push_back(static_cast<LONG>(sqlite3_column_int64(statement, 0)));
    sqlite3_finalize(statement);
    return ids;
}

// The history's message count, or -1 when the step yields no row; the three histories are compared
// by it in wmain.
std::int64_t CountMessages(const std::wstring& history) {
    bench::Database db(history);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.Handle(), "select count(*) from Messages", -1, &statement, nullptr);
    const std::int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// One import thread run. `skipped` stays -1 until the finished message arrives, so a run that
// never reports it fails the check in wmain.
struct ThreadRun {
    double ms = 0;
    int largestStep = 0;     // percentage points between two reports
    double longestWait = 0;  // ms between two reports (or the start and the first)
    int skipped = -1;
};

// The import thread into `history`, with its progress received on this
// thread as the dialog would receive it.
ThreadRun RunImportThread(const std::wstring& mainDb, const std::vector<LONG>& ids, const std::wstring& history,
                          const std::wstring& sqliteFolder) {
    // The store is opened before the thread starts and closed only after the thread has finished.
    OpenHistoryDb(history, sqliteFolder);
    if (!IsHistoryDbOpen()) throw std::runtime_error("the store did not open the history");
    auto account = fakemessenger::MakeSkype(L"me");
    account->skypeDbPath = mainDb;
    account->chats = fakemessenger::MakeChats(ids);

    ThreadRun run;
    bool finished = false;
    int lastPercent = 0;
    Clock::time_point lastReport;
    winui::testing::MapWindow window;
    window.map
        .On(kImportCountsMessage,
            [&](winui::Message& m) -> LRESULT {
                // Each report is turned into a percentage and compared with the one before:
                // reports of 10 and then 35 make the largest step 25.
                const int percent = ImportPercent(UnpackImportCounts(m.wParam, m.lParam));
                run.largestStep = std::max(run.largestStep, percent - lastPercent);
                run.longestWait = std::max(run.longestWait, MsSince(lastReport));
                lastPercent = percent;
                lastReport = Clock::now();
                return 0;
            })
        .On(wm::WM_IMPORT_FINISHED, [&](winui::Message& m) -> LRESULT {
            // The finished message carries the count of skipped conversations in wParam, read back
            // as a signed value.
            run.skipped = static_cast<int>(static_cast<INT_PTR>(m.wParam));
            finished = true;
            return 0;
        });
    window.CreateMessageOnly(L"KelvarinImportBench");

    ImportThread thread;
    const Clock::time_point started = Clock::now();
    // Set before Start so that the first report's wait is measured from the start; the handlers
    // run only inside PumpUntil below, on this thread.
    lastReport = started;
    if (!thread.Start(account.Get(), window.Handle())) throw std::runtime_error("the import thread did not start");
    // Pumps this thread's messages until the finished handler has run, for at most 30 minutes.
    if (!winui::testing::PumpUntil([&] { return finished; }, 30 * 60 * 1000))
        throw std::runtime_error("the import did not end within half an hour");
    // Called only after the finished message, and inside the timed span, so `ms` covers the
    // thread's whole life.
    thread.Finished();
    run.ms = MsSince(started);
    CloseHistoryDb();
    return run;
}

// The same script for every conversation at once, straight on SQLite.
double RunRaw(const std::wstring& mainDb, const std::vector<LONG>& ids, const std::wstring& history) {
    // A single batch holding every conversation id; the script is built and the database opened
    // before the clock starts, so only its execution is timed.
    ImportBatch batch{mainDb, {ids.begin(), ids.end()}};
    const std::string script = Utf16ToUtf8(MakeImportScript(batch));
    bench::Database db(history);
    const Clock::time_point started = Clock::now();
    db.Execute(script);
    return MsSince(started);
}

// The thread's batches, each script straight on SQLite: what batching costs
// apart from the thread and the store.
double RunRawBatches(const std::wstring& mainDb, const std::vector<LONG>& ids, const std::wstring& history) {
    // Batch size comes from the thread's own rule for this many ids; with 2000 ids and a size of
    // 500, four scripts run, the last cut short by the min when the count does not divide. Unlike
    // RunRaw, building each script is inside the timed span.
    const size_t size = static_cast<size_t>(ImportBatchSize(static_cast<long>(ids.size())));
    bench::Database db(history);
    const Clock::time_point started = Clock::now();
    for (size_t first = 0; first < ids.size(); first += size) {
        ImportBatch batch{mainDb, {}};
        for (size_t i = first; i < std::min(first + size, ids.size()); ++i) batch.conversationIds.push_back(ids[i]);
        db.Execute(Utf16ToUtf8(MakeImportScript(batch)));
    }
    return MsSince(started);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        maindbgen::GeneratorOptions options;
        options.messages = context.Number(L"--messages", 1000000);
        // Without the option, conversations and contacts keep the generator's own defaults.
        options.conversations = context.Number(L"--conversations", options.conversations);
        options.contacts = context.Number(L"--contacts", options.contacts);
        const std::wstring mainDb = bench::CachedMainDb(context, options);
        const std::vector<LONG> ids = ConversationIds(mainDb);

        const std::wstring sqliteFolder = bench::SqliteFolder();

        const std::wstring folder = context.CacheDir() + L"\\import-run\\";
        std::filesystem::create_directories(std::filesystem::path(folder));
        const std::wstring history = folder + L"tovralin.db";
        const std::wstring raw = folder + L"raw.db";

        // Both start from an empty history with the store's indexes.
        bench::NewHistoryDb(raw);
        // Each of the three runs gets its own fresh history file, in this order, so none starts
        // from rows another left.
        const double rawMs = RunRaw(mainDb, ids, raw);
        const std::wstring rawBatches = folder + L"raw-batches.db";
        bench::NewHistoryDb(rawBatches);
        const double rawBatchesMs = RunRawBatches(mainDb, ids, rawBatches);
        bench::NewHistoryDb(history);
        const ThreadRun run = RunImportThread(mainDb, ids, history, sqliteFolder);

        const std::int64_t imported = CountMessages(history);
        // All three histories must hold the same number of messages, and the thread must have
        // skipped no conversation, before any figure is printed.
        if (imported != CountMessages(raw) || imported != CountMessages(rawBatches) || run.skipped != 0)
            throw std::runtime_error("the import and the raw script disagree");
        std::fprintf(stderr, "imported %lld messages from %zu chats\n", static_cast<long long>(imported), ids.size());
        bench::PrintRatio("import_thread", run.ms, rawMs);
        bench::PrintRatio("import_thread_against_raw_batches", run.ms, rawBatchesMs);
        bench::PrintValue("import_progress_largest_step", run.largestStep, "%");
        bench::PrintValue("import_progress_longest_wait", run.longestWait, "ms");
        // The histories go, but main.db stays in the cache for the next run.
        std::filesystem::remove(std::filesystem::path(history));
        std::filesystem::remove(std::filesystem::path(raw));
        std::filesystem::remove(std::filesystem::path(rawBatches));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_import: %s\n", error.what());
        return 1;
    }
}
