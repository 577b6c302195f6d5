#pragma once
#include <sqlite3.h>

#include <string_view>

namespace testsupport {

// The two schema versions of real messenger main.db files we build from.
enum class MainDbSchema { V66, V70 };

// Every CREATE statement (tables and indexes) of a real main.db of that
// version, as the messenger wrote it.
std::string_view MainDbSchemaText(MainDbSchema schema);

// Creates the schema's tables and indexes in an empty database. Later clients
// add Messages.timestamp__ms; withTimestampMs adds it the way they do.
// Throws std::runtime_error when SQLite refuses.
void CreateMainDbSchema(sqlite3* db, MainDbSchema schema, bool withTimestampMs);

// The same in two steps, for bulk loads: indexes built once the rows are in
// cost far less than indexes kept up row by row. The file ends up the same.
void CreateMainDbTables(sqlite3* db, MainDbSchema schema, bool withTimestampMs);
void CreateMainDbIndexes(sqlite3* db, MainDbSchema schema);

// Whether the table has the column (false when the table is missing).
bool TableHasColumn(sqlite3* db, std::string_view table, std::string_view column);

}  // namespace testsupport
