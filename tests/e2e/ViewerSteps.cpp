#include "ViewerSteps.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "Desktop.h"
#include "HistoryDb.h"
#include "HistoryWindow.h"
#include "HostSteps.h"
#include "StepFailure.h"
#include "Tray.h"
#include "ViewerSupport.h"
#include "ViewerWindowResources.h"
#include "Wait.h"
#include "WindowMessages.h"

namespace e2e {

namespace {

constexpr DWORD kGridMs = 15000;
// From a commit to main.db until the open window shows the message.
constexpr DWORD kLiveMs = 25000;
constexpr UINT kClearUserHistory = 32799;  // the users tree's menu command "Clear history"

// The conversation's ids in the store, oldest first.
std::vector<int> StoredConversation(const Run& run, std::int64_t conversation) {
    std::vector<int> ids;
    for (long long id : run.HistoryNumbers(L"select skype_id from Messages where conv_id = " + std::to_wstring(conversation) +
                                           L" and isdeleted is null order by skype_timestamp, id"))
        ids.push_back(static_cast<int>(id));
    return ids;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Picks the user in the users tree and waits for the grid to show the
// newest page of the conversation: the stored messages' tail, newest shown.
grid_report::GridReport PickUser(const Run& run, const HistoryWindow& window, const std::wstring& name,
                                 std::int64_t conversation) {
    HTREEITEM item = window.Users().FindAnywhere(name);
    if (!item) throw StepFailure("no \"" + Narrow(name) + "\" in the users tree:\n" + Narrow(window.Users().Describe()));
    window.Users().Click(item);
    const std::vector<int> stored = StoredConversation(run, conversation);
    if (stored.empty()) throw StepFailure("the store holds no message of conversation " + std::to_string(conversation));
    try {
        return window.WaitForGrid("the grid showing the newest messages of \"" + Narrow(name) + "\"", kGridMs,
                                  [&](const grid_report::GridReport& report) {
                                      const std::vector<int> rows = MessageRows(report.rowIds);
                                      return !rows.empty() && rows.size() <= stored.size() &&
                                             std::equal(rows.begin(), rows.end(),
                                                        stored.end() - static_cast<std::ptrdiff_t>(rows.size())) &&
                                             Contains(report.visibleIds, stored.back());
                                  });
    } catch (const StepFailure& failure) {
        throw StepFailure(failure.what() + ("; the users tree:\n" + Narrow(window.Users().Describe())));
    }
}

void PressGridKey(const HistoryWindow& window, UINT key) {
    PostMessageW(window.Grid(), WM_KEYDOWN, key, 1);
    PostMessageW(window.Grid(), WM_KEYUP, key, 0xC0000001);
}

// Page Up until the conversation's first message is in view (older pages
// load on the way), then Page Down to its last: every message passes by,
// in order.
void PageThrough(const HistoryWindow& window, const std::vector<int>& stored) {
    grid_report::GridReport report = window.ReadGrid();
    int pages = 0;
    while (!Contains(report.visibleIds, stored.front())) {
        if (++pages > 40) throw StepFailure("Page Up 40 times did not reach the first message; " + DescribeReport(report));
        const std::vector<int> before = report.visibleIds;
        const std::size_t rowsBefore = report.rowIds.size();
        PressGridKey(window, VK_PRIOR);
        report = window.WaitForGrid("Page Up moving the grid", kGridMs, [&](const grid_report::GridReport& r) {
            return r.visibleIds != before || r.rowIds.size() != rowsBefore;
        });
    }
    const std::vector<int> loaded = MessageRows(report.rowIds);
    if (loaded != stored)
        throw StepFailure("after paging up the grid holds " + std::to_string(loaded.size()) + " messages, the store " +
                          std::to_string(stored.size()));
    std::set<int> seen(report.visibleIds.begin(), report.visibleIds.end());
    int downs = 0;
    while (!Contains(report.visibleIds, stored.back())) {
        if (++downs > 40) throw StepFailure("Page Down 40 times did not reach the last message; " + DescribeReport(report));
        const std::vector<int> before = MessageRows(report.visibleIds);
        PressGridKey(window, VK_NEXT);
        report = window.WaitForGrid("Page Down moving the grid", kGridMs,
                                    [&](const grid_report::GridReport& r) { return MessageRows(r.visibleIds) != before; });
        const std::vector<int> now = MessageRows(report.visibleIds);
        if (!before.empty() && !now.empty() && now.front() <= before.front())
            throw StepFailure("Page Down went back: " + ListedIds(before) + " then " + ListedIds(now));
        seen.insert(report.visibleIds.begin(), report.visibleIds.end());
    }
    for (int id : stored)
        if (!seen.count(id)) throw StepFailure("paging down never showed message " + std::to_string(id));
    std::printf("  paged through %zu messages: %d pages up, %d down\n", stored.size(), pages, downs);
}

void ExpectStatusCount(const HistoryWindow& window, const grid_report::GridReport& report);

// Up or Down until a marker row (id 0) is current: going up from a message
// that is "SHOW_OLDER", going down "SHOW_NEWER".
void StepToMarker(const HistoryWindow& window, bool up) {
    grid_report::GridReport report = window.ReadGrid();
    for (int steps = 0; report.currentId != 0; ++steps) {
        if (steps > 60) throw StepFailure("60 steps did not reach a marker row; " + DescribeReport(report));
        const int before = report.currentId;
        PressGridKey(window, up ? VK_UP : VK_DOWN);
        report = window.WaitForGrid(up ? "Up moving the current row" : "Down moving the current row", kGridMs,
                                    [&](const grid_report::GridReport& r) { return r.currentId != before; });
    }
}

// The messages shown are a run of the stored ones without gaps or repeats,
// with a marker at each end that has more beyond it, and only there.
void ExpectRunWithMarkers(const grid_report::GridReport& report, const std::vector<int>& stored) {
    const std::vector<int> rows = MessageRows(report.rowIds);
    const auto first = std::find(stored.begin(), stored.end(), rows.empty() ? -1 : rows.front());
    if (first == stored.end() || static_cast<std::size_t>(stored.end() - first) < rows.size() ||
        !std::equal(rows.begin(), rows.end(), first))
        throw StepFailure("the grid's messages are no run of the conversation's; " + DescribeReport(report));
    const bool olderBeyond = first != stored.begin();
    const bool newerBeyond = first + static_cast<std::ptrdiff_t>(rows.size()) != stored.end();
    const std::size_t markers = report.rowIds.size() - rows.size();
    if ((report.rowIds.front() == 0) != olderBeyond || (report.rowIds.back() == 0) != newerBeyond ||
        markers != static_cast<std::size_t>(olderBeyond) + static_cast<std::size_t>(newerBeyond))
        throw StepFailure("the marker rows do not match what lies beyond; " + DescribeReport(report));
}

// Enter on the marker at one end: the page beyond joins the rows, the
// message next to the marker stays current.
grid_report::GridReport OpenMarker(const HistoryWindow& window, const std::vector<int>& stored, bool older) {
    StepToMarker(window, older);
    const grid_report::GridReport before = window.ReadGrid();
    const std::vector<int> rows = MessageRows(before.rowIds);
    const int anchor = older ? rows.front() : rows.back();
    PressGridKey(window, VK_RETURN);
    const grid_report::GridReport report = window.WaitForGrid(
        std::string("Enter on ") + (older ? "SHOW_OLDER" : "SHOW_NEWER") + " loading the page beyond", kGridMs,
        [&](const grid_report::GridReport& r) {
            return MessageRows(r.rowIds).size() > rows.size() && r.currentId == anchor && Contains(r.visibleIds, anchor);
        });
    ExpectRunWithMarkers(report, stored);
    return report;
}

// Bookmarks the grid's current message `id` through the grid's command and
// waits for it in the store and in the bookmarks tree: its tree item, its
// stored text in `title`.
HTREEITEM AddBookmark(const Run& run, const HistoryWindow& window, int id, std::wstring& title) {
    PostMessageW(window.Grid(), WM_COMMAND, MAKEWPARAM(ID_ADD_BOOKMARK, 0), 0);
    const std::wstring where = L" from Bookmarks where message_id = " + std::to_wstring(id);
    try {
        WaitUntil("the bookmark of message " + std::to_string(id) + " in the store", 10000,
                  [&] { return run.HistoryNumber(L"select count(*)" + where) == 1; });
    } catch (const StepFailure& failure) {
        std::string stored;
        for (long long bookmarked : run.HistoryNumbers(L"select message_id from Bookmarks"))
            stored += " " + std::to_string(bookmarked);
        throw StepFailure(failure.what() + ("; bookmarked:" + stored + "; the grid shows " + DescribeReport(window.ReadGrid())));
    }
    title = run.HistoryValue(L"select body" + where);
    HTREEITEM bookmark = nullptr;
    WaitUntil("the bookmark \"" + Narrow(title) + "\" in the bookmarks tree", kUiMs,
              [&] { return (bookmark = window.Bookmarks().FindChild(nullptr, title)) != nullptr; });
    return bookmark;
}

// Bookmarks the current message and goes to it with Enter in the bookmarks
// tree: the page up to it between marker rows; the markers then bring the
// rest of the conversation, newer and older, until both go.
void PageAroundBookmark(const Run& run, const HistoryWindow& window, const std::vector<int>& stored, int bookmarked) {
    std::wstring title;
    window.Bookmarks().Click(AddBookmark(run, window, bookmarked, title));
    window.Bookmarks().PressKey(VK_RETURN);
    grid_report::GridReport report = window.WaitForGrid(
        "the bookmarked message " + std::to_string(bookmarked) + " between marker rows", kGridMs,
        [&](const grid_report::GridReport& r) {
            return r.currentId == bookmarked && !r.rowIds.empty() && (r.rowIds.front() == 0 || r.rowIds.back() == 0);
        });
    ExpectRunWithMarkers(report, stored);
    int newer = 0, older = 0;
    while (report.rowIds.back() == 0) {
        if (++newer > 10) throw StepFailure("SHOW_NEWER opened 10 times; " + DescribeReport(report));
        report = OpenMarker(window, stored, false);
    }
    while (report.rowIds.front() == 0) {
        if (++older > 10) throw StepFailure("SHOW_OLDER opened 10 times; " + DescribeReport(report));
        report = OpenMarker(window, stored, true);
    }
    if (MessageRows(report.rowIds) != stored)
        throw StepFailure("after the markers the grid holds " + std::to_string(MessageRows(report.rowIds).size()) +
                          " messages, the store " + std::to_string(stored.size()));
    ExpectStatusCount(window, report);
    std::printf("  bookmark %d: SHOW_NEWER opened %d times, SHOW_OLDER %d times\n", bookmarked, newer, older);
}

void ExpectStatusCount(const HistoryWindow& window, const grid_report::GridReport& report) {
    const std::wstring expected = std::to_wstring(report.rowIds.size()) + L" items in history, ";
    std::wstring shown;
    try {
        WaitUntil("the status bar saying \"" + Narrow(expected) + "\"", kUiMs, [&] { return (shown = window.StatusText()) == expected; });
    } catch (const StepFailure& failure) {
        throw StepFailure(failure.what() + (": it says \"" + Narrow(shown) + "\""));
    }
}

// The confirmation the grid or the users tree asks: question checked, Delete pressed.
void ConfirmDeletion(const Run& run, const std::wstring& question) {
    HWND box = nullptr;
    WaitUntil("the delete confirmation", 10000, [&] {
        box = desktop::DialogOf(GetProcessId(run.host), L"Kelvarin");
        return box && GetDlgItem(box, IDC_REMOVE_QUESTION);
    });
    const std::wstring asked = desktop::Text(GetDlgItem(box, IDC_REMOVE_QUESTION));
    if (asked != question) throw StepFailure("the confirmation asks \"" + Narrow(asked) + "\"");
    desktop::PressButton(box, IDOK);
    WaitUntil("the confirmation closing on Delete", kUiMs, [&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

}  // namespace

void Browse(Run& run) {
    const HistoryWindow window = HistoryWindow::Wait(GetProcessId(run.host), 20000);
    const std::vector<int> stored = StoredConversation(run, Messenger::kLongId);
    if (stored.size() != static_cast<std::size_t>(Messenger::kLongMessages))
        throw StepFailure("the store holds " + std::to_string(stored.size()) + " messages of the long conversation");

    // A user: the newest page of that conversation only, newest in view.
    grid_report::GridReport report = PickUser(run, window, L"Li Wei", Messenger::kLongId);
    if (MessageRows(report.rowIds).size() >= stored.size())
        throw StepFailure("the first page already holds the whole long conversation");
    ExpectStatusCount(window, report);
    PageThrough(window, stored);

    // A day: the grid moves to that day's first message of the conversation.
    std::vector<std::int64_t> months;
    std::int64_t dayFirst = 0;
    const std::int64_t newest = run.messenger.WrittenById(stored.back()).timestamp;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        const std::int64_t time = run.messenger.WrittenById(*it).timestamp;
        const std::int64_t key = MonthKey(LocalTime(time));
        if (std::find(months.begin(), months.end(), key) == months.end()) months.push_back(key);
        if (SameLocalDay(time, newest)) dayFirst = *it;
    }
    // The newest day's first message sits in the middle of the conversation
    // unless the conversation started that day.
    PickCalendarDay(window, newest, months);
    report = window.WaitForGrid("the grid on the first message of the calendar's day (" + std::to_string(dayFirst) + ")",
                                kGridMs, [&](const grid_report::GridReport& r) {
                                    return r.currentId == dayFirst && Contains(r.visibleIds, static_cast<int>(dayFirst));
                                });

    // That message bookmarked: its page, then the rest through the markers.
    PageAroundBookmark(run, window, stored, static_cast<int>(dayFirst));
}

void LiveMessages(Run& run) {
    const HistoryWindow window = HistoryWindow::Wait(GetProcessId(run.host), kUiMs);
    // New rows leave a view with a current row where it is, so they show
    // only below the newest one: the group's messages get the whole screen.
    PostMessageW(window.Frame(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    WaitUntil("the history window maximised", kUiMs, [&] { return IsZoomed(window.Frame()) != FALSE; });
    const grid_report::GridReport before =
        PickUser(run, window, Widen(Messenger::GroupName()), Messenger::kGroupId);
    if (MessageRows(before.rowIds) != StoredConversation(run, Messenger::kGroupId))
        throw StepFailure("the grid does not hold the whole group; " + DescribeReport(before));
    ExpectStatusCount(window, before);

    // Two commits while the window shows the group; nobody touches it.
    const Messenger& m = run.messenger;
    std::vector<int> added;
    for (int i = 1; i <= 2; ++i)
        added.push_back(static_cast<int>(m.Append(Messenger::kGroupId, "Live while the window is open " + std::to_string(i),
                                                  m.Now() + 10 * i)));
    const grid_report::GridReport report =
        window.WaitForGrid("the grid drawing messages " + ListedIds(added) + " as they arrive", kLiveMs,
                           [&](const grid_report::GridReport& r) {
                               return std::all_of(added.begin(), added.end(), [&](int id) {
                                   return Contains(r.drawnIds, id) && Contains(r.rowIds, id);
                               });
                           });
    if (MessageRows(report.rowIds) != StoredConversation(run, Messenger::kGroupId))
        throw StepFailure("the grid's rows are not the group's stored messages; " + DescribeReport(report));
    ExpectStatusCount(window, report);

    // The window back to its size (later pictures show it so); Down brings
    // the newest message into its smaller view.
    PostMessageW(window.Frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
    WaitUntil("the history window restored", kUiMs, [&] { return IsZoomed(window.Frame()) == FALSE; });
    for (std::size_t i = 0; i < added.size(); ++i) PressGridKey(window, VK_DOWN);
    window.WaitForGrid("the newest message current and drawn", kGridMs, [&](const grid_report::GridReport& r) {
        return r.currentId == added.back() && Contains(r.drawnIds, added.back());
    });
}

void FindAndFilter(Run& run) {
    const HistoryWindow window = HistoryWindow::Wait(GetProcessId(run.host), kUiMs);
    const Messenger& m = run.messenger;
    const int wanted = static_cast<int>(m.WrittenByText("Welcome back! 100% sure? a_b and O'Brien").id);
    const int decoy = static_cast<int>(m.WrittenByText("1000 sure? axb and O'Brien").id);
    PickUser(run, window, Widen(Messenger::DialogPartnerName()), Messenger::kDialogId);

    // The Filter pane asks the store: % and _ are letters there, and the
    // apostrophe is found in its stored form too.
    window.Command(ID_FILTER_PANE);
    HWND filter = nullptr;
    WaitUntil("the Filter pane", kUiMs, [&] { return (filter = window.FilterPane()) != nullptr && IsWindowVisible(filter); });
    HWND edit = GetDlgItem(filter, IDC_PANE_EDIT);
    for (wchar_t c : std::wstring(L"100% sure? a_b and O'Brien")) PostMessageW(edit, WM_CHAR, c, 1);
    grid_report::GridReport report = window.WaitForGrid(
        "the filter \"100% sure? a_b and O'Brien\" finding message " + std::to_string(wanted) + " alone", kGridMs,
        [&](const grid_report::GridReport& r) { return r.filtering && MessageRows(r.rowIds) == std::vector<int>{wanted}; });
    ExpectStatusCount(window, report);
    run.screenshots.Take(L"05-find-and-filter-filtered");
    desktop::PressButton(filter, IDC_PANE_CLEAR);
    window.WaitForGrid("the filter ending when cleared", kGridMs,
                       [&](const grid_report::GridReport& r) { return !r.filtering && Contains(r.rowIds, decoy); });

    // The Search pane looks through the grid's rows, back from the newest.
    window.Command(ID_SEARCH_PANE);
    HWND search = nullptr;
    WaitUntil("the Search pane", kUiMs, [&] { return (search = window.FindPane()) != nullptr && IsWindowVisible(search); });
    // Each search starts at the current row: the newest after the reload,
    // then the row the search before found.
    struct Case {
        const wchar_t* text;
        UINT button;
        int found;
    };
    for (const Case& c : {Case{L"axb and O'Brien", IDC_FIND_PREVIOUS, decoy},
                          Case{L"100% sure? a_b", IDC_FIND_PREVIOUS, wanted},
                          Case{L"O'Brien", IDC_FIND_NEXT, decoy}}) {
        desktop::SetText(GetDlgItem(search, IDC_PANE_EDIT), c.text);
        desktop::PressButton(search, static_cast<int>(c.button));
        window.WaitForGrid("searching for \"" + Narrow(c.text) + "\" selecting message " + std::to_string(c.found),
                           kGridMs, [&](const grid_report::GridReport& r) {
                               return r.selectedIds == std::vector<int>{c.found} && r.currentId == c.found &&
                                      Contains(r.visibleIds, c.found);
                           });
    }
}

void ChangeThings(Run& run) {
    const HistoryWindow window = HistoryWindow::Wait(GetProcessId(run.host), kUiMs);
    const Messenger& m = run.messenger;
    const int wanted = static_cast<int>(m.WrittenByText("Welcome back! 100% sure? a_b and O'Brien").id);
    const int decoy = static_cast<int>(m.WrittenByText("1000 sure? axb and O'Brien").id);
    HWND search = window.FindPane();
    if (!search) throw StepFailure("the Search pane went away");
    // The import emptied the message cache: the user picks the dialog again
    // (by way of another conversation, as picking the selected one is no change).
    PickUser(run, window, L"Li Wei", Messenger::kLongId);
    PickUser(run, window, Widen(Messenger::DialogPartnerName()), Messenger::kDialogId);

    // Bookmark the row found; the tree and the store show it.
    desktop::SetText(GetDlgItem(search, IDC_PANE_EDIT), L"a_b and O'Brien");
    desktop::PressButton(search, IDC_FIND_PREVIOUS);
    window.WaitForGrid("the row to bookmark selected", kGridMs,
                       [&](const grid_report::GridReport& r) { return r.selectedIds == std::vector<int>{wanted}; });
    std::wstring title;
    const HTREEITEM bookmark = AddBookmark(run, window, wanted, title);
    if (title.find(L"Welcome back! 100% sure?") == std::wstring::npos)
        throw StepFailure("the bookmark's stored text is \"" + Narrow(title) + "\"");

    // Picking it from another conversation brings its conversation and row back.
    PickUser(run, window, L"Li Wei", Messenger::kLongId);
    window.Bookmarks().Click(bookmark);
    window.WaitForGrid("the bookmarked message " + std::to_string(wanted) + " current after picking the bookmark", kGridMs,
                       [&](const grid_report::GridReport& r) { return r.currentId == wanted && Contains(r.visibleIds, wanted); });
    try {
        HTREEITEM dialog = window.Users().FindAnywhere(Widen(Messenger::DialogPartnerName()));
        WaitUntil("the bookmark's conversation selected in the users tree", kUiMs,
                  [&] { return dialog && window.Users().IsSelected(dialog); });
    } catch (const StepFailure& failure) {
        throw StepFailure(failure.what() + ("; the users tree:\n" + Narrow(window.Users().Describe())));
    }

    // One message: found after the bookmarked one, deleted from the grid's
    // command, confirmed.
    desktop::SetText(GetDlgItem(search, IDC_PANE_EDIT), L"axb and O'Brien");
    desktop::PressButton(search, IDC_FIND_NEXT);
    window.WaitForGrid("the row to delete selected", kGridMs,
                       [&](const grid_report::GridReport& r) { return r.selectedIds == std::vector<int>{decoy}; });
    PostMessageW(window.Grid(), WM_COMMAND, MAKEWPARAM(ID_DELETE, 0), 0);
    ConfirmDeletion(run, L"All selected messages will be deleted from Kelvarin database.");
    WaitUntil("message " + std::to_string(decoy) + " marked deleted in the store", 10000, [&] {
        return run.HistoryNumber(L"select isdeleted from Messages where skype_id = " + std::to_wstring(decoy)) == 1;
    });
    window.WaitForGrid("the deleted row gone from the grid", kGridMs,
                       [&](const grid_report::GridReport& r) { return !Contains(r.rowIds, decoy) && Contains(r.rowIds, wanted); });

    // One conversation: the group, from the users tree's command.
    const std::wstring group = Widen(Messenger::GroupName());
    HTREEITEM groupItem = window.Users().FindAnywhere(group);
    if (!groupItem) throw StepFailure("no group \"" + Narrow(group) + "\" in the users tree");
    window.Users().Click(groupItem);
    window.WaitForGrid("the group's messages in the grid", kGridMs, [&](const grid_report::GridReport& r) {
        return !MessageRows(r.rowIds).empty() && MessageRows(r.rowIds) == StoredConversation(run, Messenger::kGroupId);
    });
    PostMessageW(window.Users().Handle(), WM_COMMAND, MAKEWPARAM(kClearUserHistory, 0), 0);
    ConfirmDeletion(run, L"All messages from selected Contacs/Groups will be deleted from Kelvarin database.");
    const std::wstring groupSql = L"select count(*) from Conversations where skype_id = " + std::to_wstring(Messenger::kGroupId);
    WaitUntil("the group gone from the store", 10000, [&] { return run.HistoryNumber(groupSql) == 0; });
    WaitUntil("the group gone from the users tree", 10000, [&] { return window.Users().FindAnywhere(group) == nullptr; });
    if (run.HistoryNumber(L"select count(*) from Messages where skype_id = " + std::to_wstring(wanted)) != 1)
        throw StepFailure("deleting the group took the dialog's message too");
}

namespace {

constexpr DWORD kHostStartMs = 40000;
// A history version above any this Kelvarin knows.
constexpr const wchar_t* kNewerVersion = L"1000";

// Starts the host and waits for its tray window; `word`, when given, is
// the text of the box it shows first, which is checked and closed.
void StartHost(Run& run, const std::wstring& word) {
    run.host = run.processes.Start(run.bin + wm::HOST_PROGRAM_NAME, run.bin);
    if (!word.empty()) {
        HWND box = nullptr;
        WaitUntil("the host's word on the history", kHostStartMs, [&] {
            if (WaitForSingleObject(run.host, 0) == WAIT_OBJECT_0) throw StepFailure("Ostravey.exe ended");
            return (box = desktop::DialogOf(GetProcessId(run.host), L"Kelvarin")) != nullptr;
        });
        const std::wstring said = desktop::StaticTexts(box);
        if (said.find(word) == std::wstring::npos)
            throw StepFailure("the box says \"" + Narrow(said) + "\", not \"" + Narrow(word) + "\"");
        desktop::PressButton(box, IDOK);
    }
    WaitUntil("the tray window", kHostStartMs, [] { return TrayWindow() != nullptr; });
}

}  // namespace

void DeleteInNewerHistory(Run& run) {
    // A newer Kelvarin has used the history: the host opens it read-only.
    QuitFromTray(run);
    const std::wstring history = run.HistoryDb();
    testsupport::ExecuteHistorySql(history, std::wstring(L"insert into info (dbversion) values (") + kNewerVersion + L")");
    StartHost(run, L"It is opened read-only");

    // The history window, as a second start opens it, on the dialog.
    HANDLE second = run.processes.Start(run.bin + wm::HOST_PROGRAM_NAME, run.bin);
    WaitForExit("the second Ostravey.exe ending at once", second, kUiMs);
    const HistoryWindow window = HistoryWindow::Wait(GetProcessId(run.host), 20000);
    PickUser(run, window, Widen(Messenger::DialogPartnerName()), Messenger::kDialogId);
    const grid_report::GridReport before = window.WaitForGrid(
        "the newest row current and selected", kGridMs,
        [](const grid_report::GridReport& r) { return r.currentId > 0 && r.selectedIds == std::vector<int>{r.currentId}; });
    const int message = before.currentId;
    const std::wstring status = window.StatusText();

    PostMessageW(window.Grid(), WM_COMMAND, MAKEWPARAM(ID_DELETE, 0), 0);
    ConfirmDeletion(run, L"All selected messages will be deleted from Kelvarin database.");
    HWND box = nullptr;
    WaitUntil("the word that nothing was deleted", kUiMs, [&] {
        box = desktop::DialogOf(GetProcessId(run.host), L"Kelvarin");
        return box && desktop::StaticTexts(box).find(L"deleted") != std::wstring::npos;
    });
    const std::wstring said = desktop::StaticTexts(box);
    // The box alone: on the whole screen an owned box shows black.
    run.screenshots.Take(L"14-delete-read-only", box);
    for (const std::wstring& part : {L"The history database " + history + L" is open read-only because a newer Kelvarin made it",
                                     std::wstring(L"nothing can be deleted while it is open read-only")})
        if (said.find(part) == std::wstring::npos)
            throw StepFailure("the box \"" + Narrow(said) + "\" lacks \"" + Narrow(part) + "\"");
    desktop::PressButton(box, IDOK);

    // The grid answers only after the delete's command ran to its end.
    const grid_report::GridReport after = window.ReadGrid();
    if (!Contains(after.rowIds, message) || !Contains(after.drawnIds, message))
        throw StepFailure("message " + std::to_string(message) + " left the grid: " + DescribeReport(after));
    if (after.selectedIds != before.selectedIds) throw StepFailure("the selection changed: " + DescribeReport(after));
    if (window.StatusText() != status)
        throw StepFailure("the status bar went from \"" + Narrow(status) + "\" to \"" + Narrow(window.StatusText()) + "\"");
    if (run.HistoryNumber(L"select count(*) from Messages where isdeleted is null and skype_id = " +
                          std::to_wstring(message)) != 1)
        throw StepFailure("message " + std::to_string(message) + " is not held unmarked in the file");
    run.screenshots.Take(L"14-delete-read-only-grid", window.Frame());

    // The newer Kelvarin's mark goes again, for the steps after this one.
    QuitFromTray(run);
    testsupport::ExecuteHistorySql(history, std::wstring(L"delete from info where dbversion = ") + kNewerVersion);
    StartHost(run, L"");
}

}  // namespace e2e
