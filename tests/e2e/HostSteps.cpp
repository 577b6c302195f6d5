#include "HostSteps.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <set>
#include <thread>

#include "Desktop.h"
#include "HistoryDb.h"
#include "HistoryWindow.h"
#include "StepFailure.h"
#include "StopSyncEventName.h"
#include "TempDir.h"
#include "Tray.h"
#include "UniqueHandle.h"
#include "Wait.h"
#include "WindowMessages.h"

namespace e2e {

namespace {

constexpr DWORD kStartMs = 40000;
constexpr DWORD kMirrorMs = 20000;
// The run dates its messages up to a minute ahead of its start.
constexpr DWORD kClockMs = 90000;

std::wstring Decimal(long long value) { return std::to_wstring(value); }

bool HasMessage(const Run& run, std::int64_t id) {
    return run.HistoryNumber(L"select count(*) from Messages where skype_id = " + Decimal(id)) == 1;
}

// Waits for a value: the mirror copies conversations after their messages.
void ExpectHistoryText(const Run& run, const std::wstring& sql, const std::wstring& expected, const std::string& what) {
    std::wstring actual;
    try {
        WaitUntil(what, kMirrorMs, [&] { return (actual = run.HistoryValue(sql)) == expected; });
    } catch (const StepFailure& failure) {
        throw StepFailure(std::string(failure.what()) + ": expected \"" + Narrow(expected) + "\", found \"" +
                          Narrow(actual) + "\"");
    }
}

// Starts a second host, which asks the first to open its history window.
void OpenHistoryWindowBySecondStart(Run& run) {
    HANDLE second = run.processes.Start(run.bin + wm::HOST_PROGRAM_NAME, run.bin);
    const DWORD code = WaitForExit("the second Ostravey.exe ending at once", second, kUiMs);
    if (code != 0) throw StepFailure("the second Ostravey.exe ended with " + std::to_string(code));
}

// Waits for the host's box holding `mark`, takes its screenshot, checks it
// says every one of `parts` and answers it.
void AnswerHostBox(Run& run, const std::wstring& mark, const wchar_t* shot, std::initializer_list<std::wstring> parts) {
    HWND box = nullptr;
    std::wstring said;
    WaitUntil("the host's word on the damaged history", kStartMs, [&] {
        if (WaitForSingleObject(run.host, 0) == WAIT_OBJECT_0) throw StepFailure("Ostravey.exe ended");
        box = desktop::DialogOf(GetProcessId(run.host), L"Kelvarin");
        said = box ? desktop::StaticTexts(box) : std::wstring();
        return said.find(mark) != std::wstring::npos;
    });
    // The box alone: on the whole screen an owned box shows black.
    run.screenshots.Take(shot, box);
    for (const std::wstring& part : parts)
        if (said.find(part) == std::wstring::npos)
            throw StepFailure("the message \"" + Narrow(said) + "\" lacks \"" + Narrow(part) + "\"");
    desktop::PressButton(box, IDOK);
}

// The mirror paused through its shared pause event (as the import pauses
// it) from once its watchers run until Resume: what they would copy waits.
// Each account's watcher sets the event as it starts, perhaps after the
// pause began: a thread of its own resets it whenever it is set.
class PausedMirror {
public:
    PausedMirror() : m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        WaitUntil("the mirror's watcher running", kStartMs, [&] {
            if (!m_event)
                m_event.Reset(OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, stop_sync_event::Name().c_str()));
            return m_event && WaitForSingleObject(m_event.Get(), 0) == WAIT_OBJECT_0;
        });
        if (!m_stop || !ResetEvent(m_event.Get()))
            throw StepFailure("the mirror could not be paused (error " + std::to_string(GetLastError()) + ")");
        m_keeper = std::thread([this] {
            const HANDLE handles[] = {m_stop.Get(), m_event.Get()};
            while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) ResetEvent(m_event.Get());
        });
    }
    ~PausedMirror() { Resume(); }
    PausedMirror(const PausedMirror&) = delete;
    PausedMirror& operator=(const PausedMirror&) = delete;

    void Resume() {
        if (!m_keeper.joinable()) return;
        SetEvent(m_stop.Get());
        m_keeper.join();
        SetEvent(m_event.Get());
    }

