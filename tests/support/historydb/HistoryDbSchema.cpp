/*
 * Writes the history tables and indexes of a chosen version inside one transaction. Each fixed
 * table and index carries the version it first appears at, while Messages and Users are built with
 * or without their later columns. WriteHistorySchema creates the tables before the indexes, since
 * each index names a table that must already exist. From version 8 on it also adds the info row
 * holding the version. Exec turns any SQLite refusal into a std::runtime_error that names the
 * statement.
 */
#include "HistoryDbSchema.h"

#include <stdexcept>
#include <string>

namespace testsupport {
namespace {

// Throws on the first statement SQLite refuses. The message SQLite allocated is freed before the
// throw, and a missing message reads "unknown error".
void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("history fixture: " + text + " in: " + sql);
    }
}

// The history schema as a file holds it at each version: what appears from
// which version on. Written out whole here rather than replayed from the
// store's own steps.
struct Piece {
    int from;  // present once the version is at least this
    const char* sql;
};

// Each entry is checked against the version on its own. For example, version 6 gets info,
// ConversationsToUsers and Bookmarks, but not UsersAllowHistory.
const Piece kTables[] = {
    {1, "CREATE TABLE info (id INTEGER PRIMARY KEY AUTOINCREMENT, dbversion INTEGER, owner VARCHAR(100))"},
    {5, "CREATE TABLE ConversationsToUsers (user_id INTEGER, convo_id INTEGER, PRIMARY KEY (user_id, convo_id))"},
    {6, "CREATE TABLE Bookmarks (id INTEGER PRIMARY KEY AUTOINCREMENT, message_id INTEGER UNIQUE, "
        "body VARCHAR(50))"},
    {7, "CREATE TABLE UsersAllowHistory (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(100), "
        "is_allowed INTEGER)"},
};

// Each `from` is at least the version that creates the indexed table (Messages 2, Users 3,
// Conversations 4, UsersAllowHistory 7), so an index never comes before its table.
const Piece kIndexes[] = {
    {9, "CREATE INDEX chat_id_index ON Messages (conv_id)"},
    {10, "CREATE INDEX messages_skypetimestamp_index ON Messages (skype_timestamp)"},
    {11, "CREATE INDEX skype_date_index ON Messages (skype_date)"},
    {12, "CREATE UNIQUE INDEX IndName ON UsersAllowHistory (name)"},
    {13, "CREATE INDEX conversations_identity_index ON Conversations (identity)"},
    {13, "CREATE INDEX users_name_index ON Users (name)"},
    {14, "CREATE INDEX users_skype_id ON Users (skype_id)"},
    {15, "CREATE INDEX messages_skype_id ON Messages (skype_id)"},
    {16, "CREATE INDEX conversations_skype_id ON Conversations (skype_id)"},
};

// isdeleted is appended as the last column, so Messages with it differs from Messages without it
// only by that trailing column.
std::string MessagesTable(bool withIsDeleted) {
    return std::string("CREATE TABLE Messages (id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT, conv_id INTEGER, "
                       "sender_id INTEGER, skype_id INTEGER, skype_timestamp INTEGER, skype_date INTEGER, "
                       "type INTEGER, skype_time INTEGER") +
           (withIsDeleted ? ", isdeleted INTEGER)" : ")");
}

std::string UsersTable(bool withIsAuthorized) {
    return std::string("CREATE TABLE Users (id INTEGER PRIMARY KEY AUTOINCREMENT, skype_id INTEGER, "
                       "displayname VARCHAR(100), name VARCHAR(100), lastmessagetime REAL") +
           (withIsAuthorized ? ", isauthorized INTEGER)" : ")");
}

const char kConversationsTable[] =
    "CREATE TABLE Conversations (id INTEGER PRIMARY KEY AUTOINCREMENT, skype_id INTEGER, identity TEXT, "
    "displayname TEXT, type INTEGER, date INTEGER)";

}  // namespace

void WriteHistorySchema(sqlite3* db, int version, bool isDeletedAlready) {
    Exec(db, "BEGIN");
    for (const Piece& table : kTables)
        if (version >= table.from) Exec(db, table.sql);
    // Example: version 10 with isDeletedAlready gets Messages with isdeleted, Users without
    // isauthorized, Conversations, and the indexes of versions 9 and 10; version 1 gets only the
    // info table and no info row.
    if (version >= 2) Exec(db, MessagesTable(version >= 18 || isDeletedAlready));
    if (version >= 3) Exec(db, UsersTable(version >= 17));
    if (version >= 4) Exec(db, kConversationsTable);
    for (const Piece& index : kIndexes)
        if (version >= index.from) Exec(db, index.sql);
    // Only dbversion is given; id comes from AUTOINCREMENT, so in a fresh file this is row 1.
    if (version >= 8) Exec(db, "INSERT INTO info (dbversion) VALUES (" + std::to_string(version) + ")");
    Exec(db, "COMMIT");
}

}  // namespace testsupport
