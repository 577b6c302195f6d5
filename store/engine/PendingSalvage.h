#pragma once
#include <string>
#include <vector>

// The note a fresh history keeps of the damaged files whose readable rows
// are still to be taken over into it: written when the fresh history is put
// in place, removed with the take-over's commit, so a salvage the end of the
// process cut short is found at the next open. A table of its own beside the
// history's; the schema's version stays as it is.

// Notes `kept` in the store's open history (the caller holds DbLock, or
// nothing else runs statements yet), and that its exclusions and deletion
// marks are still to come (SalvageGuards.h): the mirror copies nothing into
// the history until the take-over has released them. False when it could
// not be written.
bool NotePendingSalvage(const std::wstring& kept);

// The statements of those notes, for a history not open in the store.
std::wstring PendingSalvageNotes(const std::wstring& kept);

// The kept files noted in the store's open history, oldest first.
std::vector<std::wstring> PendingSalvages();

// The statements that let the mirror copy into the fresh history again:
// run by the salvage once the exclusions and deletion marks of `kept` are in.
std::wstring SalvageGuardsRelease(const std::wstring& kept);

// The statements that remove the notes of `kept`: run by the salvage in the
// fresh history together with its commit.
std::wstring PendingSalvageRemoval(const std::wstring& kept);

// Removes the notes of `kept` from the store's open history.
void DropPendingSalvage(const std::wstring& kept);
