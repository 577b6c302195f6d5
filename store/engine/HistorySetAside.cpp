#include "HistorySetAside.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "DamagedHistoryMark.h"
#include "DbCriticalSection.h"
#include "FileIdentity.h"
#include "HistoryConnection.h"
#include "HistoryFileCheck.h"
#include "HistoryNotices.h"
#include "HistoryRefillSignal.h"
#include "HistorySalvage.h"
#include "HistorySalvageHold.h"
#include "NumberText.h"
#include "OnScopeExit.h"
#include "PendingSalvage.h"
#include "SalvageThread.h"
#include "SchemaUpgrade.h"
#include "Seams.h"
#include "SetAsideRecord.h"
#include "StoreSeams.h"
#include "SystemErrorText.h"
#include "TakeUpSchedule.h"
#include "Trace.h"

namespace {

// Files SQLite keeps beside a database; a hot journal left beside the fresh
// file would be rolled back into it.
constexpr const wchar_t* kCompanions[] = {L"-journal", L"-wal", L"-shm"};
// Another connection (the mirror's, between two statements) may hold the
// file open for a moment: waited for this many times 100 ms.
constexpr int kRenameRetries = 50;
constexpr int kMaxKeptNumber = 1000;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsSharingError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Renames without ever replacing a file; ERROR_SUCCESS or the last error.
DWORD RenameWaiting(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return ERROR_SUCCESS;
        const DWORD error = GetLastError();
        if (!IsSharingError(error) || attempt == kRenameRetries) return error;
        seams::RetryPause(100);
    }
}

// Undoes one rename of a set that could not move whole. Should that fail
// too, the log says where the file stays: nothing else would.
void MoveBack(const std::wstring& kept, const std::wstring& path) {
    const DWORD error = RenameWaiting(kept, path);
    if (error != ERROR_SUCCESS)
        PluginTraceW(L"\"%ls\" could not be moved back to \"%ls\": error %lu", kept.c_str(), path.c_str(), error);
}

// Moves the file and its companions to the first free kept name; the kept
// path, or empty with `error` set (everything then stays where it was).
std::wstring KeepAside(const std::wstring& path, DWORD& error) {
    for (int number = 1; number <= kMaxKeptNumber; ++number) {
        const std::wstring kept = KeptDamagedPath(path, number);
        bool taken = Exists(kept);
        for (const wchar_t* companion : kCompanions) taken = taken || Exists(kept + companion);
        if (taken) continue;
        // Written down first: a process ended after the move still finds the
        // kept file to take over. Without it the file is moved all the same,
        // as nothing may be written into it where it is.
        set_aside_record::Write(kept);
        seams::ObserveSetAsideStep(seams::SetAsideStep::Recorded);
        error = RenameWaiting(path, kept);
        if (error != ERROR_SUCCESS) set_aside_record::Remove(kept);
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;  // appeared meanwhile
        if (error != ERROR_SUCCESS) return {};
        std::vector<const wchar_t*> moved;
        for (const wchar_t* companion : kCompanions) {
            if (!Exists(path + companion)) continue;
            error = RenameWaiting(path + companion, kept + companion);
            if (error != ERROR_SUCCESS) {
                // The set belongs together: the database and the companions
                // that moved go back beside the one that could not.
                for (const wchar_t* back : moved) MoveBack(kept + back, path + back);
                MoveBack(kept, path);
                if (!Exists(kept)) set_aside_record::Remove(kept);
                return {};
            }
            moved.push_back(companion);
        }
        return kept;
    }
    error = ERROR_FILE_EXISTS;
    return {};
}

}  // namespace

namespace {

// `path` with `infix` before its extension.
std::wstring BeforeExtension(const std::wstring& path, const std::wstring& infix) {
    const size_t separator = path.find_last_of(L"\\/");
    const size_t dot = path.find_last_of(L'.');
    const bool hasExtension = dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator);
    const std::wstring stem = hasExtension ? path.substr(0, dot) : path;
    const std::wstring extension = hasExtension ? path.substr(dot) : L"";
    return stem + infix + extension;
}

}  // namespace

std::wstring KeptDamagedPath(const std::wstring& path, int number) {
    return BeforeExtension(path, L".damaged" + (number > 1 ? L"-" + std::to_wstring(number) : std::wstring()));
}

