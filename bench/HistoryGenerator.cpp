/*
 * Builds a seeded, synthetic history database at schema 18. After creating the schema it drops the
 * indexes, then inserts users, conversations with their members, and messages skewed toward a few
 * conversations. All inserts run in one transaction through a small prepared-statement binder, and
 * the indexes are recreated before the commit. CachedHistory keys the file by generator version
 * and options in the cache folder, with the generation time stored beside it. HistoryOptionsFrom
 * reads the sizes from the command line.
 */
#include "HistoryGenerator.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "HistoryDb.h"
#include "Utf8Conversion.h"

namespace bench {

namespace {

// Binds parameters left to right by counting them. Run steps once, resets, and sets the count back
// to zero, so one prepared statement takes row after row. Each row must bind exactly as many
// values as the SQL has placeholders.
class Statement {
public:
    Statement(Database& db, const char* sql) : m_db(db) {
        // Fail throws, so a statement that fails to prepare never produces an object.
        if (sqlite3_prepare_v2(db.Handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK) db.Fail(sql);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Int(std::int64_t value) {
        sqlite3_bind_int64(m_statement, ++m_column, value);
        return *this;
    }
    Statement& Null() {
        sqlite3_bind_null(m_statement, ++m_column);
        return *this;
    }
    Statement& Text(const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since callers pass temporaries such as
        // "user." + id that die after the call.
        sqlite3_bind_text(m_statement, ++m_column, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void Run() {
        if (sqlite3_step(m_statement) != SQLITE_DONE) m_db.Fail("insert");
        // Reset keeps the old bindings, but every row binds all of its columns again anyway.
        sqlite3_reset(m_statement);
        m_column = 0;
    }

private:
    Database& m_db;
    sqlite3_stmt* m_statement = nullptr;
    int m_column = 0;
};

// Words for message bodies, made of syllables.
std::vector<std::string> MakeVocabulary(std::mt19937_64& random) {
    static const char* const kSyllables[] = {"ka", "lo", "mi", "ten", "ra", "so", "vel", "un", "dar", "pe",
                                             "qui", "no", "sta", "bri", "gon", "el", "fa", "ri", "mos", "ta"};
    std::uniform_int_distribution<int> syllable(0, 19);
    std::uniform_int_distribution<int> length(1, 3);
    std::vector<std::string> words = {"the", "and", "see", "you", "at", "noon", "ok", "thanks", "I&apos;m", "here"};
    // The ten fixed words are topped up to 300 with words of one to three syllables. Repeats are
    // possible.
    while (words.size() < 300) {
        std::string word;
        for (int n = length(random); n > 0; --n) word += kSyllables[syllable(random)];
        words.push_back(word);
    }
    return words;
}

}  // namespace

void GenerateHistory(const std::wstring& path, const HistoryOptions& options) {
    DeleteFileW(path.c_str());
    testsupport::CreateHistoryDb(path, 18);
    Database db(path);
    // Journal and sync are off for bulk speed. A negative cache_size is in KiB, so -262144 gives
    // 256 MiB.
    db.Execute("pragma journal_mode = off; pragma synchronous = off; pragma cache_size = -262144;");
    // Indexes are made again after the rows, as the schema defines them.
    std::vector<std::string> indexes;
    sqlite3_stmt* raw = nullptr;
    // The index definitions are read before the indexes are dropped. "sql is not null" leaves out
    // the automatic indexes of constraints, which cannot be dropped.
    sqlite3_prepare_v2(db.Handle(), "select name, sql from sqlite_master where type = 'index' and sql is not null",
                       -1, &raw, nullptr);
    std::vector<std::string> names;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
        indexes.push_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)));
    }
    sqlite3_finalize(raw);
    for (const auto& name : names) db.Execute("drop index " + name);

