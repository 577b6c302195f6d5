#include "SalvageRowChecks.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "HistoryDb.h"
#include "SqlText.h"
#include "TempDir.h"
#include "Utf8Conversion.h"

namespace {

// Deleter for the unique_ptr below, so the connection closes when the fixture is destroyed,
// whether a case passed or threw.
struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// A fresh history as a salvage finds it once the kept file's users and
// conversations went in: contact 11, the author -1 of its own numbering,
// conversation 21, and the kept file's author -3 mapped to -1 (the same
// name). The kept file, attached as the salvage attaches it, holds the one
// row a case writes.
class RowCheckTest : public testing::Test {
protected:
    // Both files are created at the same schema version, so every table and column a case names
    // exists in each; KeptFileOfVersion replaces the kept one for cases needing another version.
    void SetUp() override {
        testsupport::CreateHistoryDb(m_dir.File(L"tovralin.db"), 18);
        testsupport::CreateHistoryDb(m_dir.File(L"tovralin.damaged.db"), 18);
        testsupport::ExecuteHistorySql(m_dir.File(L"tovralin.db"),
                                       L"insert into Users (skype_id, name) values (11, 'ann'), (-1, 'me.owner');"
                                       L"insert into Conversations (skype_id, identity, date) values (21, 'ann', 0);");
        // The raw handle is only handed to m_db once the open succeeded; from then on the deleter
        // owns it.
        sqlite3* raw = nullptr;
        if (sqlite3_open(Utf16ToUtf8(m_dir.File(L"tovralin.db")).c_str(), &raw) != SQLITE_OK)
            throw std::runtime_error("the fresh history did not open");
        m_db.reset(raw);
        AttachKept();
        // kSalvagedAuthors lives in the temp schema, which belongs to this connection alone, so it
        // must be made through m_db and not through ExecuteHistorySql; kept_id as primary key
        // gives each kept author at most one fresh id, as the lookups by kept_id in NamedSender
        // and MarkedRowValue expect.
        Run(std::string("create table ") + kSalvagedAuthors + " (kept_id integer primary key, fresh_id integer)");
        Run(std::string("insert into ") + kSalvagedAuthors + " values (-3, -1)");
    }

    void AttachKept() {
        Run(Utf16ToUtf8(L"attach database " + QuoteSqlText(m_dir.File(L"tovralin.damaged.db")) + L" as salvaged"));
    }
    // The kept file made again at schema `version`.
    void KeptFileOfVersion(int version) {
        // The file is detached first so that this connection no longer holds it when it is deleted
        // and made again at the other version.
        Run("detach database salvaged");
        DeleteFileW(m_dir.File(L"tovralin.damaged.db").c_str());
        testsupport::CreateHistoryDb(m_dir.File(L"tovralin.damaged.db"), version);
        AttachKept();
    }

    // sqlite3_exec runs every statement in `sql` in turn; on failure the message is copied before
    // sqlite3_free releases it, and thrown together with the SQL so the failing statement shows in
    // the test's output.
    void Run(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : "";
            sqlite3_free(message);
            throw std::runtime_error(why + " in: " + sql);
        }
    }

    // Looks the table up by name in the salvage's own list, so a case runs against exactly the
    // required columns and rules the salvage uses; an unknown name throws instead of passing with
    // no check.
    static const SalvagedTable& Table(const std::string& name) {
        for (const SalvagedTable& table : SalvagedTables())
            if (table.name == name) return table;
        throw std::runtime_error("no salvaged table " + name);
    }