namespace {

// What the part of a set-aside under the store's lock did.
struct SetAside {
    std::wstring kept;  // empty: the file stayed where it was
    DWORD error = ERROR_SUCCESS;
    bool opened = false;  // a fresh history opened in its place
    bool fresh = false;   // ... and its tables were made: it is the store's history now
    // The mirror copies nothing into the history until the salvage has ended.
    std::shared_ptr<history_salvage_hold::Hold> hold;
    // A file that stayed where it was is kept from the mirror.
    bool mirrorKeptOut = true;
    // Kept files whose salvage the file set aside still noted: noted in the
    // fresh history too, and taken over into it before `kept`.
    std::vector<std::wstring> carried;
    // ... and those of them no longer there: told, not noted.
    std::vector<std::wstring> carriedGone;
};

// The holds that keep the mirror off damaged files the store could neither
// set aside nor mark, by path (another history, another account's, is not
// held): let go only once the file there is set aside (a later open found
// it again), as the user is told.
class HoldsOfUnmarkedFiles {
public:
    void Keep(const std::wstring& path, history_salvage_hold::PathHold hold) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held.emplace_back(path, std::move(hold));
    }
    void LetGo(const std::wstring& path) {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto atPath = [&path](const auto& held) { return held.first == path; };
        m_held.erase(std::remove_if(m_held.begin(), m_held.end(), atPath), m_held.end());
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::wstring, history_salvage_hold::PathHold>> m_held;
};

HoldsOfUnmarkedFiles& UnmarkedFiles() {
    static HoldsOfUnmarkedFiles holds;
    return holds;
}

// The kept files whose salvage this process has started and not ended: the
// fresh history notes them too, and an open that finds the note (the open
// whose statements met the damage), or the mirror's word that it is held,
// must not start a second one.
class SalvagesUnderWay {
public:
    bool Begin(const std::wstring& kept) {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_kept.insert(kept).second;
    }
    void End(const std::wstring& kept) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_kept.erase(kept);
    }

private:
    std::mutex m_lock;
    std::set<std::wstring> m_kept;
};

SalvagesUnderWay& UnderWay() {
    static SalvagesUnderWay underWay;
    return underWay;
}

// Which of the files a damaged history at `path` is kept as `noted` names,
// spelt as the set-aside writes it; empty for none: a note read from a
// damaged file is trusted no further, so no other file (another account's
// history, anything on another drive) is ever read into this history.
std::wstring KeptFileOf(const std::wstring& path, const std::wstring& noted) {
    for (int number = 1; number <= kMaxKeptNumber; ++number) {
        std::wstring kept = KeptDamagedPath(path, number);
        if (CompareStringOrdinal(noted.c_str(), -1, kept.c_str(), -1, TRUE) == CSTR_EQUAL) return kept;
    }
    return {};
}

bool IsKeptFileOf(const std::wstring& path, const std::wstring& noted) { return !KeptFileOf(path, noted).empty(); }

// The kept files of the history at `path` whose set-aside was written down
// and whose take-over is not noted or done yet: a process ended between the
// move and the note left them so (or the fresh history could not be made).
// A record whose file never moved (the end came before) is removed.
std::vector<std::wstring> SetAsidesCutShort(const std::wstring& path) {
    std::vector<std::wstring> kept;
    for (const std::wstring& found : set_aside_record::Recorded(BeforeExtension(path, L".damaged*"))) {
        std::wstring recorded = KeptFileOf(path, found);
        if (recorded.empty()) continue;
        if (Exists(recorded))
            kept.push_back(std::move(recorded));
        else
            set_aside_record::Remove(recorded);
    }
    return kept;
}