    // A single generator is drawn in a fixed order, so the same seed and options give the same
    // rows.
    std::mt19937_64 random(options.seed);
    const std::vector<std::string> words = MakeVocabulary(random);
    db.Execute("begin");
    {
        Statement user(db, "insert into Users (skype_id, name, displayname, isauthorized) values (?, ?, ?, ?)");
        for (std::int64_t id = 1; id <= options.users; ++id) {
            user.Int(id).Text("user." + std::to_string(id));
            // Every seventh user has a null name, and ids ending in 9 have a null isauthorized. Id
            // 49 gets both.
            if (id % 7 == 0)
                user.Null();
            else
                user.Text("User " + std::to_string(id));
            if (id % 10 == 9)
                user.Null();
            else
                user.Int(1);
            user.Run();
        }
    }
    // Conversations: four in five are dialogs with one contact, the rest
    // groups of 3 to 20 members; member lists kept for the senders.
    std::vector<std::vector<std::int64_t>> members(static_cast<size_t>(options.conversations) + 1);
    // Integer arithmetic: 2000 conversations give 1600 dialogs, ids 1 to 1600, and the rest are
    // groups.
    const std::int64_t dialogs = options.conversations * 4 / 5;
    {
        Statement conversation(
            db, "insert into Conversations (skype_id, identity, displayname, type, date) values (?, ?, ?, ?, ?)");
        Statement member(db, "insert or ignore into ConversationsToUsers (user_id, convo_id) values (?, ?)");
        // User 1 starts every member list, so random members are drawn from 2 upward. This needs
        // at least 2 users.
        std::uniform_int_distribution<std::int64_t> anyUser(2, options.users);
        std::uniform_int_distribution<int> groupSize(3, 20);
        for (std::int64_t id = 1; id <= options.conversations; ++id) {
            auto& list = members[static_cast<size_t>(id)];
            list.push_back(1);
            if (id <= dialogs) {
                // peer = 2 + id % (users - 1), which always falls between 2 and users. With 5000
                // users, id 1 gives 3 and id 4999 gives 2.
                const std::int64_t peer = 1 + (id % (options.users - 1)) + 1;
                list.push_back(peer);
                conversation.Int(id).Text("user." + std::to_string(peer)).Text("User " + std::to_string(peer)).Int(1);
            } else {
                // n - 1 draws plus user 1 give n entries. Repeated draws are possible, and the
                // member insert uses insert or ignore for those.
                for (int n = groupSize(random); n > 1; --n) list.push_back(anyUser(random));
                conversation.Int(id)
                    .Text("#user.1/$group" + std::to_string(id) + ";" + std::to_string(random() % 100000))
                    .Text("Group " + std::to_string(id))
                    .Int(2);
            }
            // Every conversation's date is the end of the history span.
            conversation.Int(kHistoryStart + kHistorySpan).Run();
            for (std::int64_t userId : list) member.Int(userId).Int(id).Run();
        }
    }
    {
        Statement message(db,
                          "insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, skype_date, "
                          "type, skype_time, isdeleted) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::uniform_int_distribution<int> wordCount(2, 14);
        std::uniform_int_distribution<size_t> anyWord(0, words.size() - 1);
        const std::string rare = Utf16ToUtf8(kRareWord);
        for (std::int64_t i = 0; i < options.messages; ++i) {
            // A few conversations carry most of the history.
            const double u = unit(random);
            // Squaring u skews toward low ids. u below 0.5 gives at most 1 + 0.25 * 2000 = 501, so
            // about half of all messages land in the first 501 of 2000 conversations. Since u < 1,
            // min is only a guard.
            const std::int64_t conversation = 1 + static_cast<std::int64_t>(u * u * options.conversations);
            const auto& list = members[static_cast<size_t>(std::min(conversation, options.conversations))];
            // The sender is drawn from that conversation's own members.
            const std::int64_t sender = list[random() % list.size()];
            // Times rise evenly with i, from kHistoryStart up to just under the span's end. i *
            // kHistorySpan stays well within int64 for a million messages.
            const std::int64_t time = kHistoryStart + i * kHistorySpan / options.messages;
            std::string body;
            for (int n = wordCount(random); n > 0; --n) body += (body.empty() ? "" : " ") + words[anyWord(random)];
            // With kRareEvery 40000, the rare word is added at i = 20000, 60000, and so on.
            if (i % kRareEvery == kRareEvery / 2) body += " " + rare;
            // Every ninth message is wrapped in bold tags, after any rare word has been added.
            if (i % 9 == 0) body = "<b>" + body + "</b>";
            message.Text(body)
                .Int(conversation)
                .Int(sender)
                .Int(i + 1)
                .Int(time)
                .Int(time / kDay * kDay)
                .Int(conversation <= dialogs ? 1 : 2)
                .Int(time % kDay);
            // One message in a hundred, where i % 100 == 42, is marked deleted; the rest get null.
            if (i % 100 == 42)
                message.Int(1);
            else
                message.Null();
            message.Run();
        }
    }
    // Building the indexes once after the bulk insert avoids updating them row by row, and it
    // still happens inside the transaction.
    for (const auto& sql : indexes) db.Execute(sql);
    db.Execute("commit");
}

std::wstring CachedHistory(const bench::Context& context, const HistoryOptions& options, double& generationMs) {
    const std::wstring name = L"history-g" + std::to_wstring(kHistoryGeneratorVersion) + L"-u" +
                              std::to_wstring(options.users) + L"-c" + std::to_wstring(options.conversations) +
                              L"-m" + std::to_wstring(options.messages) + L"-r" + std::to_wstring(options.seed) +
                              L".db";
    const std::wstring path = context.CacheDir() + L"\\" + name;
    const std::wstring timeFile = path + L".ms";
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        std::ifstream in(Utf16ToUtf8(timeFile));
        // A missing or unreadable ".ms" file reports 0 as the generation time.
        if (!(in >> generationMs)) generationMs = 0;
        std::fwprintf(stderr, L"using %ls from the cache (generation time as measured then)\n", name.c_str());
        return path;
    }
    std::fwprintf(stderr, L"generating %ls for the cache\n", name.c_str());
    const std::wstring partial = path + L".part";
    const auto started = std::chrono::steady_clock::now();
    // Generation writes to ".part" and renames only a finished file, so an interrupted run is
    // never taken for a cached history.
    GenerateHistory(partial, options);
    generationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw std::runtime_error("cannot move the generated history into the cache");
    // The time is written after the rename. If this write fails, the history is still cached and
    // later runs report 0.
    std::ofstream(Utf16ToUtf8(timeFile)) << generationMs;
    return path;
}

HistoryOptions HistoryOptionsFrom(const Context& context) {
    HistoryOptions options;
    // Messages have no minimum. With 0 messages the loop is skipped, along with its division by
    // the message count.
    options.messages = context.Number(L"--messages", options.messages);
    // At least 2 conversations give 2 * 4 / 5 = 1 dialog plus one group. At least 3 users keep
    // users - 1 above zero in the peer formula and give anyUser a range.
    options.conversations = std::max<long long>(2, context.Number(L"--conversations", options.conversations));
    options.users = std::max<long long>(3, context.Number(L"--users", options.users));
    return options;
}

}  // namespace bench
