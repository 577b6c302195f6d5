#pragma once
#include <string>

#include "UniqueHandle.h"

// A fresh history put in place of a damaged file lists here each kept file
// whose exclusions (conversations the user keeps no history of) and deletion
// marks are not in it yet: the plug-in's store adds the row together with
// its note of the salvage to come (kNotesTable) and removes both together
// once the take-over has committed them. The server's mirror copies nothing
// into a history that lists one whose note is there too, so it never copies
// what the user excluded or deleted before the damage; a row whose note is
// gone (a removal that failed half way) holds nothing.
// The tables are beside the history's own (the schema's version stays), and
// made with their first rows.
namespace salvage_guards {

inline constexpr char kTable[] = "salvage_guards_pending";
inline constexpr wchar_t kTableW[] = L"salvage_guards_pending";
// The store's notes of the salvages to come, one row per kept file.
inline constexpr char kNotesTable[] = "pending_salvage";
inline constexpr wchar_t kNotesTableW[] = L"pending_salvage";

// The mirror, held by a row whose salvage is not under way in this process
// (one left unfinished: the fresh history was busy, the kept file held by
// another program), asks the store to take it up again. An auto-reset
// event of this process's own; the store keeps it open and waits on it.
std::wstring TakeUpAgainName();
UniqueHandle OpenTakeUpAgain();
// Sets the event: false when nobody in the process has it open.
bool RaiseTakeUpAgain();

}  // namespace salvage_guards