bool Contains(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Notes in the store's open history, at `path`, each kept file of a
// set-aside cut short before its note, with the salvages that file itself
// still noted (as a set-aside carries them); their records go once the
// notes are in. The caller holds DbLock.
void NoteSetAsidesCutShort(const std::wstring& path) {
    const std::vector<std::wstring> recorded = SetAsidesCutShort(path);
    if (recorded.empty()) return;
    const std::vector<std::wstring> noted = PendingSalvages();
    std::vector<std::wstring> toNote;
    for (const std::wstring& kept : recorded) {
        if (Contains(noted, kept)) continue;  // the end came after the note
        for (std::wstring& carried : PendingSalvagesIn(TheHistoryConnection().functions, kept))
            if (IsKeptFileOf(path, carried) && !Contains(noted, carried) && !Contains(toNote, carried))
                toNote.push_back(std::move(carried));
        if (!Contains(toNote, kept)) toNote.push_back(kept);
    }
    for (const std::wstring& kept : toNote) PluginTraceW(L"The set-aside as \"%ls\" was cut short", kept.c_str());
    if (!toNote.empty() && !NotePendingSalvages(toNote)) {
        // The records stay: the next open tries again.
        PluginTraceW(L"The history could not note the take-overs of set-asides cut short");
        return;
    }
    for (const std::wstring& kept : recorded) set_aside_record::Remove(kept);
}

SetAside SetAsideLocked(const std::wstring& path, const std::wstring& folder, const std::wstring& reason) {
    SetAside done;
    // Before the rename: a copy of the mirror that opened the file earlier
    // either finds the hold or keeps the rename waiting until it has ended,
    // so none writes into the fresh file before the salvage's commit.
    done.hold = std::make_shared<history_salvage_hold::Hold>();
    // No other thread of the store reads or writes while the file changes.
    DbLock lock;
    PluginTraceW(L"History database \"%ls\" is damaged: %ls", path.c_str(), reason.c_str());
    CloseHistoryDb();
    done.kept = KeepAside(path, done.error);
    if (done.kept.empty()) {
        // Marked while the hold still keeps the mirror out: it writes
        // nothing into the file either while the file stays here.
        if (!damaged_history_mark::Mark(path)) {
            PluginTraceW(L"The damaged history database \"%ls\" could not be marked for the mirror", path.c_str());
            history_salvage_hold::PathHold held(path);
            done.mirrorKeptOut = held.Active();
            if (done.mirrorKeptOut) UnmarkedFiles().Keep(path, std::move(held));
        }
        return done;
    }
    seams::ObserveSetAsideStep(seams::SetAsideStep::Moved);
    // The new hold keeps the mirror out from here on.
    UnmarkedFiles().LetGo(path);
    OpenHistoryDb(path, folder);
    done.opened = IsHistoryDbOpen();
    if (done.opened) {
        seams::ObserveSetAsideStep(seams::SetAsideStep::FreshOpened);
        MakeFreshHistorySchema(folder);
        done.fresh = HistorySchemaMade();
    }
    if (done.opened && !done.fresh) {
        // A history without its tables is no place for new messages.
        PluginTraceW(L"The fresh history database \"%ls\" could not be made", path.c_str());
        CloseHistoryDb();
    }
    if (!done.fresh) return done;
    seams::ObserveSetAsideStep(seams::SetAsideStep::FreshMade);
    // Salvages the file set aside was still to finish are taken over into
    // the fresh history too: their notes would go with it.
    for (std::wstring& noted : PendingSalvagesIn(TheHistoryConnection().functions, done.kept)) {
        if (noted == done.kept) continue;
        if (!IsKeptFileOf(path, noted)) {
            PluginTraceW(L"A note of the damaged history names no file kept beside it: \"%ls\"", noted.c_str());
            continue;
        }
        (Exists(noted) ? done.carried : done.carriedGone).push_back(std::move(noted));
    }
    // So are those of set-asides cut short before their note, which no
    // history names.
    std::vector<std::wstring> recorded = SetAsidesCutShort(path);
    for (const std::wstring& cutShort : recorded)
        if (cutShort != done.kept && !Contains(done.carried, cutShort)) done.carried.push_back(cutShort);
    // Noted before the salvage starts, so a process that ends meanwhile
    // finishes it at the next open.
    std::vector<std::wstring> noted = done.carried;
    noted.push_back(done.kept);
    if (NotePendingSalvages(noted)) {
        seams::ObserveSetAsideStep(seams::SetAsideStep::Noted);
        recorded.push_back(done.kept);
        for (const std::wstring& kept : recorded) set_aside_record::Remove(kept);
    } else {
        // The records stay, so a process ended meanwhile still takes them
        // over at the next open.
        PluginTraceW(L"The fresh history could not note the salvage from \"%ls\"", done.kept.c_str());
    }
    // Begun here, under the lock the notes were written under: whoever reads
    // them takes none of them up a second time.
    for (auto it = done.carried.begin(); it != done.carried.end();)
        it = UnderWay().Begin(*it) ? it + 1 : done.carried.erase(it);
    UnderWay().Begin(done.kept);
    return done;
}

}  // namespace

