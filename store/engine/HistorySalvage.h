#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "HistoryDamageSignal.h"
#include "SqliteFunctions.h"

// What was taken over from a damaged history.
struct SalvageOutcome {
    // The kept file's messages the fresh history holds after the take-over
    // (deleted ones included: their mark is kept): those copied now and
    // those it held already, from an earlier run of the same salvage that
    // was cut short or the mirror's copy.
    std::int64_t messages = 0;
    // Rows of any table left in the kept file because they came back
    // damaged: without what our writers always write together (a message's
    // messenger id, body, a day and time of day that agree with its time, a
    // conversation and a contact of main.db or an author the kept file
    // names; a user's or
    // conversation's identity; ...; see SalvageRowChecks.h), with a value of
    // another type than its column's, or unreadable in themselves. Rows on
    // pages that cannot be read at all are not counted: nothing says how
    // many there were.
    std::int64_t damagedRows = 0;
    // The fresh history refused a write (a full disk, ...), and why: what
    // was to be written then is not there.
    std::optional<history_damage_signal::WriteFailure> writeRefused;
    // The take-over met a failure that is neither damage nor a refused write
    // (the fresh history busy past the wait, a lookup that failed, a file
    // that did not open): what it copied stays, the note that the salvage
    // is to come stays too, and the next open takes it up again.
    bool unfinished = false;
    // For the user, what held it (the kept file or the fresh history held
    // by another program, ...); empty where nothing says.
    std::wstring unfinishedWhy;
    // The kept file's exclusions and deletion marks are in the fresh history
    // (committed) and SalvageSteps::withTheGuards ran: the mirror may copy
    // into it without bringing back what the user excluded or deleted.
    bool guardsIn = false;
    // Read through SQLite's recovery interface rather than table by table.
    bool recovered = false;
    // The copy was made (false: the library, the fresh history or the kept
    // file could not be opened, or the copy was not committed).
    bool ran = false;
    // Milliseconds spent in SQLite's recovery of the kept file and in the
    // copy into the fresh history (to its commit), for the benchmark.
    double recoverMs = 0;
    double takeOverMs = 0;
};

// How long a salvage's write waits for another connection's lock on the
// fresh history (the store's own connection may write a bookmark meanwhile)
// before the take-over is left unfinished.
constexpr int kSalvageLockWaitMs = 30000;

// What a caller adds to a salvage.
struct SalvageSteps {
    // Statements run in the fresh history together with the take-over:
    // inside its transaction just before the commit, or after the last table
    // where each statement commits by itself; also when the kept file turned
    // out to hold nothing readable; not when a write was refused or the
    // take-over was left unfinished. They go in whole or not at all; their
    // failure fails nothing else.
    std::wstring withTheCommit;
    // Statements run in the fresh history once the kept file's exclusions
    // and deletion marks are in it: right after its messages were taken
    // over, inside the take-over's transaction where it has one. Not when
    // the take-over ended before that. Their failure fails nothing else,
    // but leaves SalvageOutcome::guardsIn false.
    std::wstring withTheGuards;
    // Asked between the steps of the recovery, once the kept file was
    // recovered, between the rows and batches of a table read row by row,
    // and every few dozen rows inside the take-over's statements (on the
    // salvage's thread): true ends the salvage within moments, without
    // committing what its transaction or batch holds. Batches committed
    // before stay; a later salvage skips their rows.
    std::function<bool()> stopped;
};

// Copies every row still readable in the damaged history `kept` into the
// history at `fresh` (open and upgraded by the store already): users,
// conversations and their members, messages with their deletion marks,
// bookmarks and per-conversation permissions. Only rows that could have been
// written are taken over (see SalvageOutcome::damagedRows). A row the fresh
// history holds already (the same messenger id, bookmark or conversation
// name; a user by messenger id, an author who is no contact by name) is
// left as it is, so nothing is there twice, but a deletion mark of the kept
// file wins over an unmarked copy. A message the kept file marks deleted is
// kept as deleted whenever its messenger id reads, with what still reads of
// it, so that the mirror's refill copies nothing of it back. The exclusions
// are taken over first; SalvageSteps::withTheGuards then lets the mirror in. Authors who are no contact are numbered
// per file: a salvaged message names its author by the fresh history's id
// (an author missing there is added, with an id of its own where the kept
// one is taken). A message whose such author lost its Users row stays in the
// kept file, counted as damaged: its id names nobody in the fresh history
// and may name someone else there later (the mirror's refill brings the
// message back from main.db where that still holds it). Only a row that
// cannot be read is stepped past as damaged; any other failure ends the
// take-over unfinished (SalvageOutcome::unfinished). The kept file is only
// read, as an unchangeable file: it stays byte for byte. SQLite's recovery
// interface reads it first; where the library lacks it or it fails, the kept
// file's tables are read row by row, stepping past rows that cannot be read.
SalvageOutcome SalvageDamagedHistory(const SqliteFunctions& sqlite, const std::wstring& kept,
                                     const std::wstring& fresh, const SalvageSteps& steps = {});

// The same with a reference of its own on the sqlite3.dll of `folder` (the
// store's library) instead of the store's connection lock. Nothing is
// taken over when the library does not load.
SalvageOutcome SalvageWithLibraryOf(const std::wstring& folder, const std::wstring& kept, const std::wstring& fresh,
                                    const SalvageSteps& steps = {});

// The file as an SQLite URI that opens it read-only without locks or
// journal (immutable=1).
std::string ImmutableFileUri(const std::wstring& path);
