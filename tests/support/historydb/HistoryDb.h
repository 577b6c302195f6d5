#pragma once
#include <string>
#include <vector>

struct sqlite3;

namespace testsupport {

// Creates a history database file at `path` as the store leaves it after
// `version` upgrade steps: the tables, columns and indexes of that version
// and, from version 8 on, the one info row holding the version. Versions
// above 18 have the tables of 18. isDeletedAlready adds Messages.isdeleted
// to an older version, as a run that stopped before saving its version did.
// Throws std::runtime_error when SQLite refuses.
void CreateHistoryDb(const std::wstring& path, int version, bool isDeletedAlready = false);

// Runs fixed SQL written by a test on the file.
void ExecuteHistorySql(const std::wstring& path, const std::wstring& sql);

// Every row of a query, each value as text; NULL reads as "<null>".
using HistoryRows = std::vector<std::vector<std::wstring>>;
HistoryRows QueryHistoryDb(const std::wstring& path, const std::wstring& sql);
// The first value of the first row, "" when there is none.
std::wstring QueryHistoryValue(const std::wstring& path, const std::wstring& sql);
// The rows a query gives up to its first failure (a scan that comes to a
// page SQLite cannot read), and whether it failed.
struct HistoryRowsRead {
    HistoryRows rows;
    bool failed = false;
};
HistoryRowsRead QueryHistoryDbUntilFailure(const std::wstring& path, const std::wstring& sql);

// One lower-case line per table (its columns with declared types and key
// positions) and per index (its table, columns and uniqueness), sorted: two
// files with the same lines have the same schema.
std::vector<std::wstring> DescribeSchema(const std::wstring& path);

// The ways a history file is found damaged: overwritten with text, cut to
// half its length, or one page of the Messages table scribbled over (its
// header and schema intact, so only reading the messages finds it).
enum class HistoryDamage { Text, Truncated, ScribbledPage };
// Damages the history file at `path` (made by CreateHistoryDb, closed).
void DamageHistoryDb(const std::wstring& path, HistoryDamage damage);
const char* HistoryDamageName(HistoryDamage damage);

// Scribbles over the one page of the small table `table` (its root page,
// which holds all its rows) in the closed history at `path`, leaving every
// other page whole: none of its rows can be read any more. Throws
// std::runtime_error when the table spans more than that page.
void ScribbleTablePage(const std::wstring& path, const std::wstring& table);

// Scribbles over the first leaf page of the Messages table of the closed
// history at `path` (the table must span a few pages), leaving every other
// page whole. Returns the highest row id
// that leaf held: the rows up to it cannot be read any more, the others can.
long long ScribbleFirstMessagesLeaf(const std::wstring& path);

// The row ids a leaf page of a history's Messages table held.
struct MessagesLeaf {
    long long lowest = 0;
    long long highest = 0;
};

// Scribbles over the leaf page of the Messages table holding the row
// `rowid` in the closed history at `path` (the table must span a few
// pages), leaving every other page whole: the rows of that leaf cannot be
// read any more. Throws std::runtime_error when there is no such leaf.
MessagesLeaf ScribbleMessagesLeafHolding(const std::wstring& path, long long rowid);
// The same for the leaf page of the table `table` of any closed SQLite file
// (a main.db too): returns the row ids it held.
MessagesLeaf ScribbleTableLeafHolding(const std::wstring& path, const std::wstring& table, long long rowid);

// What MisorderMessagesDivider changed: the divider key in front of a leaf
// went from `key` to `raisedTo`, one above that leaf's own key (its
// highest row id).
struct MisorderedDivider {
    long long key = 0;
    long long raisedTo = 0;
};

// Raises the divider key in front of the leaf of the Messages table holding
// `rowid` (on the table's root page, an interior page of several children)
// just above that leaf's own key, as a scribble on an interior page can
// leave it, every other byte whole. SQLite's seek for a row of that leaf
// goes down to the leaf before it, and a query for the first row at or
// after such a row id answers with a smaller one, without an error; a plain
// scan still reads every row. Throws std::runtime_error when the leaf has
// no divider on both sides or the raised key would take more bytes.
MisorderedDivider MisorderMessagesDivider(const std::wstring& path, long long rowid);

// Lowers the divider key after the leaf of the Messages table holding
// `rowid` (on the table's root page) to `rowid` - 1: still above the
// divider key before it, so the keys stay in order, but below the rows of
// that leaf from `rowid` on. SQLite's seek for such a row goes down to the
// next leaf and answers a larger row id (or meets that leaf's damage); a
// plain scan still reads every row. Throws std::runtime_error when `rowid`
// is the first row of its leaf, the leaf is the right-most child, or the
// lowered key would take another number of bytes.
void LowerMessagesDivider(const std::wstring& path, long long rowid);

// Swaps the child pointers of the root page of the Messages table that lead
// to the leaves holding `first` and `second`, every divider key left as it
// was: a plain scan reads the second leaf's rows where the first leaf's
// were (its row ids going backwards after them), and SQLite's seek for a
// row of either leaf goes to the other one. Throws std::runtime_error when
// both rows lie under the same child.
void SwapMessagesChildren(const std::wstring& path, long long first, long long second);

// How one cell of the Messages table is scribbled over.
enum class CellDamage {
    // Its record header declares every value NULL, as a scribble can leave
    // it: SQLite finds the record malformed, its recovery makes a row of
    // nothing but the row id.
    NullHeader,
    // One column's integer (of 1 to 8 bytes) is declared a text of as many
    // bytes: a well-formed record holding text where an integer belongs.
    TextForInteger,
    // One column's integer (of 1 to 8 bytes) keeps its type and size but
    // gets other bytes: a well-formed record of the declared types holding a
    // value nobody wrote.
    OtherInteger,
};
// Scribbles the cell of the Messages row `rowid` in the closed history at
// `path` (`column`: the column TextForInteger or OtherInteger changes),
// leaving every other byte whole. Throws std::runtime_error when there is no such row or column.
void ScribbleMessagesCell(const std::wstring& path, long long rowid, CellDamage damage,
                          const std::wstring& column = L"");

// The SQL that adds messages to a history as its writers (the mirror's copy,
// the import) write them: the day and the time of day worked out from the
// time as they do. `rows`: "(skype_id, body, conv_id, sender_id,
// skype_timestamp, isdeleted), ..."; the type is 1.
std::wstring WrittenMessagesSql(const std::wstring& rows);

// While it lives, SQLite's waits for another connection's lock (its busy
// handler, for every connection opened from then on) take no time: a busy
// timeout runs out at once. Counts those waits and the time they asked for.
class BusyWaitsPassAtOnce {
public:
    BusyWaitsPassAtOnce();
    ~BusyWaitsPassAtOnce();
    BusyWaitsPassAtOnce(const BusyWaitsPassAtOnce&) = delete;
    BusyWaitsPassAtOnce& operator=(const BusyWaitsPassAtOnce&) = delete;

    int Waits() const;
    long long WaitedMs() const;
};

// Keeps a second connection holding a lock on the file until it goes:
// Reserved lets others read but not write, Exclusive shuts out both.
class HistoryDbLock {
public:
    enum class Kind { Reserved, Exclusive };
    HistoryDbLock(const std::wstring& path, Kind kind);
    ~HistoryDbLock();
    HistoryDbLock(const HistoryDbLock&) = delete;
    HistoryDbLock& operator=(const HistoryDbLock&) = delete;

private:
    sqlite3* m_db = nullptr;
};

}  // namespace testsupport
