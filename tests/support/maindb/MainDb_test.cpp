/*
 * Tests for testsupport::MainDb that check every written file through a separate read-only SQLite
 * connection, so nothing is judged through MainDb's own handle. One parameterised test compares
 * the stored CREATE text against the fixture schema files for each version, with and without
 * timestamp__ms and for both index timings. The other tests cover each row kind and its defaults,
 * appending to an existing file with immediate visibility, saving a database built in memory, the
 * inputs MainDb refuses, SetColumn's binding and name checks, and rollback of uncommitted
 * transactions.
 */
#include "MainDb.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

using testsupport::MainDb;
using testsupport::MainDbSchema;

std::string Utf8(const std::wstring& text) {
    // The first call asks for the buffer size; because the length is -1 that size includes the
    // terminating NUL. For L"ab" the size is 3, and the resize below leaves "ab".
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

// A plain SQLite connection of its own, as the code under test would have.
class Reader {
public:
    explicit Reader(const std::wstring& path) {
        // Opened read-only, so the check cannot change the file. A failed open records a test
        // failure but does not stop the test.
        if (sqlite3_open_v2(Utf8(path).c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << Utf8(path);
        }
    }
    ~Reader() { sqlite3_close_v2(m_db); }

    // First column of every row; NULL reads as "<null>".
    std::vector<std::string> Column(const std::string& sql) const {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << sql;
            return values;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            // sqlite3_column_text returns null for SQL NULL, hence the "<null>" marker. Values of
            // any other type come back as their text form.
            values.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
        sqlite3_finalize(statement);
        return values;
    }
    std::string Value(const std::string& sql) const {
        std::vector<std::string> values = Column(sql);
        // "<no row>" keeps an empty result apart from a row whose value is NULL.
        return values.empty() ? "<no row>" : values.front();
    }

private:
    sqlite3* m_db = nullptr;
};

std::string SchemaFile(MainDbSchema schema) {
    std::wstring name = schema == MainDbSchema::V66 ? L"maindb-v66.schema.sql" : L"maindb-v70.schema.sql";
    // A missing fixture file gives an empty string, which the statement-count assertion in the
    // test then reports.
    std::ifstream in(std::filesystem::path(std::wstring(KELVARIN_FIXTURES_DIR) + L"\\" + name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The CREATE statements of a schema file, as SQLite keeps them in sqlite_master.
std::vector<std::string> CreateStatements(const std::string& file) {
    std::vector<std::string> statements;
    std::istringstream in(file);
    std::string statement;
    // Each piece is trimmed of surrounding whitespace and loses its ';', matching how
    // sqlite_master stores the sql text. Blank pieces, such as the tail after the last ';', are
    // skipped.
    while (std::getline(in, statement, ';')) {
        size_t first = statement.find_first_not_of(" \r\n\t");
        if (first == std::string::npos) {
            continue;
        }
        statements.push_back(statement.substr(first, statement.find_last_not_of(" \r\n\t") - first + 1));
    }
    return statements;
}

struct SchemaCase {
    MainDbSchema schema;
    bool withMs;
    testsupport::MainDbIndexes indexes;
    const char* label;
};

class MainDbSchemas : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(MainDbSchemas, HoldsTheRealFilesStatementsInOrderAndTheMillisecondColumnOnlyWhenAsked) {
    const SchemaCase& c = GetParam();
    testsupport::TempDir dir;
    std::wstring path = dir.File(L"main.db");
    {
        // The inner block closes the writer before the file is read.
        MainDb db = MainDb::Create(path, c.schema, c.withMs, c.indexes);
        EXPECT_EQ(db.HasTimestampMs(), c.withMs);
        // One message is added so the derived timestamp__ms can be checked: 1431715959 becomes
        // 1431715959000.
        db.AddMessage({.convoId = 1, .author = "bob", .timestamp = 1431715959, .bodyXml = "hi"});
        if (c.indexes == testsupport::MainDbIndexes::Later) {
            db.CreateIndexes();
        }
        // In both index modes the indexes exist by this point, so a further CreateIndexes must
        // throw. With WithTables this is the first call; with Later it is the second.
        EXPECT_THROW(db.CreateIndexes(), std::logic_error) << "indexes made twice";
    }
    std::vector<std::string> expected = CreateStatements(SchemaFile(c.schema));
    // The version 66 file holds 66 statements and the version 70 file holds 70. An unreadable
    // fixture gives 0 and stops the test here.
    ASSERT_EQ(expected.size(), c.schema == MainDbSchema::V66 ? 66u : 70u) << "fixture file not found or changed";

    Reader reader(path);
    std::vector<std::string> stored =
        reader.Column("select sql from sqlite_master where sql is not null order by rowid");
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        std::string wanted = expected[i];
        // When timestamp__ms is added, SQLite's stored Messages statement gains the column just
        // before its closing parenthesis, and the expected text is adjusted the same way. The
        // trailing space in the prefix keeps other tables whose names merely start with Messages
        // from matching.
        if (c.withMs && wanted.rfind("CREATE TABLE Messages ", 0) == 0) {
            wanted.insert(wanted.size() - 1, ", timestamp__ms integer");
        }
        EXPECT_EQ(stored[i], wanted) << "statement " << i;
    }
    EXPECT_EQ(reader.Value("select count(*) from pragma_table_info('Messages') where name = 'timestamp__ms'"),
              c.withMs ? "1" : "0");
    if (c.withMs) {
        EXPECT_EQ(reader.Value("select timestamp__ms from Messages"), "1431715959000");
    }
}

// The four cases cover each version both with and without the millisecond column, and each index
// timing once per version; the label names each instance.
INSTANTIATE_TEST_SUITE_P(Versions, MainDbSchemas,
                         ::testing::Values(
                             SchemaCase{MainDbSchema::V66, false, testsupport::MainDbIndexes::WithTables, "v66"},
                             SchemaCase{MainDbSchema::V66, true, testsupport::MainDbIndexes::Later, "v66ms_later"},
                             SchemaCase{MainDbSchema::V70, false, testsupport::MainDbIndexes::Later, "v70_later"},
                             SchemaCase{MainDbSchema::V70, true, testsupport::MainDbIndexes::WithTables, "v70ms"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MainDb, WritesEveryKindOfRowReadableWithPlainSqlite) {
    testsupport::TempDir dir;
    std::wstring path = dir.File(L"main.db");
    std::int64_t account, owner, bob, pstn, custom, builtin, dialog, group, left, chat, member, textMsg, nullMsg,
        emptyMsg, olderMsg, call, callMember, transfer;
    {
        // Version 70 with timestamp__ms, so the derived and explicit millisecond values can both
        // be read back.
        MainDb db = MainDb::Create(path, MainDbSchema::V70, true);
        account = db.AddAccount({.skypename = "kv.owner", .fullname = "Kv Owner"});
        // The account's own contact row carries a NULL isauthorized, which must override the
        // field's default of 1.
        owner = db.AddContact({.skypename = "kv.owner", .displayname = "Kv Owner", .isauthorized = std::nullopt});
        bob = db.AddContact({.skypename = "bob", .fullname = "Bob B", .displayname = "Bob"});
        pstn = db.AddContact({.pstnnumber = "+4930123456", .displayname = "Phone Friend"});
        custom = db.AddContactGroup({.customGroupId = 7, .givenDisplayname = "Friends", .members = "bob kv.owner"});
        builtin = db.AddContactGroup({.type = 1});
        dialog = db.AddConversation({.identity = "bob", .displayname = "Bob", .dialogPartner = "bob"});
        group = db.AddConversation({.identity = "#kv.owner/$bob;1234abcd", .type = 2, .displayname = "Team",
                                    .lastActivityTimestamp = 1500000000});
        db.AddParticipant({.convoId = dialog, .identity = "bob"});
        left = db.AddParticipant({.convoId = group, .identity = "carol", .rank = 7, .lastLeavereason = 6});
        chat = db.AddChat({.name = "#kv.owner/$bob;1234abcd", .posters = "bob kv.owner", .convDbid = group});
        member = db.AddChatMember({.chatname = "#kv.owner/$bob;1234abcd", .identity = "bob"});
        textMsg = db.AddMessage({.convoId = dialog, .chatname = "#kv.owner/$bob;99", .author = "bob",
                                 .fromDispname = "Bob", .timestamp = 1500000100,
                                 .bodyXml = "<ss type=\"smile\">:)</ss> I&apos;m here"});
        nullMsg = db.AddMessage({.convoId = group, .author = "bob", .timestamp = 1500000200,
                                 .timestampMs = std::nullopt, .type = 10, .identities = "carol"});
        emptyMsg = db.AddMessage({.convoId = group, .author = "bob", .timestamp = 1500000300, .type = 13,
                                  .bodyXml = ""});
        // An explicit id with an older timestamp shows that ids need not follow time, and that an
        // explicit timestampMs is written as given.
        olderMsg = db.AddMessage({.id = 500, .convoId = dialog, .author = "kv.owner", .timestamp = 1400000000,
                                  .timestampMs = 1400000000123, .bodyXml = "late"});
        call = db.AddCall({.beginTimestamp = 1500000400, .name = "1-1500000400", .type = 1, .status = 13,
                           .duration = 646, .convDbid = dialog});
        callMember = db.AddCallMember({.callDbId = call, .identity = "bob", .dispname = "Bob", .status = 13,
                                       .callDuration = 646, .pstnStatustext = "ok"});
        transfer = db.AddTransfer({.type = 1, .partnerHandle = "bob", .filename = "test.zip", .filesize = "2336020",
                                   .bytestransferred = "2336020", .convoId = dialog});
    }
    Reader r(path);
    auto row = [&](const std::string& columns, const char* table, std::int64_t id) {
        // The query is built by concatenation only from the fixed strings and numeric ids of this
        // test.
        return r.Value("select " + columns + " from " + table + " where id = " + std::to_string(id));
    };
    EXPECT_EQ(row("skypename || '|' || status", "Accounts", account), "kv.owner|7");
    EXPECT_EQ(row("coalesce(isauthorized, 'NULL')", "Contacts", owner), "NULL");
    EXPECT_EQ(row("skypename || '|' || displayname || '|' || isauthorized", "Contacts", bob), "bob|Bob|1");
    EXPECT_EQ(row("coalesce(skypename, 'NULL') || '|' || pstnnumber", "Contacts", pstn), "NULL|+4930123456");
    EXPECT_EQ(row("type || '|' || custom_group_id || '|' || members", "ContactGroups", custom), "10|7|bob kv.owner");
    EXPECT_EQ(row("type || '|' || coalesce(custom_group_id, 'NULL')", "ContactGroups", builtin), "1|NULL");
    EXPECT_EQ(row("type || '|' || identity || '|' || coalesce(last_activity_timestamp, 'NULL')", "Conversations",
                  dialog), "1|bob|NULL");
    EXPECT_EQ(row("type || '|' || identity", "Conversations", group), "2|#kv.owner/$bob;1234abcd");
    EXPECT_EQ(row("convo_id || '|' || identity || '|' || rank || '|' || last_leavereason", "Participants", left),
              std::to_string(group) + "|carol|7|6");
    EXPECT_EQ(row("conv_dbid || '|' || posters", "Chats", chat), std::to_string(group) + "|bob kv.owner");
    EXPECT_EQ(row("chatname || '|' || identity", "ChatMembers", member), "#kv.owner/$bob;1234abcd|bob");
    EXPECT_EQ(row("type || '|' || author || '|' || from_dispname || '|' || body_xml || '|' || timestamp__ms",
                  "Messages", textMsg), "61|bob|Bob|<ss type=\"smile\">:)</ss> I&apos;m here|1500000100000");
    EXPECT_EQ(row("typeof(body_xml) || '|' || typeof(timestamp__ms) || '|' || identities", "Messages", nullMsg),
              "null|null|carol");
    EXPECT_EQ(row("typeof(body_xml) || '|' || length(body_xml)", "Messages", emptyMsg), "text|0");
    EXPECT_EQ(olderMsg, 500);
    EXPECT_EQ(row("timestamp || '|' || timestamp__ms", "Messages", olderMsg), "1400000000|1400000000123");
    // Ordering by timestamp puts row 500 first even though it was inserted last.
    EXPECT_EQ(r.Value("select group_concat(id) from (select id from Messages order by timestamp)"),
              "500," + std::to_string(textMsg) + "," + std::to_string(nullMsg) + "," + std::to_string(emptyMsg));
    EXPECT_EQ(row("status || '|' || duration || '|' || conv_dbid", "Calls", call),
              "13|646|" + std::to_string(dialog));
    EXPECT_EQ(row("call_db_id || '|' || identity || '|' || call_duration", "CallMembers", callMember),
              std::to_string(call) + "|bob|646");
    // typeof reads text because filesize is written from a string into a TEXT column.
    EXPECT_EQ(row("typeof(filesize) || '|' || filesize || '|' || filename", "Transfers", transfer),
              "text|2336020|test.zip");
    // ContactRow has no is_permanent field, yet all three contacts are expected to read 1.
    EXPECT_EQ(r.Value("select count(*) from Contacts where is_permanent = 1"), "3");
}

TEST(MainDb, AppendsToAnExistingFileAndEachRowIsVisibleAtOnce) {
    testsupport::TempDir dir;
    std::wstring path = dir.File(L"main.db");
    // The temporary MainDb is destroyed at the end of this statement, closing the file before
    // Open.
    MainDb::Create(path, MainDbSchema::V66, true).AddMessage({.convoId = 1, .bodyXml = "first"});

    MainDb writer = MainDb::Open(path);
    // Open learns from the file itself that Messages has timestamp__ms.
    EXPECT_TRUE(writer.HasTimestampMs());
    // The reader is opened before the insert, so it sees the row only if the insert was committed
    // before AddMessage returned.
    Reader reader(path);
    std::int64_t id = writer.AddMessage({.convoId = 1, .timestamp = 1600000000, .bodyXml = "second"});
    // The file's only earlier message took id 1, so the next row id is 2.
    EXPECT_EQ(id, 2);
    EXPECT_EQ(reader.Value("select body_xml || '|' || timestamp__ms from Messages where id = 2"),
              "second|1600000000000");
}

TEST(MainDb, SavesADatabaseBuiltInMemoryOrOnDiskAsAFileOthersCanOpen) {
    testsupport::TempDir dir;
    std::wstring saved = dir.File(L"saved.db");
    {
        MainDb memory = MainDb::CreateInMemory(MainDbSchema::V66, true, testsupport::MainDbIndexes::Later);
        memory.AddContact({.skypename = "bob"});
        memory.AddMessage({.convoId = 1, .author = "bob", .timestamp = 1500000000, .bodyXml = "in memory"});
        memory.CreateIndexes();
        {
            MainDb::Transaction open(memory);
            // The transaction opened above is still active, so SaveAs refuses; leaving the block
            // without Commit rolls it back.
            EXPECT_THROW(memory.SaveAs(saved), std::logic_error);
        }
        memory.SaveAs(saved);
        // The first SaveAs created the file, so a second one to the same path must throw.
        EXPECT_THROW(memory.SaveAs(saved), std::runtime_error) << "file exists";
    }
    MainDb appended = MainDb::Open(saved);
    EXPECT_TRUE(appended.HasTimestampMs());
    appended.AddMessage({.convoId = 1, .author = "bob", .timestamp = 1500000001, .bodyXml = "appended"});
    // SaveAs also works on a database opened from disk, not only one held in memory.
    appended.SaveAs(dir.File(L"copy.db"));
    appended.Close();

    for (const wchar_t* name : {L"saved.db", L"copy.db"}) {
        Reader reader(dir.File(name));
        EXPECT_EQ(reader.Value("pragma integrity_check"), "ok");
        EXPECT_EQ(reader.Value("select group_concat(body_xml || '@' || timestamp__ms) from Messages"),
                  "in memory@1500000000000,appended@1500000001000");
        EXPECT_EQ(reader.Value("select count(*) from sqlite_master where type = 'index' and sql is not null"),
                  "47");
    }
}

TEST(MainDb, RefusesWhatWouldSilentlyBuildAWrongFixture) {
    testsupport::TempDir dir;
    std::wstring path = dir.File(L"main.db");
    EXPECT_THROW(MainDb::Open(path), std::runtime_error) << "no file yet";
    {
        MainDb db = MainDb::Create(path, MainDbSchema::V70, false);
        // Setting timestampMs on a file without the column is refused rather than silently
        // dropped.
        EXPECT_THROW(db.AddMessage({.timestampMs = 5}), std::logic_error) << "column absent";
        // Even an explicit nullopt is refused; only the default kMsFromTimestamp is accepted when
        // the column is absent.
        EXPECT_THROW(db.AddMessage({.timestampMs = std::nullopt}), std::logic_error) << "column absent";
        // The second insert reuses id 1, so SQLite's constraint failure must surface as
        // runtime_error.
        EXPECT_THROW(db.AddContact({.id = 1, .skypename = "a"}); db.AddContact({.id = 1, .skypename = "b"}),
                     std::runtime_error)
            << "duplicate id";
    }
    // Create with default arguments still refuses a path that already exists.
    EXPECT_THROW(MainDb::Create(path), std::runtime_error) << "file exists";

    // SQLite opens an empty file as an empty database, so the throw shows that Open rejects a file
    // lacking main.db content.
    testsupport::WriteFileBytes(dir.File(L"other.db"), "");
    EXPECT_THROW(MainDb::Open(dir.File(L"other.db")), std::runtime_error) << "not a main.db";
}

TEST(MainDb, SetColumnBindsTheValueAndAcceptsOnlyPlainNames) {
    testsupport::TempDir dir;
    std::wstring path = dir.File(L"main.db");
    MainDb db = MainDb::Create(path);
    std::int64_t convo = db.AddConversation({.identity = "bob", .displayname = "Bob"});
    // The quotes in the value reach the row intact because the value is bound, not pasted into
    // SQL.
    db.SetColumn("Conversations", convo, "displayname", std::string("Bob's 'new' name"));
    db.SetColumn("Conversations", convo, "inbox_timestamp", std::int64_t{42});
    // nullptr selects the variant's null alternative and writes SQL NULL.
    db.SetColumn("Conversations", convo, "identity", nullptr);
    {
        Reader reader(path);
        EXPECT_EQ(reader.Value("select displayname || '|' || inbox_timestamp || '|' || typeof(identity) "
                               "from Conversations"),
                  "Bob's 'new' name|42|null");
    }
    // No row has the next id, so the update changes nothing and must throw.
    EXPECT_THROW(db.SetColumn("Conversations", convo + 1, "displayname", nullptr), std::runtime_error);
    // Each name carries a separator, bracket, space or nothing at all, and must be refused as a
    // table name and as a column name.
    for (const char* bad : {"Conversations; drop table Messages", "", "[Conversations]", "a b"}) {
        EXPECT_THROW(db.SetColumn(bad, convo, "displayname", nullptr), std::invalid_argument) << bad;
        EXPECT_THROW(db.SetColumn("Conversations", convo, bad, nullptr), std::invalid_argument) << bad;
    }
}

TEST(MainDb, TransactionKeepsRowsOnlyWhenCommitted) {
    testsupport::TempDir dir;
    std::wstring path = dir.File(L"main.db");
    MainDb db = MainDb::Create(path);
    {
        // The transaction is never committed, so its destructor rolls the row back.
        MainDb::Transaction dropped(db);
        db.AddMessage({.bodyXml = "dropped"});
    }
    {
        MainDb::Transaction kept(db);
        db.AddMessage({.bodyXml = "kept"});
        kept.Commit();
    }
    Reader reader(path);
    // Only the committed row remains in the file.
    EXPECT_EQ(reader.Value("select group_concat(body_xml) from Messages"), "kept");
}

}  // namespace
