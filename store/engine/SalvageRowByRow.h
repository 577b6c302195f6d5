#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SalvageConnection;
class TableCopyRecord;

// What the row-by-row copy of a table (CopyRowByRow) is given by the
// table's copy.
struct RowByRowTable {
    // The table in the attached kept file, its rows named `s`, as a FROM
    // clause reads it.
    std::string rows;
    // The statements that take over the rows of `rows` (a FROM clause naming
    // them `s`: some of the table's rows); all of them can run again
    // harmlessly.
    std::function<std::vector<std::string>(const std::string& rows)> statements;
    // In one read of the rows of `rows`: those the fresh history holds once
    // they are taken over (`taken`), and the others (left in the kept file
    // as damaged); false when the read failed.
    std::function<bool(const std::string& rows, std::int64_t& taken, std::int64_t& damaged)> count;
    // Each batch a savepoint inside the caller's transaction, rather than a
    // transaction of its own.
    bool inTransaction = false;
    // The rows of one batch at most, and of one read of the row ids. Each
    // commit writes the index pages its rows touched, which in a large
    // history are most of them whatever the batch: at 1,000,000 messages a
    // commit takes 0.2 to 0.8 s for 8,192 rows as for 65,536, so the batches
    // are large (a stop waits for no more than the commit under way).
    std::int64_t rowsPerBatch = 65536;
};

// Takes over the rows a plain scan of a table that does not read whole
// reads, in runs of rows with one commit each, down to single rows around
// what cannot be read, which is stepped past. Into `record` (which holds the
// stop, asked between rows and batches): the rows the fresh history holds
// now and those left in the kept file as damaged, a refused write, a stop,
// or another failure that leaves the table unfinished.
void CopyRowByRow(const SalvageConnection& db, const RowByRowTable& table, TableCopyRecord& record);
