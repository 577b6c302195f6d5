#pragma once
#include <string>
#include <vector>

struct SqliteFunctions;

// The note a fresh history keeps of the damaged files whose readable rows
// are still to be taken over into it: written when the fresh history is put
// in place, removed with the take-over's commit, so a salvage the end of the
// process cut short is found at the next open. A table of its own beside the
// history's; the schema's version stays as it is. Each note goes with its
// guard (SalvageGuards.h): both are written, and removed, in one
// transaction.

// Notes each of `kept` in the store's open history (the caller holds
// DbLock, or nothing else runs statements yet), and that its exclusions and
// deletion marks are still to come (SalvageGuards.h): the mirror copies
// nothing into the history until the take-over has released them. All in
// one commit; false when it could not be written.
bool NotePendingSalvages(const std::vector<std::wstring>& kept);

// The statements of those notes, for a history not open in the store.
std::wstring PendingSalvageNotes(const std::wstring& kept);

// The kept files noted in the store's open history, oldest first.
std::vector<std::wstring> PendingSalvages();

// Whether the store's open history notes `kept`.
bool IsSalvagePending(const std::wstring& kept);

// The kept files noted in the history file at `path`, read as an
// unchangeable file (a damaged history set aside: what can be read of its
// notes, nothing where they cannot be read).
std::vector<std::wstring> PendingSalvagesIn(const SqliteFunctions& sqlite, const std::wstring& path);

// The statements that let the mirror copy into the fresh history again:
// run by the salvage once the exclusions and deletion marks of `kept` are in.
std::wstring SalvageGuardsRelease(const std::wstring& kept);

// The statements that remove the note of `kept` and its guard, the guard
// first: run by the salvage in the fresh history together with its commit,
// as one whole (SalvageSteps::withTheCommit).
std::wstring PendingSalvageRemoval(const std::wstring& kept);

// Removes the note of `kept` and its guard from the store's open history,
// in one transaction; false when they could not be removed.
bool DropPendingSalvage(const std::wstring& kept);

// Removes from the store's open history each guard whose note is gone (a
// removal that failed half way): for the store's open.
void DropGuardsWithoutNotes();
