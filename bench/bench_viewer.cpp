// The left pane's calendar and users trees filled from a large generated
// history (1,000,000 messages, 2,000 conversations, 5,000 users), each
// against its statements run straight on SQLite. The trees are real windows:
// run under a display (scripts/bench provides one).
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CalendarStatements.h"
#include "DatesTreeView.h"
#include "FakeMessenger.h"
#include "HistoryConnection.h"
#include "HistoryGenerator.h"
#include "RowCallbacks.h"
#include "Seams.h"
#include "SkypeInfo.h"
#include "StatementTiming.h"
#include "UserListTreeView.h"

namespace {

using bench::CachedHistory;
using bench::Database;
using bench::HistoryOptions;
using bench::kDay;

std::vector<int> QueryIds(sqlite3* db, const char* sql) {
    std::vector<int> ids;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) ids.push_back(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    return ids;
}

// Our code (`prepare` untimed before each run) against its statements on SQLite.
void Measure(const std::string& name, int repeats, sqlite3* raw, const std::function<void()>& prepare,
             const std::function<void()>& run) {
    prepare();
    const std::vector<std::wstring> statements = bench::StatementsOf(run);  // also warms the caches
    bench::RunRaw(raw, statements);
    const double ours = bench::MedianMs(repeats, run, prepare);
    const double bare = bench::MedianMs(repeats, [&] { bench::RunRaw(raw, statements); });
    bench::PrintRatio(name, ours, bare);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        HistoryOptions options;
        options.messages = context.Number(L"--messages", options.messages);
        const int repeats = context.Repeats(5);
        double generationMs = 0;
        const std::wstring path = CachedHistory(context, options, generationMs);

        bench::OpenStore(path);
        Database raw(path);

        const std::vector<int> lastTime = QueryIds(raw.Handle(), "select max(skype_timestamp) from Messages");
        const std::int64_t today = static_cast<std::int64_t>(static_cast<unsigned>(lastTime.at(0))) + kDay / 2;
        seams::SetClock([today] { return today; });
        const std::vector<int> all = QueryIds(raw.Handle(), "select skype_id from Conversations order by skype_id");
        const std::vector<int> busiest =
            QueryIds(raw.Handle(), "select conv_id from Messages group by conv_id order by count(*) desc limit 1");

        InitCommonControls();
        HWND parent = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 400, 800, nullptr, nullptr,
                                      nullptr, nullptr);
        if (!parent) throw std::runtime_error("no window: run under a display (scripts/with-display.sh)");
        RECT rect{0, 0, 300, 700};

        DatesTreeView calendar;
        calendar.Create(parent, rect);
        calendar.Init();
        auto fill = [&calendar](const std::vector<int>& ids) {
            std::vector<std::tm> years;
            SelectMessageYears(ids, years);
            calendar.Fill(years, ids);  // ends with ExpandFirstPath
        };
        Measure("calendar_fill_all", repeats, raw.Handle(), [&] { calendar.Clear(); }, [&] { fill(all); });
        Measure("calendar_fill_one", repeats, raw.Handle(), [&] { calendar.Clear(); }, [&] { fill(busiest); });

        auto account = fakemessenger::MakeSkype(L"user1");
        SkypeInfo names(account.Get());
        names.LoadNames();
        UserListTreeView users;
        users.Create(parent, rect);
        users.Init(&names, nullptr);
        Measure("users_fill", repeats, raw.Handle(), [&] { users.Clear(); }, [&] { users.Fill(); });
        bench::PrintValue("users_tree_items", TreeView_GetCount(users.Handle()), "items");

        DestroyWindow(parent);
        seams::SetClock(nullptr);
        CloseHistoryDb();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_viewer: %s\n", error.what());
        return 1;
    }
}
