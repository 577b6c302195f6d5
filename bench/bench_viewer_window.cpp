// The history window on a large generated history (1,000,000 messages by
// default): opening it to the first painted rows, paging up through the
// busiest conversation with a synchronous paint per page, and the working
// set. The parent makes (or finds) the cached history; the window runs in a
// child process that generated nothing, so its memory is the window's own.
// Run under a display (scripts/bench provides one).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CacheNames.h"
#include "EngineTestSupport.h"
#include "FakeMessenger.h"
#include "HistoryCache.h"
#include "HistoryConnection.h"
#include "HistoryGenerator.h"
#include "HistoryWindow.h"
#include "MessageLookups.h"
#include "MessageLoop.h"
#include "Seams.h"
#include "SkypeInfo.h"
#include "StatementTiming.h"
#include "StoreSeams.h"
#include "WindowMessages.h"

namespace {

using bench::CachedHistory;
using bench::Database;
using bench::HistoryOptions;

// Settings in memory: every open starts from the defaults.
class NoSettings : public IIniFile {
public:
    std::wstring GetString(const std::wstring&, const std::wstring&, const std::wstring& fallback) override {
        return fallback;
    }
    int WriteString(const std::wstring&, const std::wstring&, const std::wstring&) override { return 1; }
    int DeleteSection(const std::wstring&) override { return 1; }
};

double NowMs() {
    LARGE_INTEGER counter{}, frequency{};
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return counter.QuadPart * 1000.0 / frequency.QuadPart;
}

// Serves the thread's messages until `done` or the time is up.
bool Pump(const std::function<bool()>& done, double timeoutMs = 60000) {
    const double end = NowMs() + timeoutMs;
    while (!done()) {
        if (NowMs() > end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

double WorkingSetMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return counters.WorkingSetSize / 1048576.0;
}

std::wstring QueryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::wstring text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        if (const void* value = sqlite3_column_text16(statement, 0)) text = static_cast<const wchar_t*>(value);
    sqlite3_finalize(statement);
    return text;
}

// A message cache as the plug-in keeps it: made before any window opens
// (it reads every conversation's header text then).
struct Cache {
    explicit Cache(SkypeInfo& names) : cacheNames(names), cache(cacheNames) {}
    SkypeInfoNames cacheNames;
    HistoryCache cache;
};

// One window opened as the window's thread does; `identities` empty: the
// users tree's default selection.
class OpenedWindow {
public:
    OpenedWindow(SkypeInfo& names, HistoryCache& cache, const std::vector<std::wstring>& identities) {
        HistoryWindowStart start;
        start.names = &names;
        start.cache = &cache;
        start.ownIdentity = L"user1";
        m_window = std::make_unique<CHistoryWindow>(
            start, nullptr, [] { return std::unique_ptr<IIniFile>(std::make_unique<NoSettings>()); });
        std::vector<std::wstring> users = identities;
        const bool wholeList = users.empty();
        if (wholeList) users = names.GetConversationIdentities();
        for (const std::wstring& user : users) m_window->AddUser(user);
        m_window->SetCache(&cache);
        RECT place{0, 0, 1000, 760};
        const double began = NowMs();
        if (!m_window->CreateHistoryWindow(&place)) throw std::runtime_error("the window was not created");
        m_window->InitHistoryWindow();
        const double built = NowMs();
        m_window->SelectUsers(users, wholeList);
        const double selected = NowMs();
        ShowWindow(m_window->Handle(), SW_SHOW);
        UpdateWindow(m_window->Handle());
        createMs = built - began;
        selectMs = selected - built;
        selectedAt = selected;
    }
    ~OpenedWindow() { m_window->Destroy(); }
    OpenedWindow(const OpenedWindow&) = delete;
    OpenedWindow& operator=(const OpenedWindow&) = delete;

    // Where the open's time went: creating the window and its panes, the
    // selection (the grid's first page read), then showing it up to the
    // first painted rows.
    double createMs = 0;
    double selectMs = 0;
    double selectedAt = 0;

    CHistoryWindow& Window() { return *m_window; }
    bool Painted() const { return !m_window->Grid().DrawnIds().empty(); }

private:
    std::unique_ptr<CHistoryWindow> m_window;
};

// Opening to the first paint with rows, each time with a fresh message
// cache (nothing of the open before is cached), median over the repeats.
void MeasureOpen(const char* name, SkypeInfo& names, const std::vector<std::wstring>& identities, int repeats) {
    std::vector<double> times, creates, selects, shows;
    for (int i = 0; i < repeats; ++i) {
        Cache cache(names);
        const double start = NowMs();
        OpenedWindow opened(names, cache.cache, identities);
        if (!Pump([&] { return opened.Painted(); })) throw std::runtime_error("the grid painted no rows");
        const double end = NowMs();
        times.push_back(end - start);
        creates.push_back(opened.createMs);
        selects.push_back(opened.selectMs);
        shows.push_back(end - opened.selectedAt);
    }
    const std::string prefix = name;
    bench::PrintValue(prefix, bench::Median(times), "ms");
    bench::PrintValue(prefix + "_create", bench::Median(creates), "ms");
    bench::PrintValue(prefix + "_select", bench::Median(selects), "ms");
    bench::PrintValue(prefix + "_show", bench::Median(shows), "ms");
}

// One timed statement of an open: its own time in the store (from its start
// to its end, the work on its rows included), the same statement straight
// on SQLite, and the time after it that the open spent outside the store
// (creating, filling and painting the windows) before the next statement.
struct TimedStatement {
    std::wstring text;
    double storeMs = 0;
    double rawMs = 0;
    double afterMs = 0;
};

// The statements of one open as the store ran them: a statement run from
// another's row work counts within the outer one's time.
class OpenStatements {
public:
    OpenStatements() : m_thread(GetCurrentThreadId()) {
        seams::SetQueryObserver([this](const std::wstring& query) {
            if (GetCurrentThreadId() != m_thread || m_depth++ > 0) return;
            m_texts.push_back(query);
            m_starts.push_back(NowMs());
        });
        seams::SetQueryEndObserver([this](const std::wstring&) {
            if (GetCurrentThreadId() != m_thread || --m_depth > 0) return;
            m_ends.push_back(NowMs());
        });
    }
    ~OpenStatements() { Stop(); }
    OpenStatements(const OpenStatements&) = delete;
    OpenStatements& operator=(const OpenStatements&) = delete;

    void Stop() {
        seams::SetQueryObserver(nullptr);
        seams::SetQueryEndObserver(nullptr);
    }

    // Each statement with its time; `end`: when the open ended.
    std::vector<TimedStatement> Timed(double end) const {
        std::vector<TimedStatement> timed(m_texts.size());
        for (std::size_t i = 0; i < timed.size(); ++i) {
            const double ended = i < m_ends.size() ? m_ends[i] : end;
            timed[i].text = m_texts[i];
            timed[i].storeMs = ended - m_starts[i];
            timed[i].afterMs = (i + 1 < timed.size() ? m_starts[i + 1] : end) - ended;
        }
        return timed;
    }

private:
    // The open's statements are those of the window's thread (this one).
    const DWORD m_thread;
    std::vector<std::wstring> m_texts;
    std::vector<double> m_starts;
    std::vector<double> m_ends;
    int m_depth = 0;
};

// The statements that opening the window runs: their own time in the store
// against the same statements on bare SQLite, the rest of the open apart
// (outside the store), and how often the open waited for the store's lock;
// with "--statements N" the N slowest on standard error, each with its time
// in the store, on SQLite and outside the store after it.
void ListOpenStatements(SkypeInfo& names, const std::vector<std::wstring>& identities, sqlite3* raw,
                        std::size_t listed) {
    Cache cache(names);
    OpenStatements recorded;
    enginetest::RecordedLockWaits lockWaits;
    const double start = NowMs();
    double end = start;
    int waits = 0;
    {
        OpenedWindow opened(names, cache.cache, identities);
        if (!Pump([&] { return opened.Painted(); })) throw std::runtime_error("the grid painted no rows");
        end = NowMs();
        recorded.Stop();
        waits = lockWaits.Count();
    }
    std::vector<TimedStatement> timed = recorded.Timed(end);
    std::vector<std::wstring> statements;
    double inStore = 0;
    for (TimedStatement& statement : timed) {
        const double began = NowMs();
        bench::RunRaw(raw, {statement.text});
        statement.rawMs = NowMs() - began;
        statements.push_back(statement.text);
        inStore += statement.storeMs;
    }
    const double bare = bench::MedianMs(3, [&] { bench::RunRaw(raw, statements); });
    bench::PrintRatio("open_first_page_statements", inStore, bare);
    bench::PrintValue("open_first_page_statement_count", static_cast<double>(statements.size()), "statements");
    bench::PrintValue("open_first_page_outside_store", end - start - inStore, "ms");
    bench::PrintValue("open_first_page_lock_waits", waits, "waits");
    std::sort(timed.begin(), timed.end(),
              [](const TimedStatement& a, const TimedStatement& b) { return a.storeMs > b.storeMs; });
    for (std::size_t i = 0; i < timed.size() && i < listed; ++i) {
        std::wstring text = timed[i].text.substr(0, 300);
        std::fwprintf(stderr, L"%8.2f ms (raw %8.2f ms, then %8.2f ms outside the store) %ls\n", timed[i].storeMs,
                      timed[i].rawMs, timed[i].afterMs, text.c_str());
    }
}

// Reading the name cache, as the plug-in does when it starts and again on
// some of the messenger's events (each statement holding the store's lock),
// against its statements on bare SQLite; the first read included.
void MeasureNames(SkypeInfo& names, sqlite3* raw, int repeats) {
    std::vector<std::wstring> statements;
    const double ms =
        bench::MedianMs(repeats, [&] { statements = bench::StatementsOf([&] { names.LoadNames(); }); });
    const double bare = bench::MedianMs(repeats, [&] { bench::RunRaw(raw, statements); });
    bench::PrintRatio("names_load", ms, bare);
}

// One new message of the shown conversation delivered into the open window
// as the event sink hands it over (stored first, then read as the sink reads
// an event's messages: by the ids it names and the rows stored since the
// last event), with a synchronous paint, the view at the list's end; median
// over the deliveries, the read apart. Each message is one second after the
// one before; they are deleted again, so the cached history stays as it was
// generated.
void MeasureNewMessage(CHistoryWindow& window, Database& raw, int deliveries) {
    const std::string newestRow =
        "(select id from Messages where conv_id = (select conv_id from Messages group by conv_id order by count(*) "
        "desc limit 1) order by skype_timestamp desc, id desc limit 1)";
    const std::wstring firstText = QueryText(raw.Handle(), "select max(skype_id) from Messages");
    const long long first = std::stoll(firstText.empty() ? L"0" : firstText) + 1;
    MessageGrid& grid = window.Grid();
    std::vector<double> times, reads;
    for (int i = 0; i < deliveries; ++i) {
        const std::optional<std::int64_t> mark = SelectHistoryTop().highest;
        raw.Execute("insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, type, "
                    "skype_time) select body, conv_id, sender_id, " +
                    std::to_string(first + i) +
                    ", skype_timestamp + 1, skype_date, type, skype_time + 1 from Messages where id = " + newestRow);
        NewMessageRows found;
        const double readStart = NowMs();
        // At most this many, as the event sink asks.
        const int limit = 1001;
        if (!SelectNewMessageRows(mark, static_cast<int>(first + i - 1), static_cast<int>(first + i), limit, found) ||
            found.records.size() != 1)
            throw std::runtime_error("no new message");
        reads.push_back(NowMs() - readStart);
        MessageRecord record = found.records.front();
        record.direction = kDirectionOther;
        const std::size_t before = grid.RowCount();
        const double start = NowMs();
        window.AddMessages({record});
        RedrawWindow(grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        times.push_back(NowMs() - start);
        if (grid.RowCount() != before + 1) throw std::runtime_error("the new message did not reach the grid");
    }
    raw.Execute("delete from Messages where skype_id >= " + std::to_string(first));
    bench::PrintValue("new_message", bench::Median(times), "ms");
    bench::PrintValue("new_message_read", bench::Median(reads), "ms");
}

int RunChild(const bench::Context& context, const HistoryOptions& options) {
    double generationMs = 0;
    const std::wstring path = CachedHistory(context, options, generationMs);
    const int repeats = context.Repeats(5);
    bench::OpenStore(path);
    Database raw(path);
    const std::wstring busiest = QueryText(
        raw.Handle(),
        "select c.identity from Conversations c join (select conv_id, count(*) n from Messages group by conv_id "
        "order by n desc limit 1) m on m.conv_id = c.skype_id");
    const std::wstring newest = QueryText(raw.Handle(), "select max(skype_timestamp) from Messages");
    const std::int64_t today = std::stoll(newest.empty() ? L"0" : newest) + bench::kDay / 2;
    seams::SetClock([today] { return today; });

    winui::MessageLoop loop;
    auto account = fakemessenger::MakeSkype(L"user1");
    SkypeInfo names(account.Get());
    MeasureNames(names, raw.Handle(), repeats);

    MeasureOpen("open_first_page", names, {}, repeats);
    MeasureOpen("open_first_page_busiest", names, {busiest}, repeats);
    ListOpenStatements(names, {}, raw.Handle(), static_cast<std::size_t>(context.Number(L"--statements", 0)));

    Cache cache(names);
    OpenedWindow opened(names, cache.cache, {busiest});
    if (!Pump([&] { return opened.Painted(); })) throw std::runtime_error("the grid painted no rows");
    bench::PrintValue("working_set_open", WorkingSetMb(), "MB");
    MeasureNewMessage(opened.Window(), raw, std::max(repeats, 30));

    // Page Up with a synchronous paint, through 10,000 messages (or to the
    // conversation's first); pages the store read are timed apart.
    MessageGrid& grid = opened.Window().Grid();
    std::vector<double> pages;
    std::vector<double> loads;
    std::vector<std::wstring> loadStatements;
    int oldest = grid.DrawnIds().empty() ? 0 : grid.DrawnIds().front();
    int passed = 0;
    int still = 0;
    while (passed < 10000 && still < 20) {
        const std::size_t before = grid.RowCount();
        double took = 0;
        const std::vector<std::wstring> statements = bench::StatementsOf([&] {
            const double start = NowMs();
            SendMessageW(grid.Handle(), WM_KEYDOWN, VK_PRIOR, 1);
            RedrawWindow(grid.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            took = NowMs() - start;
        });
        const std::size_t after = grid.RowCount();
        pages.push_back(took);
        if (after > before) {
            loads.push_back(took);
            if (loadStatements.empty()) loadStatements = statements;
        }
        const int top = grid.DrawnIds().empty() ? oldest : grid.DrawnIds().front();
        if (top == oldest && after == before) {
            ++still;
        } else {
            still = 0;
            passed = static_cast<int>(after);
        }
        oldest = top;
    }
    bench::PrintValue("scroll_page", bench::Median(pages), "ms");
    bench::PrintValue("scroll_pages", static_cast<double>(pages.size()), "pages");
    // Where a page's time goes, at the last page's position: every visible
    // row drawn again into the back buffer and copied to the screen, and
    // the frame alone (the scroll bar, drawn with each page that moves its
    // thumb by a pixel or more).
    const HWND gridWindow = grid.Handle();
    const int parts = std::max(repeats, 50);
    bench::PrintValue("scroll_page_rows",
                      bench::MedianMs(parts,
                                      [gridWindow] {
                                          RedrawWindow(gridWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                      },
                                      [gridWindow] { SendMessageW(gridWindow, wm::WM_GRID_INVALIDATE, 0, 0); }),
                      "ms");
    bench::PrintValue("scroll_page_bar",
                      bench::MedianMs(parts, [gridWindow] { SendMessageW(gridWindow, WM_NCPAINT, 1, 0); }), "ms");
    bench::PrintValue("scroll_rows_passed", passed, "rows");
    if (!loads.empty()) {
        const double bare = bench::MedianMs(repeats, [&] { bench::RunRaw(raw.Handle(), loadStatements); });
        bench::PrintRatio("scroll_page_load", bench::Median(loads), bare);
    }
    bench::PrintValue("working_set", WorkingSetMb(), "MB");
    seams::SetClock(nullptr);
    return 0;
}

// Runs this program again with "--child 1" and the same arguments.
int RunInChild(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    std::wstring command = L"\"" + std::wstring(self) + L"\"";
    for (int i = 1; i < argc; ++i) command += L" \"" + std::wstring(argv[i]) + L"\"";
    command += L" --child 1";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("the measuring process did not start");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        const HistoryOptions options = HistoryOptionsFrom(context);
        if (context.Number(L"--child", 0) == 1) return RunChild(context, options);
        double generationMs = 0;
        CachedHistory(context, options, generationMs);  // made here, once
        return RunInChild(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_viewer_window: %s\n", error.what());
        return 1;
    }
}
