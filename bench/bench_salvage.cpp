// The salvage of a damaged history: the store benchmark's history with the
// first leaf page of its Messages table scribbled over, salvaged into a
// fresh history (SQLite's recovery, then the copy of the rows) against
// SQLite's own recovery of the same file; the copy read table by table from
// the damaged file itself; how long a stop asked halfway through the copy
// waits for the salvage's thread; and how long a window's thread stops
// answering when a query of that thread meets the damage.
#include <windows.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "HistoryConnection.h"
#include "HistoryDb.h"
#include "HistoryFileCheck.h"
#include "HistoryGenerator.h"
#include "HistoryNotices.h"
#include "HistorySalvage.h"
#include "QueryRunner.h"
#include "SalvageThread.h"
#include "SchemaUpgrade.h"
#include "SqliteFunctions.h"
#include "StatementTiming.h"
#include "StoreSeams.h"
#include "UniqueHandle.h"
#include "Utf8Conversion.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void Copy(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) throw std::runtime_error("cannot copy " + Utf16ToUtf8(from));
}

// A copy written out before a timing starts: the first commit timed would
// otherwise wait for the file system to write the whole copy (as it does
// when its journal holds the copy's blocks), a wait no history would meet.
void CopyToDisk(const std::wstring& from, const std::wstring& to) {
    Copy(from, to);
    const UniqueHandle copy(
        CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy.Valid() || !FlushFileBuffers(copy.Get()))
        throw std::runtime_error("cannot write out " + Utf16ToUtf8(to));
}