    // The kept file's columns of `table`, as the salvage plans them.
    std::vector<SalvagedColumn> Described(const std::string& table) {
        std::vector<SalvagedColumn> described;
        sqlite3_stmt* raw = nullptr;
        // The id column is left out, as the salvage plans it; the schema argument makes the
        // declared types the kept file's, so a file of another version yields only the columns it
        // has.
        const std::string sql =
            "select name, type from pragma_table_info('" + table + "', 'salvaged') where name <> 'id'";
        if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            throw std::runtime_error("no columns of " + table);
        // Each declared type goes through StorageOf, so an undeclared type (empty text) becomes
        // Storage::Any and its StorageCheck is empty unless the column is required.
        while (sqlite3_step(raw) == SQLITE_ROW)
            described.push_back({reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                                 StorageOf(reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)))});
        sqlite3_finalize(raw);
        return described;
    }

    // The first row's values of `select`, "|"-separated, NULL as "<null>";
    // "" without a row.
    std::string FirstRow(const std::string& select) {
        // Only the first row is read; a NULL shows as "<null>", so it cannot be confused with the
        // empty string returned when there is no row.
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), select.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db.get())) + " in: " + select);
        std::string row;
        if (sqlite3_step(raw) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(raw); ++i) {
                const unsigned char* text = sqlite3_column_text(raw, i);
                // The separator goes before every column but the first, giving for example
                // "1|-1|gone|21|1600000000".
                row += (i ? "|" : "") + std::string(sqlite3_column_type(raw, i) == SQLITE_NULL
                                                        ? "<null>"
                                                        : reinterpret_cast<const char*>(text));
            }
        }
        sqlite3_finalize(raw);
        return row;
    }

    // What the fresh history keeps of the kept file's one row of `table`
    // as a deleted one: the chosen columns' MarkedRowValue, "" when the row
    // is not kept that way.
    std::string Marked(const std::string& table, const std::string& columns, const std::string& values,
                       const std::vector<std::string>& shown) {
        // Emptying the table first leaves exactly the case's row, so cases run one after another
        // on the same fixture do not see each other's rows.
        Run("delete from salvaged.[" + table + "]");
        Run("insert into salvaged.[" + table + "] (" + columns + ") values (" + values + ")");
        const std::vector<SalvagedColumn> described = Described(table);
        // The values are listed in the order of `shown`, not of the table, so the expected text
        // follows that order; a name the kept file lacks is passed over.
        std::string kept;
        for (const std::string& name : shown)
            for (const SalvagedColumn& column : described)
                if (column.name == name) kept += (kept.empty() ? "" : ", ") + MarkedRowValue(Table(table), column);
        // A row MarkedDeleted rejects selects nothing, so the result is "" for a row not kept as
        // deleted.
        return FirstRow("select " + kept + " from salvaged.[" + table + "] s where " +
                        MarkedDeleted(Table(table), described));
    }

    // Whether the kept file's one row of `table` passes the table's check.
    // The columns are the kept file's, as the salvage plans them.
    std::string Check(const std::string& table, const std::string& columns, const std::string& values) {
        Run("delete from salvaged.[" + table + "]");
        Run("insert into salvaged.[" + table + "] (" + columns + ") values (" + values + ")");
        // The check is built over the columns the kept file declares, so a rule on a column it
        // lacks is dropped by HasColumn, as in the salvage.
        const std::string check = RowCheck(Table(table), Described(table));
        std::string passes;
        sqlite3_stmt* raw = nullptr;
        // The condition is evaluated as a selected value, which SQLite gives as 1 or 0, or NULL
        // when a part of it is NULL; "null" is returned then, so a case expecting "0" fails
        // visibly instead of matching.
        const std::string select = "select (" + check + ") from salvaged.[" + table + "] s";
        if (sqlite3_prepare_v2(m_db.get(), select.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db.get())) + " in: " + select);
        if (sqlite3_step(raw) == SQLITE_ROW)
            passes = sqlite3_column_type(raw, 0) == SQLITE_NULL
                         ? "null"
                         : reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        sqlite3_finalize(raw);
        return passes;
    }

    // Members are destroyed in reverse order, so m_db, declared after m_dir, closes the connection
    // before m_dir is destroyed.
    testsupport::TempDir m_dir;
    std::unique_ptr<sqlite3, CloseDb> m_db;
};

// One row of a salvaged table: `columns` and `values` are spliced into the insert as SQL text, and
// `passes` is whether RowCheck should give 1.
struct RowCase {
    const char* what;
    const char* table;
    const char* columns;
    const char* values;
    bool passes;
};

// The order of the values in every Messages case follows this list, with isdeleted last; the
// version 17 test uses the same list without isdeleted.
constexpr char kMessage[] = "skype_id, body, conv_id, sender_id, skype_timestamp, skype_date, skype_time, isdeleted";

