#pragma once
#include <string>
#include <vector>

// Which rows of a damaged history a salvage (HistorySalvage.h) takes over:
// only rows holding what our writers (the mirror's copy, the import, the
// store's own statements) always write together. SQLite's recovery makes
// rows out of damaged cells whose values have the declared types but hold
// nothing any writer makes (a time of 1937, an author nobody is): those
// stay in the kept file and are counted as damaged.

// How SQLite stores a value in a column of the declared type (its affinity).
enum class Storage { Integer, Text, Real, Any };

Storage StorageOf(std::string declared);

// How a salvaged row is told apart from one the fresh history holds.
enum class SameRow {
    SkypeId,    // the same messenger id
    UniqueKey,  // a unique key of the table decides (insert or ignore)
    // A contact by its messenger id; an author who is no contact (a negative
    // id, numbered per file) by name, as the mirror finds them.
    Identity,
    // A choice of the user's (a permission, a bookmark's text) under a
    // unique key: a value the user set in the fresh history stays; one a
    // take-over brought gives way to a newer kept file's (kSalvagedChoices).
    Choice,
};

// A condition on a salvaged row `s` beyond the types of its values, checked
// where both files have `column`.
struct ValueRule {
    std::string column;
    std::string condition;
};

struct SalvagedTable {
    std::string name;
    SameRow sameRow;
    // Written into every row of the table: a row without one of them is left
    // in the kept file, and a file without one of these columns gives none
    // of the table's rows.
    std::vector<std::string> required;
    // What else those writers always write.
    std::vector<ValueRule> values;
    // The column naming a user by Users.skype_id, mapped to the fresh
    // history's id of the same person; empty: none.
    std::string userColumn;
    // The deletion mark, which wins over an unmarked copy the fresh history
    // holds; empty: none.
    std::string deletionMark;
    // For SameRow::Choice: the unique key and the value the user chose.
    std::string choiceKey = {};
    std::string choiceValue = {};
};

// What each take-over wrote of the user's choices into the fresh history,
// by table and key: the value, and the order of its kept file's note among
// the fresh history's notes (PendingSalvage.h: oldest first; 0 without a
// note). A row a take-over wrote whose value is still the one it wrote gives
// way to a newer kept file's; a row without an entry (the user's, in the
// fresh history), or whose value the user changed since, stays, and a key
// the user deleted since is not written again. `done` is 0 from the
// moment a take-over chooses the key until the row is written.
inline constexpr char kSalvagedChoices[] = "main.salvaged_choices";
inline constexpr char kSalvagedChoicesTable[] =
    "create table if not exists main.salvaged_choices (table_name text, row_key, value, kept_order integer, "
    "done integer, primary key (table_name, row_key))";

// The kept file's ids of authors who are no contact, each with the fresh
// history's id of the author of that name; filled while the Users table is
// taken over, so only an author the kept file names is mapped.
inline constexpr char kSalvagedAuthors[] = "temp.salvaged_authors";

// Every table a salvage takes over: the exclusions first, users before the
// rows that name them (a message's author who is no contact is found through
// the kept file's Users rows taken over before it).
const std::vector<SalvagedTable>& SalvagedTables();

struct SalvagedColumn {
    std::string name;
    Storage storage;
};

// The condition (over the salvaged row `s`, with the fresh history as main)
// true for a row that could have been written: what our writers always
// write is there, every value has the storage its column gives, and the
// table's ValueRules hold. `columns`: those both files have.
std::string RowCheck(const SalvagedTable& table, const std::vector<SalvagedColumn>& columns);

// The condition (over `s`) true for a row the table's deletion mark marks
// whose messenger id reads: whatever else of it was lost, the fresh history
// keeps it as deleted, so that no copy of it from main.db comes back
// visible. Empty where the table or either file has no deletion mark.
std::string MarkedDeleted(const SalvagedTable& table, const std::vector<SalvagedColumn>& columns);

// What a row meeting MarkedDeleted but not RowCheck keeps of `column`: its
// value where that has the column's storage, else NULL; its author only
// where the fresh history names them (a contact, or an author who is no
// contact through the kept file's own Users row); the mark itself.
std::string MarkedRowValue(const SalvagedTable& table, const SalvagedColumn& column);