// The cached history with its message indexes (as every open of the store
// leaves it) and the first leaf page of Messages scribbled over, made once
// next to it in the cache.
std::wstring CachedDamagedHistory(const std::wstring& history) {
    const std::wstring path = history.substr(0, history.size() - 3) + L"-scribbled.db";
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    std::fwprintf(stderr, L"making the damaged history for the cache\n");
    bench::OpenStore(history);
    CloseHistoryDb();
    const std::wstring partial = path + L".part";
    Copy(history, partial);
    const long long unreadable = testsupport::ScribbleFirstMessagesLeaf(partial);
    std::fwprintf(stderr, L"messages up to id %lld lie on the scribbled page\n", unreadable);
    if (!MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw std::runtime_error("cannot move the damaged history into the cache");
    return path;
}

// An empty history as the store makes one: opened, upgraded, indexed, closed.
void FreshHistory(const std::wstring& path) {
    DeleteFileW(path.c_str());
    if (!OpenUpgradedHistoryDb(path, bench::SqliteFolder())) throw std::runtime_error("the store made no fresh history");
    CloseHistoryDb();
}

// SQLite's recovery of `damaged` into the new file `out` and nothing else,
// through the same library's functions; the elapsed milliseconds, and in
// `longestStepMs` the longest of its steps (what a stop would wait were it
// looked at only between two steps; a salvage's stop also ends the
// statements a step runs).
double RawRecoveryMs(const SqliteFunctions& sqlite, const std::wstring& damaged, const std::wstring& out,
                     double& longestStepMs) {
    DeleteFileW(out.c_str());
    const Clock::time_point started = Clock::now();
    sqlite3* input = nullptr;
    if (sqlite.open_v2(Utf16ToUtf8(damaged).c_str(), &input, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite.close(input);
        throw std::runtime_error("the damaged history does not open");
    }
    sqlite3_recover* recovery = sqlite.recover_init(input, "main", Utf16ToUtf8(out).c_str());
    longestStepMs = 0;
    for (int stepped = SQLITE_OK; stepped == SQLITE_OK;) {
        const Clock::time_point stepStarted = Clock::now();
        stepped = sqlite.recover_step(recovery);
        longestStepMs = std::max(longestStepMs, MsBetween(stepStarted, Clock::now()));
    }
    const int code = sqlite.recover_finish(recovery);
    sqlite.close(input);
    const double elapsed = MsBetween(started, Clock::now());
    if (code != SQLITE_OK) throw std::runtime_error("SQLite's recovery failed: code " + std::to_string(code));
    return elapsed;
}

// One way to salvage the kept file into the fresh history; whether it ran
// to its end.
using SalvageWay = std::function<bool(const SalvageSteps& steps)>;

// Where in a salvage its stop is asked.
enum class StopAsked { DuringRecovery, DuringTakeOver };

// Starts `salvage` on a salvage thread, as the store does, asks every
// salvage to stop `afterMs` into its recovery (while SQLite's recovery reads
// the file) or into its take-over (once SQLite's recovery has read the file,
// or given up), and returns how long the stop waited for the thread's end;
// nothing when that part of the salvage had ended before.
std::optional<double> StopSalvageMs(const SalvageWay& salvage, StopAsked when, double afterMs, double timeoutMs) {
    const UniqueHandle recovered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    seams::SetSalvageRecoveredObserver([event = recovered.Get()](const std::wstring&) { SetEvent(event); });
    std::atomic<bool> ran{false};
    StartSalvageThread(nullptr, [&salvage, &ran](const std::function<bool()>& stopped) {
        SalvageSteps steps;
        steps.stopped = stopped;
        ran = salvage(steps);
    });
    const bool reached = when == StopAsked::DuringRecovery ||
                         WaitForSingleObject(recovered.Get(), static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
    if (reached) Sleep(static_cast<DWORD>(afterMs));
    const Clock::time_point asked = Clock::now();
    EndSalvageThreads();
    const double waited = MsBetween(asked, Clock::now());
    seams::SetSalvageRecoveredObserver({});
    if (!reached) throw std::runtime_error("the salvage's recovery did not end within --timeout-s");
    const bool partEnded =
        when == StopAsked::DuringRecovery ? WaitForSingleObject(recovered.Get(), 0) == WAIT_OBJECT_0 : ran.load();
    if (partEnded) return std::nullopt;
    return waited;
}

// What the store tells while the damage is met and salvaged; done once it
// has told what was taken over. Today that is its one notice; when the
// salvage tells the set-aside first and the count later, the count is in
// the second.
class NoticeWatch {
public:
    void Told(const HistoryNotice& notice) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_texts.push_back(notice.text);
        if (!m_done && (SaysWhatWasTakenOver(notice.text) || m_texts.size() >= 2)) {
            m_done = true;
            m_doneAt = Clock::now();
        }
    }
    bool Done(Clock::time_point& at) const {
        std::lock_guard<std::mutex> guard(m_lock);
        at = m_doneAt;
        return m_done;
    }
    std::vector<std::wstring> Texts() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_texts;
    }

private:
    static bool SaysWhatWasTakenOver(const std::wstring& text) {
        for (const wchar_t* ending : {L"was taken over", L"were taken over", L"could not be taken over",
                                      L"could not be written"})
            if (text.find(ending) != std::wstring::npos) return true;
        return false;
    }

    mutable std::mutex m_lock;
    std::vector<std::wstring> m_texts;
    bool m_done = false;
    Clock::time_point m_doneAt;
};

constexpr UINT kRunDamagedQuery = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"KelvarinBenchSalvageWindow";
// Reads the oldest messages, which lie on the scribbled page.
constexpr wchar_t kDamagedQuery[] = L"select id, body from Messages order by id limit 100";
// The query's SQLite code once it has returned (to its window's thread).
constexpr int kNotReturned = -1;
std::atomic<int> g_queryCode{kNotReturned};
// How long the window's thread spent in that query, the set-aside included.
std::atomic<double> g_queryMs{0};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunDamagedQuery) {
        const Clock::time_point started = Clock::now();
        const int code = RunQueryReportingFailure(kDamagedQuery, nullptr, nullptr);
        g_queryMs = MsBetween(started, Clock::now());
        g_queryCode = code;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A thread with a window of its own, serving its messages until it ends.
class WindowThread {
public:
    WindowThread() {
        std::mutex lock;
        std::condition_variable created;
        bool ready = false;
        m_thread = std::thread([&] {
            const HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                GetModuleHandleW(nullptr), nullptr);
            {
                // Notified under the lock: the waiting constructor, and with
                // it `created`, cannot end before the call returns.
                std::lock_guard<std::mutex> guard(lock);
                m_window = window;
                m_threadId = GetCurrentThreadId();
                ready = true;
                created.notify_one();
            }
            if (!window) return;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
            DestroyWindow(window);
        });
        std::unique_lock<std::mutex> guard(lock);
        created.wait(guard, [&] { return ready; });
        if (!m_window) {
            guard.unlock();
            m_thread.join();
            throw std::runtime_error("the window was not created");
        }
    }
    ~WindowThread() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    HWND Window() const { return m_window; }

private:
    std::thread m_thread;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
};

// Pings a window every few milliseconds until stopped and keeps the
// longest time one ping waited for its answer.
class Pinger {
public:
    explicit Pinger(HWND window)
        : m_thread([this, window] {
              while (!m_stop) {
                  const Clock::time_point sent = Clock::now();
                  DWORD_PTR answer = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 3600 * 1000, &answer);
                  m_longest = std::max(m_longest, MsBetween(sent, Clock::now()));
                  ++m_pings;
                  Sleep(2);
              }
          }) {}
    ~Pinger() { Stop(); }
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    // Waits for the ping under way; then the figures are final.
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    double LongestMs() const { return m_longest; }
    long long Pings() const { return m_pings; }