namespace {

// What kept a take-over from going in, in brackets; empty where unknown.
std::wstring Because(const SalvageOutcome& salvaged) {
    return salvaged.unfinishedWhy.empty() ? L"" : L" (" + salvaged.unfinishedWhy + L")";
}

}  // namespace

std::wstring TakenOverText(const SalvageOutcome& salvaged) {
    const std::int64_t messages = salvaged.messages;
    // Left unfinished before its exclusions and deletion marks are in, the
    // take-over is asked for again by the mirror each time it would copy
    // (TakeUpPendingSalvagesAgain); after, the rest waits for the next open.
    const std::wstring again = L"tried again while Kelvarin runs, until it is in.";
    const std::wstring later = salvaged.guardsIn ? L"it is taken over when Kelvarin next starts." : L"it is " + again;
    std::wstring text;
    if (salvaged.writeRefused && messages == 0) {
        // Nothing went in: no count of messages, which would read as if
        // nothing could be read.
        text = L"What could still be read in it could not be written into the new history: " +
               history_damage_signal::ReasonText(*salvaged.writeRefused) + L".";
    } else if (salvaged.unfinished && messages == 0) {
        text = L"What could still be read in it could not be taken over into the new history now" + Because(salvaged) +
               L": " + later;
    } else if (!salvaged.ran) {
        return L"What could still be read in it could not be taken over into the new history.";
    } else {
        text = messages == 1 ? L"1 message that could still be read in it was taken over into the new history."
                             : Int64ToText(messages) +
                                   L" messages that could still be read in it were taken over into the new history.";
        if (salvaged.writeRefused)
            text += L" The rest could not be written into it: " +
                    history_damage_signal::ReasonText(*salvaged.writeRefused) + L".";
        else if (salvaged.unfinished)
            text += L" The rest could not be taken over now" + Because(salvaged) + L": " + later;
    }
    // The fresh history's own note keeps the mirror out until then.
    if (!salvaged.guardsIn && (salvaged.unfinished || salvaged.writeRefused)) {
        if (!salvaged.unfinished) text += L" It is " + again;
        text += L" Until then, no new messages are copied into the new history.";
    }
    const std::int64_t damaged = salvaged.damagedRows;
    if (damaged == 1) text += L" 1 damaged row could not be read.";
    if (damaged > 1) text += L" " + Int64ToText(damaged) + L" damaged rows could not be read.";
    return text;
}

