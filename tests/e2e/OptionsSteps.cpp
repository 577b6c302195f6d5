/*
 * Drives three end-to-end steps against the host's windows: importing the whole history from the
 * Options dialog, exporting one calendar day of the dialog conversation to CSV, and moving the
 * history database to another folder. Each step finds the host's windows by its process id and a
 * title or control id. It works them with sent or posted messages, then polls with WaitUntil until
 * the UI or the history database shows the outcome. Results are checked against the messenger's
 * database or the messages the run wrote, and a mismatch throws StepFailure with what was seen.
 * The move step stores the new folder in Run, so later history queries read the moved file.
 */
#include "OptionsSteps.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Desktop.h"
#include "HistoryWindow.h"
#include "ImportDialogResources.h"
#include "OptionsResources.h"
#include "RemoteTreeView.h"
#include "StepFailure.h"
#include "TempDir.h"
#include "ViewerSupport.h"
#include "ViewerWindowResources.h"
#include "Wait.h"

namespace e2e {

namespace {

// How long a dialog has to appear or vanish; the import's result gets a minute because it comes
// only after every message was processed.
constexpr DWORD kDialogMs = 15000;
constexpr DWORD kImportMs = 60000;
constexpr UINT kExportCsv = 32828;  // the calendar's menu command "Excel CSV"
constexpr int kSaveFileName = 0x47C;  // the save dialog's file name box (cmb13)
constexpr int kSaveFileEdit = 0x480;  // its older edit (edt1)

// The host's process id, which each dialog search uses to tell the host's windows from those of
// other programs.
DWORD Host(const Run& run) { return GetProcessId(run.host); }

// DialogOf is asked on every poll and its last answer kept, so the caller gets the window found
// when the condition first held.
HWND WaitForDialog(const Run& run, const wchar_t* title, const std::string& what, DWORD milliseconds = kDialogMs) {
    HWND dialog = nullptr;
    WaitUntil(what, milliseconds, [&] { return (dialog = desktop::DialogOf(Host(run), title)) != nullptr; });
    return dialog;
}

// A window that is only hidden counts as gone, as does one that was destroyed.
void WaitGone(HWND window, const std::string& what) {
    WaitUntil(what, kDialogMs, [&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

// The Options dialog, opened by the window's Options button.
HWND OpenOptions(const Run& run, const HistoryWindow& window) {
    window.Command(ID_OPTIONS);
    HWND options = WaitForDialog(run, L"Options", "the Options dialog");
    // The dialog can be found before its list of pages exists, so this waits for IDC_PAGE_TREE
    // before the caller looks for pages.
    WaitUntil("the pages of the Options dialog", kUiMs, [&] { return GetDlgItem(options, IDC_PAGE_TREE) != nullptr; });
    return options;
}

// The page "Options" picked in the dialog's list of pages.
void ShowOptionsPage(HWND options) {
    const RemoteTreeView pages(GetDlgItem(options, IDC_PAGE_TREE));
    // Only root items are searched, so the page must be a top-level entry of the list.
    HTREEITEM item = pages.FindChild(nullptr, L"Options");
    if (!item) throw StepFailure("no page \"Options\" in the Options dialog:\n" + Narrow(pages.Describe()));
    pages.Click(item);
    // The click is posted, so the page counts as switched only once its Import button is visible.
    WaitUntil("the Options page shown", kUiMs, [&] {
        HWND import = desktop::Descendant(options, IDC_IMPORT);
        return import && IsWindowVisible(import);
    });
}

// BN_CLICKED goes to the button's own parent, which may be a page window below the dialog; posting
// returns at once, so a modal dialog the button opens cannot block this thread.
void PressPageButton(HWND options, int id) {
    HWND button = desktop::Descendant(options, id);
    PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Wraps the text in double quotes and doubles each quote inside it: a"b becomes "a""b".
std::string CsvQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Local date and time as year-month-day hours:minutes:seconds, the layout the expected CSV uses
// for each message.
std::string LocalDateText(std::int64_t time) {
    const std::tm local = LocalTime(time);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The user's locale list separator, which the expected CSV puts between its fields; when the
// locale cannot be read, a comma is used.
std::string ListSeparator() {
    wchar_t separator[8] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, separator, 8)) return ",";
    return Narrow(separator);
}

// Every message with a body in a conversation that exists, whoever wrote it.
long long MainDbImportable(const Run& run) {
    // Counted as the owner in the messenger's database; the import step requires the history to
    // end with exactly this number.
    return run.messenger.Count(Messenger::kOwner,
                               "select count(*) from Messages m join Conversations v on v.id = m.convo_id "
                               "where m.body_xml is not null and length(m.body_xml) != 0");
}

}  // namespace

void ImportFromOptions(Run& run) {
    const HistoryWindow window = HistoryWindow::Wait(Host(run), kUiMs);
    const long long before = run.HistoryNumber(L"select count(*) from Messages");
    const long long expected = MainDbImportable(run);
    // The step proves nothing if the history already has every message, so it fails at the start
    // when the count is reached or exceeded.
    if (before >= expected) throw StepFailure("the history already holds all " + std::to_string(expected) + " messages");

    HWND options = OpenOptions(run, window);
    run.screenshots.Take(L"readme-options", options);
    ShowOptionsPage(options);
    PressPageButton(options, IDC_IMPORT);
    HWND import = WaitForDialog(run, L"Import history", "the import dialog");
    HWND progress = GetDlgItem(import, IDC_IMPORT_PROGRESS);
    int highest = 0;
    HWND result = nullptr;
    // The bar is sampled on every poll and its highest position kept until the result dialog
    // appears; the import dialog is still open behind it, so its bar can still be read.
    WaitUntil("the import's result", kImportMs, [&] {
        highest = std::max(highest, static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0)));
        return (result = desktop::DialogOf(Host(run), L"Import Result")) != nullptr;
    });
    // With FALSE, PBM_GETRANGE returns the upper limit; one more read of the position catches a
    // final step that fell between polls.
    const int top = static_cast<int>(SendMessageW(progress, PBM_GETRANGE, FALSE, 0));
    highest = std::max(highest, static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0)));
    const std::wstring said = desktop::StaticTexts(result);
    run.screenshots.Take(L"07-import-result");
    // The result must report success and must not offer a re-import.
    if (said.find(L"conversations were successfully processed and added.") == std::wstring::npos ||
        said.find(L"Re-import") != std::wstring::npos)
        throw StepFailure("the import reported \"" + Narrow(said) + "\"");
    // The bar must end exactly at its upper limit, and that limit must be positive, so an empty
    // range fails.
    if (top <= 0 || highest != top)
        throw StepFailure("the import's progress reached " + std::to_string(highest) + " of " + std::to_string(top));
    // OK on the result closes the import dialog; Options is closed with Cancel only after the
    // import dialog is gone.
    desktop::PressButton(result, IDOK);
    WaitGone(import, "the import dialog closing after its result");
    desktop::PressButton(options, IDCANCEL);
    WaitGone(options, "the Options dialog closing on Cancel");