private:
    std::atomic<bool> m_stop{false};
    double m_longest = 0;
    long long m_pings = 0;
    std::thread m_thread;
};

struct WindowRun {
    double blockedMs = 0;
    double toldMs = 0;  // from the query's start to the notice with the count
    double queryMs = 0;
};

// Opens `damaged` in the store and lets a window's thread meet the damage
// through a store query, with another thread pinging that window, until the
// store has told what it took over.
WindowRun MeetDamageOnWindowThread(const std::wstring& damaged, double timeoutMs) {
    bench::OpenStore(damaged);
    NoticeWatch notices;
    SetHistoryNoticeSink([&notices](const HistoryNotice& notice) { notices.Told(notice); });
    WindowRun run;
    {
        WindowThread thread;
        Pinger pinger(thread.Window());
        const Clock::time_point started = Clock::now();
        PostMessageW(thread.Window(), kRunDamagedQuery, 0, 0);
        Clock::time_point told;
        while (!notices.Done(told)) {
            const int code = g_queryCode;
            const char* failure = code != kNotReturned && !IsDamageCode(code) ? "the query did not meet the damage"
                                  : MsBetween(started, Clock::now()) > timeoutMs
                                      ? "the store told no salvaged count within --timeout-s"
                                      : nullptr;
            if (failure) {
                SetHistoryNoticeSink(nullptr);
                for (const std::wstring& text : notices.Texts()) std::fwprintf(stderr, L"notice: %ls\n", text.c_str());
                throw std::runtime_error(failure);
            }
            Sleep(5);
        }
        pinger.Stop();
        run.blockedMs = pinger.LongestMs();
        run.toldMs = MsBetween(started, told);
        run.queryMs = g_queryMs;
        std::fwprintf(stderr, L"%lld pings\n", pinger.Pings());
    }
    SetHistoryNoticeSink(nullptr);
    for (const std::wstring& text : notices.Texts()) std::fwprintf(stderr, L"notice: %ls\n", text.c_str());
    CloseHistoryDb();
    return run;
}

void RegisterWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass)) throw std::runtime_error("cannot register the window class");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        const bench::HistoryOptions options = HistoryOptionsFrom(context);
        const int repeats = context.Repeats(1);
        const double timeoutMs = static_cast<double>(context.Number(L"--timeout-s", 1800)) * 1000;

        double generationMs = 0;
        const std::wstring history = CachedHistory(context, options, generationMs);
        bench::PrintValue("generate_history_" + std::to_string(options.messages) + "_messages", generationMs, "ms");
        const std::wstring damaged = CachedDamagedHistory(history);

        // Every file of a run in one folder, removed at the end.
        const std::filesystem::path work = std::filesystem::path(context.CacheDir()) / L"salvage-run";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        const std::wstring kept = (work / L"kept.db").wstring();
        const std::wstring fresh = (work / L"fresh.db").wstring();
        const std::wstring raw = (work / L"raw.db").wstring();

        const OwnSqliteLibrary library(bench::SqliteFolder());
        if (!library.Functions() || !library.Functions()->HasRecovery())
            throw std::runtime_error("sqlite3.dll lacks the recovery interface");

        // The salvage and the bare recovery take turns.
        std::vector<double> recover, takeOver, total, bare, longestStep;
        std::int64_t messages = 0;
        const int salvages = context.Number(L"--salvage", 1) != 0 ? repeats : 0;
        for (int i = 0; i < salvages; ++i) {
            Copy(damaged, kept);
            FreshHistory(fresh);
            const Clock::time_point started = Clock::now();
            const SalvageOutcome outcome = SalvageWithLibraryOf(bench::SqliteFolder(), kept, fresh);
            total.push_back(MsBetween(started, Clock::now()));
            if (!outcome.ran || !outcome.recovered) throw std::runtime_error("the salvage did not run through the recovery");
            recover.push_back(outcome.recoverMs);
            takeOver.push_back(outcome.takeOverMs);
            messages = outcome.messages;
            double longest = 0;
            bare.push_back(RawRecoveryMs(*library.Functions(), damaged, raw, longest));
            longestStep.push_back(longest);
        }
        if (!total.empty()) {
            bench::PrintValue("salvaged_messages", static_cast<double>(messages), "messages");
            bench::PrintValue("salvage_recover", bench::Median(recover), "ms");
            bench::PrintValue("salvage_take_over", bench::Median(takeOver), "ms");
            bench::PrintRatio("salvage_total", bench::Median(total), bench::Median(bare));
            bench::PrintValue("recovery_longest_step", bench::Median(longestStep), "ms");
        }

        // The same file read table by table (as without the recovery
        // interface), against the take-over from the recovered copy.
        SqliteFunctions tableByTable = *library.Functions();
        tableByTable.ForgetRecovery();
        std::vector<double> tables;
        if (context.Number(L"--table-by-table", 1) != 0) {
            std::int64_t tableMessages = 0;
            for (int i = 0; i < repeats; ++i) {
                Copy(damaged, kept);
                FreshHistory(fresh);
                const SalvageOutcome outcome = SalvageDamagedHistory(tableByTable, kept, fresh);
                if (!outcome.ran || outcome.recovered)
                    throw std::runtime_error("the salvage did not run table by table");
                tables.push_back(outcome.takeOverMs);
                tableMessages = outcome.messages;
            }
            bench::PrintValue("salvaged_messages_table_by_table", static_cast<double>(tableMessages), "messages");
            bench::PrintValue("salvage_take_over_table_by_table", bench::Median(tables), "ms");
            if (!takeOver.empty())
                bench::PrintValue("salvage_take_over_table_by_table_vs_recovered",
                                  bench::Median(tables) / bench::Median(takeOver), "ratio");
        }

        // A stop (quit, sign-out, a move of the history) halfway through
        // the take-over: the time to the salvage thread's end, `repeats`
        // times (asked sooner where the take-over ended before it).
        const auto stopHalfway = [&](const std::string& name, const SalvageWay& salvage, double takeOverMs) {
            const long long halfway = takeOverMs > 0 ? static_cast<long long>(takeOverMs / 2) : 20000;
            double afterMs = static_cast<double>(context.Number(L"--stop-after-ms", halfway));
            std::vector<double> stops;
            while (static_cast<int>(stops.size()) < repeats) {
                Copy(damaged, kept);
                FreshHistory(fresh);
                if (const std::optional<double> waited =
                        StopSalvageMs(salvage, StopAsked::DuringTakeOver, afterMs, timeoutMs)) {
                    stops.push_back(*waited);
                    continue;
                }
                if (afterMs < 1000) throw std::runtime_error("the take-over ended within a second of the recovery");
                afterMs /= 2;
                std::fwprintf(stderr, L"the take-over ended before the stop; again, stopping it after %.0f ms\n",
                              afterMs);
            }
            bench::PrintValue(name, bench::Median(stops), "ms");
            bench::PrintValue(name + "_asked_after", afterMs, "ms");
        };
        // The salvage as the store runs it, SQLite's recovery first.
        const SalvageWay salvageRecovering = [&](const SalvageSteps& steps) {
            return SalvageWithLibraryOf(bench::SqliteFolder(), kept, fresh, steps).ran;
        };
        if (context.Number(L"--stop", 1) != 0 && !recover.empty()) {
            // Halfway through the recovery, whose single steps take seconds.
            const double afterMs = bench::Median(recover) / 2;
            std::vector<double> stops;
            for (int i = 0; i < repeats; ++i) {
                Copy(damaged, kept);
                FreshHistory(fresh);
                const std::optional<double> waited =
                    StopSalvageMs(salvageRecovering, StopAsked::DuringRecovery, afterMs, timeoutMs);
                if (!waited) throw std::runtime_error("the recovery ended before the stop");
                stops.push_back(*waited);
            }
            bench::PrintValue("stop_during_recovery_ms", bench::Median(stops), "ms");
            bench::PrintValue("stop_during_recovery_ms_asked_after", afterMs, "ms");
        }
        if (context.Number(L"--stop", 1) != 0) {
            stopHalfway("stop_during_take_over_ms", salvageRecovering, takeOver.empty() ? 0 : bench::Median(takeOver));
            if (!tables.empty())
                stopHalfway(
                    "stop_during_take_over_table_by_table_ms",
                    [&](const SalvageSteps& steps) {
                        return SalvageDamagedHistory(tableByTable, kept, fresh, steps).ran;
                    },
                    bench::Median(tables));
        }

        if (context.Number(L"--window", 1) != 0) {
            RegisterWindowClass();
            const std::filesystem::path folder = work / L"History";
            std::filesystem::create_directories(folder);
            const std::wstring open = (folder / L"tovralin.db").wstring();
            CopyToDisk(damaged, open);
            const WindowRun run = MeetDamageOnWindowThread(open, timeoutMs);
            bench::PrintValue("window_blocked_ms", run.blockedMs, "ms");
            bench::PrintValue("window_query_met_damage", run.queryMs, "ms");
            bench::PrintValue("window_salvage_told", run.toldMs, "ms");
        }
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_salvage: %s\n", error.what());
        return 1;
    }
}
