/*
 * Checks GenerateMainDb by writing small databases into a temporary folder and querying them.
 * Small() sets 200 contacts, 60 conversations and 4000 messages. Reader opens the file read-only
 * and returns the first column of the first row of a query, so each check is one scalar SQL value
 * compared against what the generator promises. The parameterized test runs once per schema case.
 * Digest reduces a file to one string so that seeds and replaced files can be compared. The last
 * test covers counts that must throw and an empty but valid message count.
 */
#include "MainDbGenerator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace {

using maindbgen::GenerateMainDb;
using maindbgen::GeneratorOptions;
using testsupport::MainDbSchema;

// Two passes: with a null buffer and length -1 the call returns the size needed including the
// terminating NUL, then fills the string; the resize drops that NUL. For L"ab" size is 3 and the
// result has 2 bytes; an empty input gives size 1 and an empty result.
std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

// A failed open is only a non-fatal EXPECT, so later queries go on and report their own errors
// through ADD_FAILURE.
class Reader {
public:
    explicit Reader(const std::wstring& path) {
        EXPECT_EQ(sqlite3_open_v2(Utf8(path).c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    ~Reader() { sqlite3_close_v2(m_db); }
    // Returns the sentinels "<error>", "<no row>" or "<null>" instead of throwing, so a broken
    // query or a NULL result appears in the failure message.
    std::string Text(const std::string& sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << sql;
            return "<error>";
        }
        std::string value = "<no row>";
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            value = text ? reinterpret_cast<const char*>(text) : "<null>";
        }
        sqlite3_finalize(statement);
        return value;
    }
    // A sentinel is not a number, so std::stoll throws std::invalid_argument and the test fails at
    // that check; count(*) always yields a row, but max or a difference over an empty table yields
    // "<null>".
    long long Number(const std::string& sql) const { return std::stoll(Text(sql)); }

private:
    sqlite3* m_db = nullptr;
};

// Seed 7 is the default; the seed test compares it against seed 8 to show that another seed gives
// other rows.
GeneratorOptions Small(std::uint64_t seed = 7) {
    GeneratorOptions options;
    options.contacts = 200;
    options.conversations = 60;
    options.messages = 4000;
    options.seed = seed;
    return options;
}

// ownContactRows is the number of extra Contacts rows for the account owner on top of
// options.contacts; label becomes the instance name.
struct VersionCase {
    MainDbSchema schema;
    bool withMs;
    int ownContactRows;
    const char* label;
};

class GeneratedMainDb : public ::testing::TestWithParam<VersionCase> {};

TEST_P(GeneratedMainDb, HoldsTheShapesRealFilesHave) {
    const VersionCase& c = GetParam();
    testsupport::TempDir dir;
    std::wstring path = dir.File(L"main.db");
    GeneratorOptions options = Small();
    options.schema = c.schema;
    options.withTimestampMs = c.withMs;
    EXPECT_EQ(GenerateMainDb(path, options).messages, 4000);

    Reader r(path);
    EXPECT_EQ(r.Number("select count(*) from Messages"), 4000);
    EXPECT_EQ(r.Number("select count(*) from Conversations"), 60);
    // The generated contacts plus the owner's row, which only the V70 case has.
    EXPECT_EQ(r.Number("select count(*) from Contacts"), 200 + c.ownContactRows);
    EXPECT_EQ(r.Number("select count(*) from Contacts where isauthorized is null and skypename = 'kv.owner'"),
              c.ownContactRows);
    // Only the generated contacts have isauthorized = 1; the owner's row holds NULL and drops out
    // of this count.
    EXPECT_EQ(r.Number("select count(*) from Contacts where isauthorized = 1"), 200);
    EXPECT_GT(r.Number("select count(*) from Contacts where skypename is null and pstnnumber like '+%'"), 0);
    EXPECT_EQ(r.Number("select count(*) from pragma_table_info('Messages') where name = 'timestamp__ms'"),
              c.withMs ? 1 : 0);
    if (c.withMs) {
        // Integer division keeps only whole seconds, so 1700000000123 / 1000 = 1700000000 has to
        // equal timestamp on every row.
        EXPECT_EQ(r.Number("select count(*) from Messages where timestamp__ms / 1000 = timestamp"), 4000);
        EXPECT_GT(r.Number("select count(*) from Messages where timestamp__ms % 1000 != 0"), 3000);
    }

    // Conversations: dialogs named after the partner, groups in both identity forms.
    EXPECT_EQ(r.Number("select count(*) from Conversations where type = 1 and identity = dialog_partner"), 48);
    // In glob, * matches any run of characters and [0-9a-f] one lowercase hex digit, and matching
    // is case-sensitive, so each pattern pins one of the two group identity shapes.
    EXPECT_GT(r.Number("select count(*) from Conversations where type = 2 and identity glob '#*/$*;*'"), 0);
    EXPECT_GT(r.Number("select count(*) from Conversations where type = 2 and identity glob "
                       "'19:[0-9a-f]*@thread.skype'"),
              0);
    EXPECT_GT(r.Number("select count(*) from Participants where rank = 7"), 0) << "someone left a group";
    EXPECT_EQ(r.Number("select count(*) from Chats"), 60);
    EXPECT_GT(r.Number("select count(*) from ChatMembers where is_active = 0"), 0);
    EXPECT_GT(r.Number("select count(*) from ContactGroups where custom_group_id is null"), 0);
    EXPECT_GT(r.Number("select count(*) from ContactGroups where type = 10 and custom_group_id is not null "
                       "and members like '% %'"),
              0);

    // Every message belongs to a conversation and was written by one of its participants.
    EXPECT_EQ(r.Number("select count(*) from Messages m where not exists (select 1 from Participants p "
                       "where p.convo_id = m.convo_id and p.identity = m.author)"),
              0);
    EXPECT_GT(r.Number("select count(*) from Messages m where not exists "
                       "(select 1 from Contacts where skypename = m.author)"),
              0)
        << "some authors are no contact";

    // Time: over years, and now and then a later id with an older timestamp.
    EXPECT_GT(r.Number("select max(timestamp) - min(timestamp) from Messages"), 6 * 365 * 86400ll);
    // For each row the window gives the largest timestamp among all lower ids; a row below it came
    // later by id but earlier in time. With ids 1, 2, 3 at 100, 300, 200, row 3 sees 300 and
    // counts. Row 1 gets NULL and never counts.
    EXPECT_GT(r.Number("select count(*) from (select timestamp, max(timestamp) over (order by id rows between "
                       "unbounded preceding and 1 preceding) as before from Messages) where timestamp < before"),
              20);

    // Bodies: the markup forms, and NULL or empty ones on system messages.
    EXPECT_GT(r.Number("select count(*) from Messages where type = 61"), 3000);
    // In LIKE, % matches any run of characters. Each form is pasted inside single quotes, so a
    // form holding a single quote would break the SQL.
    for (const char* form : {"%I&apos;m %", "%<ss type=\"%\">%</ss>%", "%<a href=\"https://%\">https://%</a>%",
                             "%<b raw_pre=\"*\" raw_post=\"*\">%", "%<quote author=%<legacyquote>%",
                             "%&lt;%", "<files alt=\"\"><file size=\"%\" index=\"0\">%",
                             "<partlist type=\"ended\"%<duration>%"}) {
        EXPECT_GT(r.Number(std::string("select count(*) from Messages where body_xml like '") + form + "'"), 0)
            << form;
    }
    EXPECT_GT(r.Number("select count(*) from Messages where body_xml is null and type in (4, 10, 13, 50, 51)"),
              0);
    EXPECT_GT(r.Number("select count(*) from Messages where body_xml = '' and type in (4, 10, 13, 50, 51)"), 0);
    EXPECT_GT(r.Number("select count(*) from Messages where body_xml = '' and type = 61"), 0) << "removed";
    EXPECT_GT(r.Number("select count(distinct type) from Messages where type in (4, 10, 13, 50, 51)"), 4);

    // File and call messages come with their rows.
    EXPECT_EQ(r.Number("select count(*) from Transfers where typeof(filesize) != 'text'"), 0);
    // Each type 68 message needs at least one Transfers row; more rows than messages still pass.
    EXPECT_GE(r.Number("select count(*) from Transfers"), r.Number("select count(*) from Messages where type = 68"));
    EXPECT_EQ(r.Number("select count(*) from Calls"), r.Number("select count(*) from Messages where type = 39"));
    EXPECT_GE(r.Number("select count(*) from CallMembers"), r.Number("select count(*) from Calls"));
    // A conversation without messages gives max() = NULL, and != NULL is not true, so such
    // conversations pass this check.
    EXPECT_EQ(r.Number("select count(*) from Conversations c where last_activity_timestamp != "
                       "(select max(timestamp) from Messages where convo_id = c.id)"),
              0);
}

// The name generator turns each label into the test name suffix, giving .../v66 and .../v70ms.
INSTANTIATE_TEST_SUITE_P(Versions, GeneratedMainDb,
                         ::testing::Values(VersionCase{MainDbSchema::V66, false, 0, "v66"},
                                           VersionCase{MainDbSchema::V70, true, 1, "v70ms"}),
                         [](const auto& info) { return std::string(info.param.label); });

// coalesce is needed because || with a NULL body yields NULL and group_concat skips NULLs, which
// would drop the whole row from the digest.
std::string Digest(const std::wstring& path) {
    Reader r(path);
    return r.Text("select group_concat(id || ':' || timestamp || ':' || author || ':' || coalesce(body_xml, '~'), "
                  "'|') from Messages") +
           r.Text("select group_concat(identity, '|') from Conversations");
}

// b.db first holds bytes that are no SQLite file, so the equal digests show the old file was
// replaced rather than opened.
TEST(MainDbGenerator, TheSeedNamesOneDatabaseAndAnOldFileIsReplaced) {
    testsupport::TempDir dir;
    std::wstring first = dir.File(L"a.db");
    std::wstring second = dir.File(L"b.db");
    GenerateMainDb(first, Small(7));
    testsupport::WriteFileBytes(second, "not a database");
    GenerateMainDb(second, Small(7));
    EXPECT_EQ(Digest(first), Digest(second));
    GenerateMainDb(second, Small(8));
    EXPECT_NE(Digest(first), Digest(second));
}

TEST(MainDbGenerator, RefusesOptionsThatCannotMakeADatabase) {
    testsupport::TempDir dir;
    struct Bad {
        long long contacts, conversations, messages;
    };
    // Each case breaks one limit: zero contacts, zero conversations, negative messages.
    for (Bad bad : {Bad{0, 10, 10}, Bad{10, 0, 10}, Bad{10, 10, -1}}) {
        GeneratorOptions options;
        options.contacts = bad.contacts;
        options.conversations = bad.conversations;
        options.messages = bad.messages;
        EXPECT_THROW(GenerateMainDb(dir.File(L"x.db"), options), std::invalid_argument)
            << bad.contacts << " " << bad.conversations << " " << bad.messages;
    }
    // Zero messages, unlike zero contacts or conversations, still makes a database.
    GeneratorOptions empty = Small();
    empty.messages = 0;
    GenerateMainDb(dir.File(L"empty.db"), empty);
    EXPECT_EQ(Reader(dir.File(L"empty.db")).Number("select count(*) from Messages"), 0);
}

}  // namespace
