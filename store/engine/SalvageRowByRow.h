#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SalvageConnection;
class TableCopyRecord;

// What the row-by-row copy of a table (CopyRowByRow) is given by the
// table's copy. Conditions are " and ..." over the kept file's row `s`.
struct RowByRowTable {
    // The table in the attached kept file, its rows named `s`, as a FROM
    // clause reads it.
    std::string rows;
    // The statements that take over the rows meeting a condition; all of
    // them can run again harmlessly.
    std::function<std::vector<std::string>(const std::string& condition)> statements;
    // In one read of the rows meeting a condition: those the fresh history
    // holds once they are taken over, and the others (left in the kept
    // file as damaged); false when the read failed.
    std::function<bool(const std::string& condition, std::int64_t& rows, std::int64_t& damaged)> count;
    // Each batch a savepoint inside the caller's transaction, rather than a
    // transaction of its own.
    bool inTransaction = false;
};

// Takes over the readable rows of a table that does not read whole, in
// runs of row ids with one commit each, down to single rows around what
// cannot be read, which is stepped past. Into `record` (which holds the
// stop, asked between rows and batches): the rows the fresh history holds
// now and those left in the kept file as damaged, a refused write, a stop,
// or another failure that leaves the table unfinished.
void CopyRowByRow(const SalvageConnection& db, const RowByRowTable& table, TableCopyRecord& record);