// 1600000000 is 2020-09-13 12:26:40 UTC: day 1599955200, 44800 s into it.
// Our writers take a time before 1970 apart by SQLite's integer arithmetic,
// which rounds toward zero: -100 is day 0 and -100 s into it.
const RowCase kCases[] = {
    {"a message as our writers write it", "Messages", kMessage,
     "5001, 'hello', 21, 11, 1600000000, 1599955200, 44800, null", true},
    {"a deleted message", "Messages", kMessage, "5001, 'hello', 21, 11, 1600000000, 1599955200, 44800, 1", true},
    {"a message before 1970", "Messages", kMessage, "5001, 'hello', 21, 11, -100, 0, -100, null", true},
    {"a message before 1970 taken apart otherwise", "Messages", kMessage,
     "5001, 'hello', 21, 11, -100, -86400, 86300, null", false},
    {"a message of another day than its time", "Messages", kMessage,
     "5001, 'hello', 21, 11, 1600000000, 1599868800, 44800, null", false},
    {"a message of another time of day", "Messages", kMessage,
     "5001, 'hello', 21, 11, 1600000000, 1599955200, 44801, null", false},
    {"a message without a time of day", "Messages", kMessage,
     "5001, 'hello', 21, 11, 1600000000, 1599955200, null, null", false},
    {"a message with an empty body", "Messages", kMessage, "5001, '', 21, 11, 1600000000, 1599955200, 44800, null",
     false},
    {"a message with a body of bytes", "Messages", kMessage,
     "5001, x'68656c6c6f', 21, 11, 1600000000, 1599955200, 44800, null", false},
    {"a message without a body", "Messages", kMessage, "5001, null, 21, 11, 1600000000, 1599955200, 44800, null",
     false},
    {"a message of messenger id 0", "Messages", kMessage, "0, 'hello', 21, 11, 1600000000, 1599955200, 44800, null",
     false},
    {"a message of a negative messenger id", "Messages", kMessage,
     "-6079, 'hello', 21, 11, 1600000000, 1599955200, 44800, null", false},
    // main.db's ids: the refill brings back the row lost to the damage.
    {"a message of a conversation whose row was lost", "Messages", kMessage,
     "5001, 'hello', 22, 11, 1600000000, 1599955200, 44800, null", true},
    {"a message of conversation 0", "Messages", kMessage, "5001, 'hello', 0, 11, 1600000000, 1599955200, 44800, null",
     false},
    {"a message of a negative conversation id", "Messages", kMessage,
     "5001, 'hello', -22, 11, 1600000000, 1599955200, 44800, null", false},
    {"a deleted message of a conversation the user cleared", "Messages", kMessage,
     "5001, 'hello', 22, 11, 1600000000, 1599955200, 44800, 1", true},
    {"a message by a contact whose row was lost", "Messages", kMessage,
     "5001, 'hello', 21, 12, 1600000000, 1599955200, 44800, null", true},
    {"a message by user 0", "Messages", kMessage, "5001, 'hello', 21, 0, 1600000000, 1599955200, 44800, null",
     false},
    {"a message by an author who is no contact and whose row was lost", "Messages", kMessage,
     "5001, 'hello', 21, -7, 1600000000, 1599955200, 44800, null", false},
    {"a message by an author the kept file names", "Messages", kMessage,
     "5001, 'hello', 21, -3, 1600000000, 1599955200, 44800, null", true},
    // The fresh history's -1 is someone of its own numbering.
    {"a message by an author only the fresh history's numbering has", "Messages", kMessage,
     "5001, 'hello', 21, -1, 1600000000, 1599955200, 44800, null", false},
    {"a message whose deletion mark is no mark", "Messages", kMessage,
     "5001, 'hello', 21, 11, 1600000000, 1599955200, 44800, 0", false},
    {"a message whose sender is a text", "Messages", kMessage,
     "5001, 'hello', 21, 'x', 1600000000, 1599955200, 44800, null", false},

    {"a contact", "Users", "skype_id, name", "12, 'bob'", true},
    {"a contact without a name", "Users", "skype_id, name", "12, null", true},
    {"an author who is no contact", "Users", "skype_id, name", "-5, 'stranger'", true},
    {"an author who is no contact without a name", "Users", "skype_id, name", "-5, null", false},
    {"a user of id 0", "Users", "skype_id, name", "0, 'nobody'", false},

    {"a conversation", "Conversations", "skype_id, identity, type, date", "22, 'grp', 2, 0", true},
    {"a conversation without a date", "Conversations", "skype_id, identity, type, date", "22, 'grp', 2, null", false},
    {"a conversation without an identity", "Conversations", "skype_id, identity, type, date", "22, null, 2, 0", false},
    {"a conversation of a negative id", "Conversations", "skype_id, identity, type, date", "-22, 'grp', 2, 0", false},

    {"a member", "ConversationsToUsers", "user_id, convo_id", "11, 21", true},
    {"a member who is no contact", "ConversationsToUsers", "user_id, convo_id", "-3, 21", false},
    {"a member of conversation 0", "ConversationsToUsers", "user_id, convo_id", "11, 0", false},

    {"a bookmark", "Bookmarks", "message_id, body", "5001, 'note'", true},
    {"a bookmark without its text", "Bookmarks", "message_id, body", "5001, null", false},

    {"a conversation whose history is kept", "UsersAllowHistory", "name, is_allowed", "'grp', 1", true},
    {"a conversation whose history is not kept", "UsersAllowHistory", "name, is_allowed", "'grp', 0", true},
    {"a permission no option writes", "UsersAllowHistory", "name, is_allowed", "'grp', 2", false},
    {"a permission without a conversation", "UsersAllowHistory", "name, is_allowed", "null, 1", false},
};

