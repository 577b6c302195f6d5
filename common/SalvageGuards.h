#pragma once

// A fresh history put in place of a damaged file lists here each kept file
// whose exclusions (conversations the user keeps no history of) and deletion
// marks are not in it yet: the plug-in's store adds the row with its note of
// the salvage to come and removes it once the take-over has committed both.
// The server's mirror copies nothing into a history that lists one, so it
// never copies what the user excluded or deleted before the damage. The
// table is beside the history's own (the schema's version stays), and made
// with its first row.
namespace salvage_guards {

inline constexpr char kTable[] = "salvage_guards_pending";
inline constexpr wchar_t kTableW[] = L"salvage_guards_pending";

}  // namespace salvage_guards
