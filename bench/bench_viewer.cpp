// The left pane's calendar and users trees filled from a large generated
// history (1,000,000 messages, 2,000 conversations, 5,000 users), each
// against its statements run straight on SQLite. The trees are real windows:
// run under a display (scripts/bench provides one). --messages,
// --conversations, --users and --repeat change the run; --profile 1 also
// prints each case's statements by time to standard error.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cwctype>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CalendarStatements.h"
#include "DatesTreeView.h"
#include "FakeMessenger.h"
#include "HistoryConnection.h"
#include "HistoryGenerator.h"
#include "MessagePages.h"
#include "RowCallbacks.h"
#include "Seams.h"
#include "SkypeInfo.h"
#include "StatementTiming.h"
#include "UserListTreeView.h"
#include "UsersTreeModel.h"
#include "Utf8Conversion.h"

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

// With --profile 1: each statement timed alone on SQLite, summed by its
// shape (the text without numbers), slowest first, to standard error.
bool g_profile = false;

void PrintStatementShapes(const std::string& name, sqlite3* raw, const std::vector<std::wstring>& statements) {
    std::map<std::wstring, std::pair<int, double>> shapes;
    double total = 0;
    for (const std::wstring& sql : statements) {
        const double ms = bench::MedianMs(1, [&] { bench::RunRaw(raw, {sql}); });
        std::wstring shape;
        for (wchar_t c : sql.substr(0, 400))
            if (!iswdigit(c) && c != L',') shape += c;
        auto& entry = shapes[shape.substr(0, 160)];
        ++entry.first;
        entry.second += ms;
        total += ms;
    }
    std::vector<std::pair<double, std::wstring>> slowest;
    for (const auto& [shape, entry] : shapes)
        slowest.push_back({entry.second, std::to_wstring(entry.first) + L" x " + shape});
    std::sort(slowest.rbegin(), slowest.rend());
    std::fprintf(stderr, "%s: %zu statements, %.1f ms alone\n", name.c_str(), statements.size(), total);
    for (const auto& [ms, text] : slowest) std::fwprintf(stderr, L"  %9.1f ms  %ls\n", ms, text.c_str());
}

// Pages older from the newest message, as the grid asks for them at its
// start: whether older messages exist, then the page from the oldest row.
void WalkPagesOlder(const std::vector<int>& ids, int pages) {
    MessagePage page;
    SelectMessagePage(ids, std::nullopt, true, page);
    for (int i = 1; i < pages && !page.empty(); ++i) {
        const MessageKey oldest = KeyOf(page.back());
        if (!HasMessagesBeyond(ids, oldest, true)) return;
        SelectMessagePage(ids, oldest, true, page);
    }
}

// The same walk as the statements paged by the second alone (before pages
// went by message key), found by running them on SQLite.
std::vector<std::wstring> WalkBySecondStatements(sqlite3* raw, const std::vector<int>& ids, int pages) {
    const std::wstring conversations = ids.empty() ? L"" : L" mess.conv_id = " + std::to_wstring(ids.front()) + L" and";
    auto page = [&](const std::wstring& below) {
        return L"select u.[name], mess.[body], mess.skype_timestamp, mess.[conv_id], mess.id, mess.skype_id, "
               L"mess.type, mess.skype_date from Messages mess inner join Users u on u.[skype_id] = mess.[sender_id] "
               L" where" + below + conversations + L" isdeleted is null order by mess.skype_timestamp desc limit 50";
    };
    std::vector<std::wstring> statements = {page(L"")};
    std::wstring last = statements.back();
    for (int i = 1; i < pages; ++i) {
        const std::string oldest = "select min(skype_timestamp) from (" + Utf16ToUtf8(last) + ")";
        const std::vector<int> found = QueryIds(raw, oldest.c_str());
        if (found.empty() || found.front() == 0) break;
        const std::wstring below = L" mess.skype_timestamp< " + std::to_wstring(found.front()) + L" and";
        statements.push_back(L"select exists (select 1 from Messages where conv_id " +
                             (ids.empty() ? std::wstring() : L"= " + std::to_wstring(ids.front())) +
                             L" and skype_timestamp <" + std::to_wstring(found.front()) + L" and isdeleted is null)");
        last = page(below);
        statements.push_back(last);
    }
    return statements;
}