// SCOPED_TRACE adds the case's `what` to any failure, since every case runs in this one loop on
// the same fixture.
TEST_F(RowCheckTest, PassesOnlyRowsOurWritersWrite) {
    for (const RowCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Check(c.table, c.columns, c.values), c.passes ? "1" : "0");
    }
}

// The declared type is upper-cased first, so case does not matter; INT is tried before the text
// and real parts, so "bigint" is an integer and "VARCHAR(100)" text through CHAR, while BLOB and
// an empty type match none and give Any.
TEST(StorageOf, FollowsSqlitesAffinityOfTheDeclaredType) {
    EXPECT_EQ(StorageOf("INTEGER"), Storage::Integer);
    EXPECT_EQ(StorageOf("bigint"), Storage::Integer);
    EXPECT_EQ(StorageOf("VARCHAR(100)"), Storage::Text);
    EXPECT_EQ(StorageOf("text"), Storage::Text);
    EXPECT_EQ(StorageOf("REAL"), Storage::Real);
    EXPECT_EQ(StorageOf("double"), Storage::Real);
    EXPECT_EQ(StorageOf("BLOB"), Storage::Any);
    EXPECT_EQ(StorageOf(""), Storage::Any);
}

}  // namespace

// A damaged file from before deletion marks has no isdeleted column: its
// messages are checked like any other, and none counts as deleted.
TEST_F(RowCheckTest, AFileWithoutDeletionMarksChecksItsMessagesAlike) {
    // A version 17 file declares no isdeleted column, so Described omits it, RowCheck drops the
    // isdeleted rule through HasColumn, and only the remaining rules decide.
    KeptFileOfVersion(17);
    const char* columns = "skype_id, body, conv_id, sender_id, skype_timestamp, skype_date, skype_time";
    // Conversation 22 is in neither file but passes, since conversation ids are only checked to be
    // positive; conversation 0 below fails that same "> 0" rule.
    EXPECT_EQ(Check("Messages", columns, "5001, 'hello', 22, 11, 1600000000, 1599955200, 44800"), "1");
    EXPECT_EQ(Check("Messages", columns, "5001, 'hello', 0, 11, 1600000000, 1599955200, 44800"), "0");
    // MarkedDeleted finds no deletion mark among the described columns and returns "", so no
    // message of this file can be kept as deleted.
    EXPECT_EQ(MarkedDeleted(Table("Messages"), Described("Messages")), "");
}

// A message the kept file marks deleted is kept as deleted whenever its
// messenger id reads, with what still reads of it: its author only where the
// fresh history names them, its other values only where their type is
// right. Any other row is not.
TEST_F(RowCheckTest, KeepsEveryMarkedMessageWhoseIdReadsWithWhatStillReadsOfIt) {
    // `kept` follows the order of the names passed to Marked below: the mark, the sender, the
    // body, the conversation, then the timestamp.
    const struct {
        const char* what;
        const char* values;
        const char* kept;  // "marked | sender | body | conv_id | skype_timestamp"; "" when not marked
    } cases[] = {
        {"by an author who is no contact and whose row was lost",
         "5001, 'gone', 21, -7, 1600000000, 1599955200, 44800, 1", "1|<null>|gone|21|1600000000"},
        {"by an author the kept file names", "5001, 'gone', 21, -3, 1600000000, 1599955200, 44800, 1",
         "1|-1|gone|21|1600000000"},
        {"by a contact whose row was lost", "5001, 'gone', 22, 12, 1600000000, 1599955200, 44800, 1",
         "1|12|gone|22|1600000000"},
        {"whose body and time are bytes", "5001, x'00ff', 21, 11, 'x', 1599955200, 44800, 1",
         "1|11|<null>|21|<null>"},
        {"of a conversation whose id is a text", "5001, 'gone', 'c', 11, 1600000000, 1599955200, 44800, 1",
         "1|11|gone|<null>|1600000000"},
        {"not deleted", "5001, 'here', 21, -7, 1600000000, 1599955200, 44800, null", ""},
        {"whose mark is no mark", "5001, 'here', 21, 11, 1600000000, 1599955200, 44800, 0", ""},
        {"whose messenger id is a text", "'id', 'gone', 21, 11, 1600000000, 1599955200, 44800, 1", ""},
        {"of messenger id 0", "0, 'gone', 21, 11, 1600000000, 1599955200, 44800, 1", ""},
    };
    // Traced: -7 has no entry in the authors table, so its sender becomes NULL; -3 maps to -1;
    // positive 12 stays as it is; 'x' fails the Integer check of skype_timestamp and becomes NULL;
    // a text id, id 0, or a mark of NULL or 0 fails MarkedDeleted, which gives "".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Marked("Messages", kMessage, c.values,
                         {"isdeleted", "sender_id", "body", "conv_id", "skype_timestamp"}),
                  c.kept);
    }
}