private:
    UniqueHandle m_stop;
    UniqueHandle m_event;
    std::thread m_keeper;
};

// The conversation's messages in the history from `first` on, in the
// grid's order (oldest first).
std::vector<int> StoredFrom(const Run& run, long long conversation, int first) {
    std::vector<int> ids;
    bool reached = false;
    for (long long id : run.HistoryNumbers(L"select skype_id from Messages where conv_id = " + Decimal(conversation) +
                                           L" and isdeleted is null order by skype_timestamp, id")) {
        reached = reached || id == first;
        if (reached) ids.push_back(static_cast<int>(id));
    }
    if (ids.empty()) throw StepFailure("the history holds no message " + std::to_string(first));
    return ids;
}

// The open history window, untouched since the refill, draws the message of
// the damaged cell and every later one of its conversation, which only the
// refill brought back, and its status bar counts the grid's rows.
void ExpectRefilledMessagesDrawn(Run& run, long long conversation, int damagedId) {
    const HistoryWindow window = HistoryWindow::Wait(GetProcessId(run.host), kUiMs);
    const std::vector<int> wanted = StoredFrom(run, conversation, damagedId);
    const auto holds = [](const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const grid_report::GridReport report =
        window.WaitForGrid("the open window drawing the refilled messages " + ListedIds(wanted), kMirrorMs,
                           [&](const grid_report::GridReport& r) {
                               return std::all_of(wanted.begin(), wanted.end(), [&](int id) {
                                   return holds(r.rowIds, id) && holds(r.drawnIds, id);
                               });
                           });
    const std::wstring counted = std::to_wstring(report.rowIds.size()) + L" items in history, ";
    std::wstring status;
    try {
        WaitUntil("the status bar saying \"" + Narrow(counted) + "\"", kUiMs,
                  [&] { return (status = window.StatusText()) == counted; });
    } catch (const StepFailure& failure) {
        throw StepFailure(failure.what() + (": it says \"" + Narrow(status) + "\""));
    }
    run.screenshots.Take(L"12-damaged-cell-refilled", window.Frame());
    std::printf("  the open window draws the refilled messages %s; %s\n", ListedIds(wanted).c_str(),
                Narrow(status).c_str());
}

// One damaged cell in the page of the newest messages, met when the history
// window shows them: SQLite's recovery makes a row of nothing but its row id
// from it, which the salvage leaves in the kept file (and counts), and the
// refill brings the message back from main.db.
void DamagedCellMetByTheWindow(Run& run) {
    QuitFromTray(run);
    const std::wstring history = run.HistoryDb();
    const std::wstring kept = history.substr(0, history.size() - 3) + L".damaged-2.db";
    const std::vector<long long> before =
        DatabaseNumbers(history, L"select skype_id from Messages order by skype_id");
    const long long newest = std::stoll(testsupport::QueryHistoryValue(history, L"select max(id) from Messages"));
    const std::wstring ofNewest = L" from Messages where id = " + Decimal(newest);
    const int damagedId = std::stoi(testsupport::QueryHistoryValue(history, L"select skype_id" + ofNewest));
    const long long conversation = std::stoll(testsupport::QueryHistoryValue(history, L"select conv_id" + ofNewest));
    const long long newestTime =
        std::stoll(testsupport::QueryHistoryValue(history, L"select max(skype_timestamp) from Messages"));
    testsupport::ScribbleMessagesCell(history, newest, testsupport::CellDamage::NullHeader);

    run.host = run.processes.Start(run.bin + wm::HOST_PROGRAM_NAME, run.bin);
    WaitUntil("the tray window", kStartMs, [&] {
        if (WaitForSingleObject(run.host, 0) == WAIT_OBJECT_0) throw StepFailure("Ostravey.exe ended");
        return TrayWindow() != nullptr;
    });
    const bool metAtStart = desktop::DialogOf(GetProcessId(run.host), L"Kelvarin") != nullptr;
    // The refill waits for the mirror's pause to end, so it copies only
    // after the window reloaded for the take-over, as it does behind a slow
    // copy: the window must show what the refill brings then.
    PausedMirror paused;
    if (!metAtStart) OpenHistoryWindowBySecondStart(run);
    // Told at once that the file was kept, then, once the salvage has ended,
    // what it took over and what it left behind.
    AnswerHostBox(run, L"kept unchanged as " + kept, L"12-damaged-cell-message", {});
    AnswerHostBox(run, L"was kept as " + kept, L"12-damaged-cell-taken-over",
                  {std::wstring(L" 1 damaged row could not be read.")});
    // A window reads the page of messages up to the clock's second, and the
    // run dates its messages ahead of the start: in a quick run the newest
    // ones are still ahead of the clock here.
    WaitUntil("the clock passing the newest message's time", kClockMs,
              [&] { return static_cast<long long>(std::time(nullptr)) > newestTime; });
    paused.Resume();

    // Every message once again, and no row made of the damaged cell.
    std::vector<long long> held;
    try {
        WaitUntil("the salvaged and refilled history", kMirrorMs, [&] {
            held = run.HistoryNumbers(L"select skype_id from Messages order by skype_id");
            return held == before;
        });
    } catch (const StepFailure& failure) {
        throw StepFailure(failure.what() + (": " + std::to_string(held.size()) + " message rows for " +
                                            std::to_string(before.size()) + " messages"));
    }
    const long long junk = run.HistoryNumber(L"select count(*) from Messages where skype_id is null");
    if (junk != 0) throw StepFailure(std::to_string(junk) + " message rows without a messenger id");
    std::printf("  the damaged cell met %s; %zu messages held again\n",
                metAtStart ? "at the start" : "by the history window", held.size());

    // Met at the start, the damage was repaired before any window opened:
    // the window opened now shows what the refill brought back as well.
    if (metAtStart) OpenHistoryWindowBySecondStart(run);
    ExpectRefilledMessagesDrawn(run, conversation, damagedId);

    // As the step found it: the host without its history window.
    if (HWND frame = HistoryWindow::FindFrame(GetProcessId(run.host))) {
        PostMessageW(frame, WM_CLOSE, 0, 0);
        WaitUntil("the history window closing", kUiMs,
                  [&] { return HistoryWindow::FindFrame(GetProcessId(run.host)) == nullptr; });
    }
}

}  // namespace

