#pragma once
#include <cstdint>
#include <string>

struct SalvageOutcome;

// Where a damaged history file is kept: beside it, "tovralin.damaged.db",
// then "tovralin.damaged-2.db" and so on for number 2, 3, ...
std::wstring KeptDamagedPath(const std::wstring& path, int number);

// The history file at `path` is damaged (`reason` completes "... is
// damaged: "). Under the store's lock: closes the store, keeps the file
// untouched under the first free KeptDamagedPath (its journal files with
// it; the name written down first, SetAsideRecord.h), opens a fresh history at `path` with the library of `folder` and
// notes in it the salvage to come (PendingSalvage.h). Then, on a thread of
// its own (SalvageThread.h), tells the user at once that the file was kept
// and takes over what can be read in it (HistorySalvage.h), with the mirror
// held meanwhile (history_salvage_hold); then lets the mirror refill and
// tells the user how many messages were taken over. Nothing is deleted or
// overwritten; when the file cannot be renamed (another program keeps it
// open past a short wait), or the fresh history cannot be made, the store
// stays closed, so nothing is written into it (a file that could not be
// renamed is marked for the mirror too: DamagedHistoryMark.h, or where it
// cannot be, held from the mirror by its path). The salvages the file set
// aside still noted (itself a fresh history) are noted in the new one too
// and taken over into it first. True when the fresh history is open.
bool SetAsideDamagedHistory(const std::wstring& path, const std::wstring& folder, const std::wstring& reason);

// The same for damage a statement met in the store's open file at `path`
// through the store's open number `open` (HistoryConnection::opens), unless
// the store has been closed or opened again since (on another file, or on a
// fresh history at the same path): then nothing is moved, opened or told,
// and it returns false.
bool SetAsideDamagedOpenHistory(const std::wstring& path, const std::wstring& folder, const std::wstring& reason,
                                std::uint64_t open);

// Reads every page of the store's open history file (without holding the
// store's lock meanwhile) and sets it aside as above when it is damaged.
// For a word from elsewhere (the server's mirror) that the file is damaged.
// True when it was set aside.
bool SetAsideOpenHistoryIfDamaged();

// Takes over, as above, what the end of the process kept from being taken
// over: the kept files noted in the store's open history, and those of a
// set-aside the end came to before the fresh history noted them (noted
// now). A noted file that
// is gone is told and its note dropped; a guard whose note is gone is
// dropped (SalvageGuards.h). For the store's open.
void FinishCutShortSalvages();

// Whether a set-aside of the history at `path` was cut short before the
// fresh history noted its take-over (SetAsideRecord.h): FinishCutShortSalvages
// notes and takes it over. For a hold of the mirror from before the open.
bool HasSetAsidesCutShort(const std::wstring& path);

// The same while the store runs, for the mirror's word that a guard holds
// it (salvage_guards::RaiseTakeUpAgain): each noted salvage that is not
// under way (one left unfinished) is taken up again, one run at a time per
// kept file; the user is told only once one has gone in.
void TakeUpPendingSalvagesAgain();

// The notice's sentence on what the salvage took over: how many messages of
// the kept file the history holds, or that it could not be taken over or
// written (and why), that what a failure left behind is taken over at the
// next start, and how many damaged rows were left behind.
std::wstring TakenOverText(const SalvageOutcome& salvaged);
