#pragma once
#include <sqlite3.h>

namespace testsupport {

// Writes the schema of the given version into an empty database.
void WriteHistorySchema(sqlite3* db, int version, bool isDeletedAlready);

}  // namespace testsupport