void WriteMessengerAccounts(Run& run) {
    run.messenger.WriteAccounts();
    const long long messages = run.messenger.Count(Messenger::kOwner, "select count(*) from Messages");
    if (messages < 3000) throw StepFailure("the first account's main.db holds " + std::to_string(messages) + " messages");
}

void InstallAndFirstStart(Run& run) {
    if (std::filesystem::exists(std::filesystem::path(run.messenger.AccountFolder(Messenger::kOwner) + L"Kelvarin")))
        throw StepFailure("the made-up profile already holds Kelvarin files");

    run.host = run.processes.Start(run.bin + wm::HOST_PROGRAM_NAME, run.bin);
    bool splashSeen = false;
    WaitUntil("the tray window \"KelvarinTrayWindow\"", kStartMs, [&] {
        splashSeen = splashSeen || FindWindowW(L"SplashWnd", nullptr) != nullptr;
        if (WaitForSingleObject(run.host, 0) == WAIT_OBJECT_0) throw StepFailure("Ostravey.exe ended at its first start");
        return TrayWindow() != nullptr;
    });
    WaitUntil("the history database " + Narrow(run.HistoryDb()), kStartMs, [&] {
        splashSeen = splashSeen || FindWindowW(L"SplashWnd", nullptr) != nullptr;
        return run.HistoryNumber(L"select count(*) from Conversations") >= 0;
    });
    // The first copy takes the five days before the newest message, with a body.
    const long long expected = run.messenger.RecentCopied();
    WaitUntil("the first copy of " + std::to_string(expected) + " recent messages", kMirrorMs,
              [&] { return run.HistoryNumber(L"select count(*) from Messages") == expected; });
    if (HasMessage(run, run.messenger.OldRecentId()))
        throw StepFailure("the first copy took a message from before its five-day window");
    ExpectHistoryText(run, L"select displayname from Conversations where skype_id = " + Decimal(Messenger::kDialogId),
                      L"Zo\u00EB \"Z\" O'Brien", "the dialog's name in the history");
    ExpectHistoryText(run, L"select displayname from Conversations where skype_id = " + Decimal(Messenger::kGroupId),
                      L"Caf\u00E9 'Crew' \u2014 \u0414\u0440\u0443\u0437\u044C\u044F", "the group's name in the history");
    std::printf("  splash window %s\n", splashSeen ? "seen" : "not caught (the database was made quickly)");
}