namespace {

// How a salvage came to be started, which says how it is told.
enum class TakenUp {
    SetAside,  // its file was set aside just now
    Carried,   // noted in a fresh history that was set aside in its turn
    AtOpen,    // noted in the history the store opened
    Again,     // noted, and the mirror found itself held by its guard
};

std::wstring TakenUpLead(const std::wstring& kept, TakenUp how) {
    const std::wstring lead = L"Taking over what could still be read in the damaged history database kept as " + kept;
    if (how == TakenUp::AtOpen) return lead + L" was cut short when Kelvarin last ended and was taken up again now. ";
    return lead + L" was taken up again now. ";
}

// On the salvage's own thread, once every salvage started before has ended:
// what can be read in the kept file goes into the fresh history at `path`,
// the mirror is let go and asked to add main.db's newer messages at once,
// and the user is told how many were taken over (`lead` names the file). A
// take-over asked for again is told only once it has gone in: the box that
// said it was left unfinished stays true meanwhile. `announce`, told first
// and at once, says what happened to the file. The caller has begun it
// (UnderWay).
void StartBegunSalvage(const std::wstring& path, const std::wstring& folder, const std::wstring& kept,
                       std::shared_ptr<history_salvage_hold::Hold> hold, TakenUp how, std::function<void()> announce,
                       const std::wstring& lead) {
    StartSalvageThread(std::move(announce), [path, folder, kept, hold, how,
                                             lead](const std::function<bool()>& stopped) {
        const OnScopeExit ended([&kept] { UnderWay().End(kept); });
        // One taken up from its note runs only while the note is there: the
        // run that read it may have finished it since.
        if ((how == TakenUp::AtOpen || how == TakenUp::Again) && !IsSalvagePending(kept)) {
            TheTakeUpSchedule().Ended(kept);
            hold->Release();
            return;
        }
        const SalvageOutcome salvaged =
            SalvageWithLibraryOf(folder, kept, path, {PendingSalvageRemoval(kept), SalvageGuardsRelease(kept), stopped});
        // A failure waits longer before each next try; a stop is no failure.
        if (salvaged.ran && !salvaged.unfinished && !salvaged.writeRefused) {
            TheTakeUpSchedule().Ended(kept);
            // Left where the note could not be written: nothing more to do.
            set_aside_record::Remove(kept);
        } else if (!stopped())
            TheTakeUpSchedule().Failed(kept);
        // Until the exclusions and deletion marks are in, the fresh history's
        // own note keeps the mirror out (SalvageGuards.h), also after a stop.
        hold->Release();
        // A salvage that committed just as the shutdown came is told: its
        // note went with the commit, so no later open would.
        if (!salvaged.ran && stopped()) {
            // The note stays in the fresh history: the next open finishes it.
            PluginTraceW(L"The salvage from \"%ls\" was cut short by the store's shutdown", kept.c_str());
            return;
        }
        // What main.db holds is copied once the take-over has run: a copy
        // before would bring back messages whose rows are still to come.
        if (salvaged.ran && !salvaged.unfinished) history_refill_signal::Raise(path);
        if (how == TakenUp::Again && (!salvaged.ran || salvaged.unfinished || salvaged.writeRefused)) {
            PluginTraceW(L"The salvage from \"%ls\" taken up again is still unfinished", kept.c_str());
            return;
        }
        // The windows reload what they show, taken-over messages included.
        TellUserAboutHistory({lead + TakenOverText(salvaged), true});
    });
}

void TellKeptFileGone(const std::wstring& path, const std::wstring& kept) {
    PluginTraceW(L"The damaged history database to be taken over is gone: \"%ls\"", kept.c_str());
    TellUserAboutHistory({L"What could still be read in a damaged history database was to be taken over into " +
                              path + L" from " + kept +
                              L", but that file is no longer there: nothing more is taken over from it.",
                          false});
}

// Outside the store's lock: the user is told what happened to the file,
// and the salvage starts on its own thread, after those it carried.
bool Conclude(const std::wstring& path, const std::wstring& folder, const std::wstring& reason, SetAside done) {
    const std::wstring said = L"The history database " + path + L" is damaged: " + reason + L".";
    if (done.kept.empty()) {
        PluginTraceW(L"The damaged history database could not be set aside: error %lu", done.error);
        const std::wstring why = L"\n\nIt could not be set aside (" + ErrorText(done.error) + L")";
        TellUserAboutHistory({said + why +
                                  (done.mirrorKeptOut
                                       ? L", so nothing is written into it: the history stays closed until "
                                         L"Kelvarin starts again."
                                       : L". The history stays closed until Kelvarin starts again, but new "
                                         L"messages may still be copied into the damaged file until then."),
                              true});
        return false;
    }
    PluginTraceW(L"Damaged history database kept as \"%ls\"", done.kept.c_str());
    const std::wstring keptText = said + L"\n\nIt is kept unchanged as " + done.kept + L".";
    if (!done.fresh) {
        TellUserAboutHistory({keptText +
                                  (done.opened ? L" A new history could not be made in its place (its tables could "
                                                 L"not be written)"
                                               : L" A new history could not be opened in its place") +
                                  L", so nothing is written: the history stays closed until Kelvarin starts again.",
                              true});
        return false;
    }
    const HistoryNotice announced{keptText + L" A new history was started in its place: new messages are kept "
                                             L"there, and Options > Import copies the messenger's history into it "
                                             L"again.",
                                  true};
    for (const std::wstring& gone : done.carriedGone) TellKeptFileGone(path, gone);
    for (const std::wstring& carried : done.carried) {
        PluginTraceW(L"Taking the salvage from \"%ls\" over into the next fresh history", carried.c_str());
        StartBegunSalvage(path, folder, carried, std::make_shared<history_salvage_hold::Hold>(), TakenUp::Carried,
                          nullptr, TakenUpLead(carried, TakenUp::Carried));
    }
    StartBegunSalvage(path, folder, done.kept, std::move(done.hold), TakenUp::SetAside,
                      [announced] { TellUserAboutHistory(announced); },
                      L"The damaged history database " + path + L" was kept as " + done.kept + L". ");
    return true;
}

// Starts the salvage of each kept file the store's open history notes and
// this process is not salvaging already. A noted file that is gone is told
// and its note dropped.
void TakeUpNotedSalvages(TakenUp how) {
    std::wstring path, folder;
    std::uint64_t open = 0;
    {
        DbLock lock;
        const HistoryConnection& db = TheHistoryConnection();
        // A history only read (a newer Kelvarin's) keeps its note for it.
        if (!db.connection || db.queryOnly) return;
        path = db.databasePath;
        folder = db.libraryFolder;
        open = db.opens;
        if (how == TakenUp::AtOpen) NoteSetAsidesCutShort(path);
    }
    // A guard whose note is gone holds nothing; it goes at the open.
    if (how == TakenUp::AtOpen) DropGuardsWithoutNotes();
    const std::vector<std::wstring> noted = PendingSalvages();
    {
        // The lock was left meanwhile: notes read after the store closed, or
        // opened another history (an account switch on another thread), are
        // not those of the history at `path`.
        DbLock lock;
        const HistoryConnection& db = TheHistoryConnection();
        if (!db.connection || db.opens != open) return;
    }
    for (const std::wstring& kept : noted) {
        if (!UnderWay().Begin(kept)) continue;  // this process salvages it already
        if (!Exists(kept)) {
            UnderWay().End(kept);
            // Asked again while the note cannot be dropped, told only once.
            if (DropPendingSalvage(kept) || how != TakenUp::Again) TellKeptFileGone(path, kept);
            continue;
        }
        // The mirror asks on every copy it is held from; a take-over that
        // keeps failing is redone only as often as its schedule says.
        if (how == TakenUp::Again && !TheTakeUpSchedule().Due(kept)) {
            UnderWay().End(kept);
            continue;
        }
        PluginTraceW(how == TakenUp::AtOpen ? L"Finishing the salvage cut short from \"%ls\""
                                            : L"Taking up again the unfinished salvage from \"%ls\"",
                     kept.c_str());
        StartBegunSalvage(path, folder, kept, std::make_shared<history_salvage_hold::Hold>(), how, nullptr,
                          TakenUpLead(kept, how));
    }
}

}  // namespace

