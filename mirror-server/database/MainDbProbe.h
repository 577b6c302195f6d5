#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "CopySteps.h"
#include "UnreadableIds.h"

class DbConnection;

// Looks at main.db outside the copy's transaction, on a read-only
// connection of its own, for what a step that met damage could not read.
namespace main_db_probe {

// The ids lowest < id <= highest of the table whose rows cannot be read,
// read as the copy reads them; nothing when that could not be told (main.db
// busy or gone).
std::optional<std::vector<UnreadableIds::Span>> FindUnreadableRows(DbConnection& mainDb, MainTable table,
                                                                    std::int64_t lowest, std::int64_t highest);
// The table's highest id (0 when empty); nothing when it cannot be read.
std::optional<std::int64_t> HighestId(DbConnection& mainDb, MainTable table);
// Whether SQLite's quick check of the table and its indexes passes;
// nothing when it could not be run (main.db busy).
std::optional<bool> TablePasses(DbConnection& mainDb, MainTable table);

}  // namespace main_db_probe