    long long now = 0;
    WaitUntil("all " + std::to_string(expected) + " messages of main.db in the history", 10000,
              [&] { return (now = run.HistoryNumber(L"select count(*) from Messages where isdeleted is null")) == expected; });
    // OldRecentId is, by the failure text, a message from before the first copy's window; exactly
    // one copy of it shows that the all-time import reached it.
    if (run.HistoryNumber(L"select count(*) from Messages where skype_id = " + std::to_wstring(run.messenger.OldRecentId())) != 1)
        throw StepFailure("the message from before the first copy's window did not arrive");
    std::printf("  imported: %lld messages before, %lld after; progress %d of %d\n", before, now, highest, top);

    // The mirror runs again.
    const std::int64_t id = run.messenger.Append(Messenger::kDialogId, "After the import", run.messenger.Now() + 10);
    WaitUntil("message " + std::to_string(id) + " mirrored after the import", 20000, [&] {
        return run.HistoryNumber(L"select count(*) from Messages where skype_id = " + std::to_wstring(id)) == 1;
    });
}

void ExportToCsv(Run& run) {
    const HistoryWindow window = HistoryWindow::Wait(Host(run), kUiMs);
    const Messenger& m = run.messenger;
    // The anchor message, found by its text, fixes the day to export and the row the grid must
    // land on.
    const Messenger::Written& anchor = m.WrittenByText("Hi, it's Zo\xC3\xAB & I'm back");

    // The dialog's day of the anchor message, from the calendar's command.
    HTREEITEM user = window.Users().FindAnywhere(Widen(Messenger::DialogPartnerName()));
    if (!user) throw StepFailure("no dialog in the users tree");
    window.Users().Click(user);
    // The distinct month keys of the dialog's messages, largest first, which PickCalendarDay takes
    // along with the anchor's time.
    std::vector<std::int64_t> months;
    for (const Messenger::Written& w : m.WrittenMessages()) {
        if (w.conversation != Messenger::kDialogId) continue;
        const std::int64_t key = MonthKey(LocalTime(w.timestamp));
        if (std::find(months.begin(), months.end(), key) == months.end()) months.push_back(key);
    }
    std::sort(months.rbegin(), months.rend());
    PickCalendarDay(window, anchor.timestamp, months);
    // The export starts only when the grid's current row is the anchor, proving the calendar moved
    // to its day.
    window.WaitForGrid("the grid on the exported day", kUiMs,
                       [&](const grid_report::GridReport& r) { return r.currentId == anchor.id; });
    // Sent as a menu command with notification code 0, as a menu click sends it; it is posted
    // because the save dialog it opens would block a sent message.
    PostMessageW(window.Calendar().Handle(), WM_COMMAND, MAKEWPARAM(kExportCsv, 0), 0);

    // The target name holds a non-ASCII letter and an apostrophe; a file left by an earlier run is
    // deleted, so the read below sees only this export.
    const std::wstring file = run.profile + L"Zo\u00EB's day.csv";
    DeleteFileW(file.c_str());
    HWND save = nullptr;
    // The save dialog is found by its dialog class and either file name control, not by its title;
    // the last match seen is kept.
    WaitUntil("the save dialog of the export", kDialogMs, [&] {
        save = nullptr;
        for (HWND dialog : desktop::VisibleOfProcess(Host(run)))
            if (desktop::ClassName(dialog) == L"#32770" && (GetDlgItem(dialog, kSaveFileName) || GetDlgItem(dialog, kSaveFileEdit)))
                save = dialog;
        return save != nullptr;
    });
    // The proposed name is only reported, in the failure and summary messages.
    const std::wstring proposed = desktop::SentText(GetDlgItem(save, kSaveFileName) ? GetDlgItem(save, kSaveFileName)
                                                                                    : GetDlgItem(save, kSaveFileEdit));
    // The path goes into every file name box the dialog has, into both when both exist.
    for (int id : {kSaveFileName, kSaveFileEdit})
        if (HWND box = GetDlgItem(save, id)) desktop::SetText(box, file);
    desktop::PressButton(save, IDOK);

    HWND progress = WaitForDialog(run, L"Export progress", "the export's progress dialog");
    // Both the completion text and an enabled OK button are required before the dialog is closed.
    WaitUntil("the export finishing", 30000, [&] {
        return desktop::Text(GetDlgItem(progress, IDC_EXPORT_TEXT)) == L"Export has complited successfully." &&
               IsWindowEnabled(GetDlgItem(progress, IDOK));
    });
    run.screenshots.Take(L"readme-export-progress", progress);
    desktop::PressButton(progress, IDOK);
    WaitGone(progress, "the export's progress dialog closing on Ok");

    // The day's messages of the dialog that are not deleted, oldest first.
    const std::string separator = ListSeparator();
    // The dialog's messages with text on the anchor's local day, oldest first, as the CSV is
    // expected to list them.
    std::vector<Messenger::Written> day;
    for (const Messenger::Written& w : m.WrittenMessages())
        if (w.conversation == Messenger::kDialogId && !w.text.empty() && SameLocalDay(w.timestamp, anchor.timestamp)) day.push_back(w);
    std::sort(day.begin(), day.end(), [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    // The sender's display name of this message, as stored in the history, is used as the author
    // of every own message.
    const std::string owner = Narrow(run.HistoryValue(
        L"select u.displayname from Messages m join Users u on u.skype_id = m.sender_id where m.skype_id = " +
        std::to_wstring(m.WrittenByText("Welcome back! 100% sure? a_b and O'Brien").id)));
    std::string expected = "\xEF\xBB\xBF";
    int deleted = 0;
    // Each kept message adds two CRLF lines: date, separator and quoted author, then separator and
    // quoted text; a message the history marks deleted is skipped and counted.
    for (const Messenger::Written& w : day) {
        if (run.HistoryNumber(L"select isdeleted from Messages where skype_id = " + std::to_wstring(w.id)) == 1) {
            ++deleted;
            continue;
        }
        expected += LocalDateText(w.timestamp) + separator + CsvQuoted(w.own ? owner : Messenger::DialogPartnerName()) + "\r\n";
        expected += separator + CsvQuoted(w.text) + "\r\n";
    }
    // The day must hold exactly one deleted message, so the skipping is exercised on every run.
    if (deleted != 1) throw StepFailure("the exported day holds " + std::to_string(deleted) + " deleted messages, not 1");
    const std::string actual = testsupport::ReadFileBytes(file);
    // The whole file is compared byte for byte, the failure showing both texts.
    if (actual != expected)
        throw StepFailure("the exported file (proposed name \"" + Narrow(proposed) + "\") holds\n" + actual +
                          "\ninstead of\n" + expected);
    // day.size() - 1 is the number of messages written, the one deleted message taken off.
    std::printf("  exported %zu bytes, %zu messages, proposed name \"%s\"\n", actual.size(), day.size() - 1,
                Narrow(proposed).c_str());
}

void MoveDatabaseFolder(Run& run) {
    const HistoryWindow window = HistoryWindow::Wait(Host(run), kUiMs);
    // The current database path and message count, taken before the move, to check both sides
    // afterwards.
    const std::wstring before = run.HistoryDb();
    const long long messages = run.HistoryNumber(L"select count(*) from Messages");
    // The new folder's name holds non-ASCII characters and an apostrophe and ends with a
    // backslash; it is created before Options is told to use it.
    const std::wstring folder = run.profile + L"Zo\u00EB's Verlauf \u2014 \u0418\u0441\u0442\u043E\u0440\u0438\u044F\\";
    std::filesystem::create_directories(std::filesystem::path(folder));

    HWND options = OpenOptions(run, window);
    ShowOptionsPage(options);
    // The edit box gets the folder without its trailing backslash.
    desktop::SetText(desktop::Descendant(options, IDC_FOLDER_EDIT), folder.substr(0, folder.size() - 1));
    desktop::PressButton(options, IDOK);
    // While waiting, any dialog DialogOf returns here is taken as OK asking a question, and its
    // texts fail the step.
    WaitUntil("the Options dialog closing on OK", kDialogMs, [&] {
        if (HWND box = desktop::DialogOf(Host(run), nullptr, options))
            throw StepFailure("OK asked: \"" + Narrow(desktop::StaticTexts(box)) + "\"");
        return !IsWindow(options) || !IsWindowVisible(options);
    });
    const std::wstring after = folder + L"tovralin.db";
    // The move is checked from both sides: the database appears in the new folder, then disappears
    // from the old one.
    WaitUntil("tovralin.db in " + Narrow(folder), 20000,
              [&] { return GetFileAttributesW(after.c_str()) != INVALID_FILE_ATTRIBUTES; });
    WaitUntil("no tovralin.db left in the old folder", 20000,
              [&] { return GetFileAttributesW(before.c_str()) == INVALID_FILE_ATTRIBUTES; });
    // Set before the count check, so HistoryNumber reads the moved file from here on.
    run.movedHistoryFolder = folder;
    long long moved = -1;
    WaitUntil("the history intact in the new folder", 10000,
              [&] { return (moved = run.HistoryNumber(L"select count(*) from Messages")) == messages; });

    // Twenty seconds ahead of the messenger's clock, so its time differs from the message the
    // import step appended.
    const std::int64_t id = run.messenger.Append(Messenger::kDialogId, "After the move", run.messenger.Now() + 20);
    WaitUntil("message " + std::to_string(id) + " mirrored into the moved history", 20000, [&] {
        return run.HistoryNumber(L"select count(*) from Messages where skype_id = " + std::to_wstring(id)) == 1;
    });
    // The window shows it too: it follows the moved history.
    window.WaitForGrid("message " + std::to_string(id) + " in the grid after the move", kUiMs,
                       [&](const grid_report::GridReport& r) { return std::count(r.rowIds.begin(), r.rowIds.end(), id) == 1; });
    // The README's picture of the window: by now the start's balloon is gone.
    run.screenshots.Take(L"readme-history-window", window.Frame());
}

}  // namespace e2e