bool SetAsideDamagedHistory(const std::wstring& path, const std::wstring& folder, const std::wstring& reason) {
    return Conclude(path, folder, reason, SetAsideLocked(path, folder, reason));
}

namespace {

// Whether the store still reads the file at `path`; under DbLock. Between
// finding the damage and taking the lock again, the store may have been
// closed (a sign-out) or opened on another file, or the damage set aside
// by another thread: a set-aside then would move a file nobody reads and
// open a history after the close.
bool StillOpenAt(const std::wstring& path) {
    const HistoryConnection& db = TheHistoryConnection();
    return db.connection && db.databasePath == path;
}

}  // namespace

bool SetAsideDamagedOpenHistory(const std::wstring& path, const std::wstring& folder, const std::wstring& reason,
                                std::uint64_t open) {
    SetAside done;
    {
        DbLock lock;
        if (!StillOpenAt(path) || TheHistoryConnection().opens != open) return false;
        done = SetAsideLocked(path, folder, reason);
    }
    return Conclude(path, folder, reason, std::move(done));
}

bool SetAsideOpenHistoryIfDamaged() {
    std::wstring path, folder;
    {
        DbLock lock;
        const HistoryConnection& db = TheHistoryConnection();
        if (!db.connection) return false;
        path = db.databasePath;
        folder = db.libraryFolder;
    }
    FileIdentity checked;
    if (IdentifyFile(path, checked) != ERROR_SUCCESS) return false;
    const HistoryFileVerdict verdict = CheckHistoryFileWithStoreLibrary(path, HistoryCheckDepth::Thorough);
    if (!verdict.Damaged()) return false;
    SetAside done;
    {
        DbLock lock;
        // Only the file just checked is set aside: a query may have found the
        // damage meanwhile and put a fresh history there, or the store moved.
        FileIdentity now;
        if (!StillOpenAt(path) || IdentifyFile(path, now) != ERROR_SUCCESS || !(now == checked)) return false;
        done = SetAsideLocked(path, folder, verdict.reason);
    }
    return Conclude(path, folder, verdict.reason, std::move(done));
}

void FinishCutShortSalvages() { TakeUpNotedSalvages(TakenUp::AtOpen); }

bool HasSetAsidesCutShort(const std::wstring& path) {
    return !set_aside_record::Recorded(BeforeExtension(path, L".damaged*")).empty();
}

void TakeUpPendingSalvagesAgain() { TakeUpNotedSalvages(TakenUp::Again); }
