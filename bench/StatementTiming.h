#pragma once
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

// Our statements against the bare SQLite work they stand on: what the store
// ran during a call, and the same statements run straight on SQLite.
namespace bench {

// Opens the history at `path` in the store as the plug-in does (SQLite from
// the folder of the loaded sqlite3.dll, the message indexes made when
// missing), with local dates in UTC; throws when it does not open.
void OpenStore(const std::wstring& path);

// Every statement the store runs while `call` runs (through the store's
// query observer).
std::vector<std::wstring> StatementsOf(const std::function<void()>& call);

// Prepares and steps each statement, reading every column; throws when one
// does not prepare.
void RunRaw(sqlite3* db, const std::vector<std::wstring>& statements);

}  // namespace bench