// The nodes into a bare tree view, as the users tree inserts them.
void InsertPlain(HWND tree, HTREEITEM parent, const std::vector<UsersTreeNode>& nodes) {
    for (const UsersTreeNode& node : nodes) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent ? parent : TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.pszText = const_cast<wchar_t*>(node.item.text.c_str());
        insert.item.iImage = insert.item.iSelectedImage = node.image;
        const auto item =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        InsertPlain(tree, item, node.children);
    }
}

// Our code (`prepare` untimed before each run) against its statements on SQLite.
void Measure(const std::string& name, int repeats, sqlite3* raw, const std::function<void()>& prepare,
             const std::function<void()>& run) {
    prepare();
    const std::vector<std::wstring> statements = bench::StatementsOf(run);  // also warms the caches
    if (g_profile) PrintStatementShapes(name, raw, statements);
    bench::RunRaw(raw, statements);
    const double ours = bench::MedianMs(repeats, run, prepare);
    const double bare = bench::MedianMs(repeats, [&] { bench::RunRaw(raw, statements); });
    bench::PrintRatio(name, ours, bare);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        const HistoryOptions options = HistoryOptionsFrom(context);
        g_profile = context.Number(L"--profile", 0) != 0;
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

        // Twenty pages back from the newest message, in the busiest
        // conversation and in all of them, against the same walk paged by
        // the second alone as before, on SQLite.
        for (const auto& [name, ids] : {std::pair<std::string, std::vector<int>>{"page_walk_20_one", busiest},
                                        std::pair<std::string, std::vector<int>>{"page_walk_20_all", {}}}) {
            Measure(name, repeats, raw.Handle(), [] {}, [&ids = ids] { WalkPagesOlder(ids, 20); });
            const std::vector<std::wstring> bySecond = WalkBySecondStatements(raw.Handle(), ids, 20);
            bench::RunRaw(raw.Handle(), bySecond);
            bench::PrintValue(name + "_by_second_raw",
                              bench::MedianMs(repeats, [&] { bench::RunRaw(raw.Handle(), bySecond); }), "ms");
        }

        auto account = fakemessenger::MakeSkype(L"user1");
        SkypeInfo names(account.Get());
        names.LoadNames();
        UserListTreeView users;
        users.Create(parent, rect);
        users.Init(&names, nullptr);
        Measure("users_fill", repeats, raw.Handle(), [&] { users.Clear(); }, [&] { users.Fill(); });
        // Its parts: reading the store and the name cache, then building
        // the tree as data (alone, and with inserting its items).
        UsersTreeSource source;
        bench::PrintValue("users_fill_read", bench::MedianMs(repeats, [&] { source = users.ReadSource(); }), "ms");
        bench::PrintValue("users_fill_build", bench::MedianMs(repeats, [&] { BuildUsersTree(source); }), "ms");
        bench::PrintValue("users_fill_build_insert",
                          bench::MedianMs(repeats, [&] { users.Fill(source); }, [&] { users.Clear(); }), "ms");
        bench::PrintValue("users_tree_items", TreeView_GetCount(users.Handle()), "items");
        // The floor: the same items into a bare tree view of the same styles.
        HWND plain = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", GetWindowLongW(users.Handle(), GWL_STYLE),
                                     rect.left, rect.top, rect.right, rect.bottom, parent, nullptr, nullptr, nullptr);
        const std::vector<UsersTreeNode> nodes = BuildUsersTree(source);
        bench::PrintValue("users_fill_insert_bare_tree", bench::MedianMs(repeats, [&] {
            SendMessageW(plain, WM_SETREDRAW, FALSE, 0);
            InsertPlain(plain, nullptr, nodes);
            SendMessageW(plain, WM_SETREDRAW, TRUE, 0);
        }, [&] { TreeView_DeleteAllItems(plain); }), "ms");

        DestroyWindow(parent);
        seams::SetClock(nullptr);
        CloseHistoryDb();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_viewer: %s\n", error.what());
        return 1;
    }
}