void LiveMirror(Run& run) {
    const Messenger& m = run.messenger;
    const std::int64_t single = m.Append(Messenger::kDialogId, "Live: are you there?", m.Now());
    WaitUntil("message " + std::to_string(single) + " (one commit) in the history", kMirrorMs,
              [&] { return HasMessage(run, single); });

    const std::int64_t last = m.AppendBurst(Messenger::kGroupId, 5, m.Now() + 1);
    WaitUntil("the burst of 5 messages up to " + std::to_string(last) + " in the history", kMirrorMs, [&] {
        return run.HistoryNumber(L"select count(*) from Messages where skype_id between " + Decimal(last - 4) +
                                 L" and " + Decimal(last)) == 5;
    });

    // Delivered late: a later id with a time older than the newest copied.
    const std::int64_t late = m.Append(Messenger::kDialogId, "Late: written on the train", m.Now() - 1800);
    WaitUntil("the late message " + std::to_string(late) + " (older time) in the history", kMirrorMs,
              [&] { return HasMessage(run, late); });

    // The recent-conversations menu is read from the history when it opens.
    OpenTrayMenu(run);
    run.screenshots.Take(L"02-live-mirror-tray-menu");
    CloseTrayMenu(run);
}

void SecondStart(Run& run) {
    HANDLE second = run.processes.Start(run.bin + wm::HOST_PROGRAM_NAME, run.bin);
    const DWORD code = WaitForExit("the second Ostravey.exe ending at once", second, kUiMs);
    if (code != 0) throw StepFailure("the second Ostravey.exe ended with " + std::to_string(code));
    if (WaitForSingleObject(run.host, 0) == WAIT_OBJECT_0) throw StepFailure("the first Ostravey.exe ended too");
    if (!TrayWindow()) throw StepFailure("the tray window went away after the second start");
    // The first instance opens its history window instead.
    HistoryWindow::Wait(GetProcessId(run.host), 20000);
}

