#pragma once
#include <string>
#include <vector>

// Rows as SQLite hands them over: each value the UTF-8 text SQLite returns.
using DbRow = std::vector<std::string>;
using DbRows = std::vector<DbRow>;

// Row callbacks with sqlite3_exec's signature; each returns 0 so SQLite
// goes on with the next row.

// data: DbRows*. Appends every row; a NULL column becomes the empty text.
int RowsCollector(void* data, int columns, char** values, char** names);

// data: std::string*. The first column of the last row; a NULL value or a
// row without columns gives "0". No row leaves the text as it was.
int ScalarCollector(void* data, int columns, char** values, char** names);

// data: std::vector<std::string>*. Every non-NULL column of every row.
int ListCollector(void* data, int columns, char** values, char** names);