void DamagedHistory(Run& run) {
    // The host stops. While it is away the messenger prunes its older
    // messages and a page of the history's messages is scribbled over.
    QuitFromTray(run);
    const std::wstring history = run.HistoryDb();
    const std::wstring kept = history.substr(0, history.size() - 3) + L".damaged.db";
    const std::wstring mainDb = run.messenger.MainDbPath(Messenger::kOwner);
    const auto before = testsupport::QueryHistoryDb(history, L"select id, skype_id from Messages where skype_id is not null");
    // A conversation cleared before the damage (the browse steps clear the
    // group) keeps its messages marked deleted and stays gone.
    const std::wstring group = std::to_wstring(Messenger::kGroupId);
    const bool groupCleared = run.HistoryNumber(L"select count(*) from Conversations where skype_id = " + group) == 0;
    const long long lost = testsupport::ScribbleFirstMessagesLeaf(history);
    std::set<long long> readable;
    for (const auto& row : before)
        if (std::stoll(row.at(0)) > lost) readable.insert(std::stoll(row.at(1)));
    // Half of what the history could still read is gone from main.db: only
    // the kept file holds it now.
    const long long pruneUpTo = *std::next(readable.begin(), static_cast<std::ptrdiff_t>(readable.size() / 2));
    testsupport::ExecuteHistorySql(mainDb, L"delete from Messages where id <= " + Decimal(pruneUpTo));
    // What the mirror copies of main.db: messages with a body, of a known
    // conversation the user did not exclude.
    const std::vector<long long> copied = DatabaseNumbers(
        mainDb, L"select m.id from Messages m join Conversations c on c.id = m.convo_id where m.body_xml is not null "
                L"and length(m.body_xml) > 0");
    std::set<long long> expected(copied.begin(), copied.end());
    const auto excluded = testsupport::QueryHistoryDb(history, L"select name from UsersAllowHistory where is_allowed = 0");
    if (!excluded.empty()) throw StepFailure("the step expects no excluded conversation by now");
    expected.insert(readable.begin(), readable.end());
    const std::string bytes = testsupport::ReadFileBytes(history);

    run.host = run.processes.Start(run.bin + wm::HOST_PROGRAM_NAME, run.bin);
    // Told at once that the file was kept, then, once the salvage has ended,
    // how many messages it took over: two boxes, one after the other.
    AnswerHostBox(run, L"kept unchanged as " + kept, L"12-damaged-history-message",
              {L"The history database " + history + L" is damaged", L"A new history was started in its place"});
    AnswerHostBox(run, L"were taken over", L"12-damaged-history-taken-over",
              {L"The damaged history database " + history + L" was kept as " + kept,
               L" " + Decimal(static_cast<long long>(readable.size())) +
                   L" messages that could still be read in it were taken over"});
    if (!TrayWindow()) WaitUntil("the tray window", kStartMs, [] { return TrayWindow() != nullptr; });
    if (testsupport::ReadFileBytes(kept) != bytes) throw StepFailure("the kept file " + Narrow(kept) + " is not the damaged file byte for byte");

    // Salvaged and refilled without a new message: every message readable in
    // the kept file and every message of main.db, each once.
    std::vector<long long> held, missing, twice;
    try {
        WaitUntil("the salvaged and refilled history", kMirrorMs, [&] {
            held = run.HistoryNumbers(L"select skype_id from Messages where skype_id is not null order by skype_id");
            missing.clear();
            std::set_difference(expected.begin(), expected.end(), held.begin(), held.end(),
                                std::back_inserter(missing));
            return missing.empty();
        });
    } catch (const StepFailure& failure) {
        throw StepFailure(failure.what() + (": missing " + ListedIds(missing)));
    }
    for (size_t i = 1; i < held.size(); ++i)
        if (held[i] == held[i - 1]) twice.push_back(held[i]);
    if (!twice.empty()) throw StepFailure("messages held twice: " + ListedIds(twice));
    std::printf("  %zu messages taken over from the kept file, %zu held in all\n", readable.size(), held.size());

    const long long junk = run.HistoryNumber(L"select count(*) from Messages where skype_id is null");
    if (junk != 0) throw StepFailure(std::to_string(junk) + " message rows without a messenger id");

    const std::int64_t id = run.messenger.Append(Messenger::kDialogId, "After the damage", run.messenger.Now() + 40);
    WaitUntil("message " + std::to_string(id) + " in the fresh history", kMirrorMs, [&] { return HasMessage(run, id); });
    if (groupCleared &&
        (run.HistoryNumber(L"select count(*) from Conversations where skype_id = " + group) != 0 ||
         run.HistoryNumber(L"select count(*) from Messages where conv_id = " + group + L" and isdeleted is null") != 0))
        throw StepFailure("the group cleared before the damage is back after the salvage and the refill");

    DamagedCellMetByTheWindow(run);
}

void QuitFromTray(Run& run) {
    OpenTrayMenu(run);
    ChooseLastTrayMenuItem(run);  // Exit
    WaitForExit("Ostravey.exe ending after Exit in the tray menu", run.host, 10000);
    std::wstring running;
    try {
        WaitUntil("every program of the run ending", kUiMs, [&] { return (running = run.processes.Running(run.bin)).empty(); });
    } catch (const StepFailure& failure) {
        throw StepFailure(failure.what() + (": still running " + Narrow(running)));
    }
    for (const std::wstring& file : {run.HistoryDb(), run.messenger.MainDbPath(Messenger::kOwner)}) {
        HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            throw StepFailure("cannot open " + Narrow(file) + " alone after Exit (error " + std::to_string(GetLastError()) + ")");
        CloseHandle(handle);
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(run.temp))) {
        if (entry.path().extension() == L".dmp") throw StepFailure("a crash dump was written: " + Narrow(entry.path().wstring()));
    }
}

}  // namespace e2e
