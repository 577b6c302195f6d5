// The history mirror: what one synchronisation costs as the history grows,
// and the first copy of a large main.db against the bare insert ... select
// it runs inside SQLite.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "BenchSupport.h"
#include "CDBTableMessage.h"
#include "DbConnection.h"
#include "HistoryCopySql.h"
#include "HistoryDb.h"
#include "MainDb.h"
#include "MessengerReadSignal.h"
#include "SyncPlan.h"
#include "UniqueHandle.h"
#include "Utf8SqlText.h"
#include "Utf8Text.h"

namespace {

// A copy statement as the mirror runs it: with main.db attached for its length.
std::string WithMainDb(const std::string& mainDb, const std::string& statement) {
    return "attach DATABASE " + QuoteSqlText(mainDb) + " as " + history_sql::kMainDbAlias + "; " + statement +
           " DETACH DATABASE " + history_sql::kMainDbAlias + ";";
}

struct Db {
    explicit Db(const std::wstring& path, int flags = SQLITE_OPEN_READWRITE) {
        if (sqlite3_open_v2(EncodeUtf8(path).c_str(), &handle, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(handle);  // a failed open still allocates the handle
            throw std::runtime_error("cannot open a database");
        }
    }
    ~Db() { sqlite3_close_v2(handle); }
    void Exec(const std::string& sql) const {
        char* message = nullptr;
        if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }
    long long Number(const std::string& sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
        long long value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_finalize(statement);
        return value;
    }
    std::string Text(const std::string& sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return value;
    }
    sqlite3* handle = nullptr;
};

// The history as a long-running mirror leaves it: every eligible message,
// contact, conversation and member of main.db copied.
void MirrorEverything(const bench::AccountFolder& account) {
    bench::NewHistoryDb(account.history);
    const std::string mainDb = EncodeUtf8(account.mainDb);
    Db main(account.mainDb, SQLITE_OPEN_READONLY);
    const long long contacts = main.Number("select max(id) from Contacts");
    const long long conversations = main.Number("select max(id) from Conversations");
    Db history(account.history);
    history.Exec(WithMainDb(mainDb, history_sql::NewContacts(0, contacts)));
    history.Exec(WithMainDb(mainDb, history_sql::NewConversations(0, conversations)));
    history.Exec(WithMainDb(mainDb, history_sql::NewMessages(history_sql::kKeySeconds, 0, std::nullopt, {})));
}

// An account of a generated main.db whose history a long-running mirror
// filled, with a mirror that has synchronised it once (so its next
// synchronisation is an ordinary one, not a first copy).
struct MirroredAccount {
    MirroredAccount(const bench::Context& context, long long historyMessages, const std::wstring& name)
        : historyMessages(historyMessages), account(context.CacheDir() + L"\\" + name),
          mainDb(Mirrored(context, historyMessages, account)), mainConnection(mainDb) {
        if (!table.SincData(mainConnection)) throw std::runtime_error("the mirror could not synchronise");
    }

    const long long historyMessages;
    bench::AccountFolder account;
    const std::string mainDb;
    CDBTableMessage table;
    DbConnection mainConnection;

private:
    // Fills the account before the mirror's table and connection are made.
    static std::string Mirrored(const bench::Context& context, long long historyMessages,
                                const bench::AccountFolder& account) {
        maindbgen::GeneratorOptions options;
        options.messages = historyMessages;
        account.UseMainDb(bench::CachedMainDb(context, options));
        MirrorEverything(account);
        return EncodeUtf8(account.mainDb);
    }
};

// Who writes the new messages, and where: the newest contact with an
// account name, in the newest conversation. Read once, before main.db gets
// contacts who write nothing or a page that cannot be read.
struct NewMessageAuthor {
    explicit NewMessageAuthor(const bench::AccountFolder& account) {
        Db reader(account.mainDb, SQLITE_OPEN_READONLY);
        skypename = reader.Text("select skypename from Contacts where skypename is not null order by id desc");
        convoId = reader.Number("select id from Conversations order by id desc");
    }
    std::string skypename;
    long long convoId = 0;
};

// The median time the mirror takes to copy one new message, written into
// main.db before each synchronisation; checks that each one was copied.
double TimeNewMessageCopies(MirroredAccount& mirrored, const NewMessageAuthor& author, int repeats) {
    const bench::AccountFolder& account = mirrored.account;
    testsupport::MainDb writer = testsupport::MainDb::Open(account.mainDb);
    Db reader(account.mainDb, SQLITE_OPEN_READONLY);
    long long nextId = reader.Number("select max(id) from Messages") + 1;
    long long timestamp = std::max(reader.Number("select max(timestamp) from Messages"), 1500000000LL) + 60;

    Db history(account.history, SQLITE_OPEN_READONLY);
    const long long before = history.Number("select count(*) from Messages");
    const double ms = bench::MedianMs(
        repeats, [&] { mirrored.table.SincData(mirrored.mainConnection); },
        [&] {
            writer.AddMessage({.id = nextId++, .convoId = author.convoId, .author = author.skypename,
                               .timestamp = timestamp, .bodyXml = std::string("one more")});
            timestamp += 60;
        });
    if (history.Number("select count(*) from Messages") != before + repeats)
        throw std::runtime_error("a synchronisation did not copy its message");
    return ms;
}

// Contacts added after main.db's own, none of whom writes a message.
constexpr long long kIdleContacts = 400;

// One new message on the same history, once main.db holds contacts who write
// nothing and then once one page of its Contacts table, holding only such
// contacts, cannot be read. The first copy that meets the damage (and tells
// it) is not timed. Prints both medians and their ratio.
void SyncWithUnreadableContacts(MirroredAccount& mirrored, const NewMessageAuthor& author, int soundRepeats,
                                int unreadableRepeats) {
    const bench::AccountFolder& account = mirrored.account;
    const long long firstIdle = Db(account.mainDb, SQLITE_OPEN_READONLY).Number("select max(id) from Contacts") + 1;
    const long long lastIdle = firstIdle + kIdleContacts - 1;
    {
        testsupport::MainDb writer = testsupport::MainDb::Open(account.mainDb);
        testsupport::MainDb::Transaction added(writer);
        for (long long id = firstIdle; id <= lastIdle; ++id) {
            writer.AddContact({.id = id, .skypename = "idle." + std::to_string(id),
                               .displayname = "Idle contact " + std::to_string(id)});
        }
        added.Commit();
    }
    // The mirror copies them, so the history is the same in both cases.
    if (!mirrored.table.SincData(mirrored.mainConnection))
        throw std::runtime_error("the mirror could not copy the added contacts");
    if (Db(account.history, SQLITE_OPEN_READONLY)
            .Number("select count(*) from Users where skype_id between " + SqlNumber(firstIdle) + " and " +
                    SqlNumber(lastIdle)) != kIdleContacts)
        throw std::runtime_error("the mirror did not copy the added contacts");
    const double sound = TimeNewMessageCopies(mirrored, author, soundRepeats);

    // The mirror opens main.db only while it synchronises, and the writer
    // above is closed: the file's bytes can be changed under it here.
    const testsupport::MessagesLeaf damaged =
        testsupport::ScribbleTableLeafHolding(account.mainDb, L"Contacts", (firstIdle + lastIdle) / 2);
    if (damaged.lowest < firstIdle || damaged.highest > lastIdle)
        throw std::runtime_error("the damaged page of Contacts holds more than the added contacts");
    // Kept open as the plug-in keeps it: the mirror tells the damage once.
    const UniqueHandle contactsUnread = messenger_read_signal::Open(messenger_read_signal::Part::Contacts);
    TimeNewMessageCopies(mirrored, author, 1);  // the first copy that meets it, untimed
    if (WaitForSingleObject(contactsUnread.Get(), 0) != WAIT_OBJECT_0)
        throw std::runtime_error("the first copy after the damage did not tell that contacts cannot be read");
    const double unreadable = TimeNewMessageCopies(mirrored, author, unreadableRepeats);

    const std::string name = "sync_1_new_message_history_" + std::to_string(mirrored.historyMessages);
    bench::PrintValue(name + "_sound_main_db", sound, "ms");
    bench::PrintValue(name + "_unreadable_contacts", unreadable, "ms");
    bench::PrintValue("new_message_unreadable_contacts_ratio", sound > 0 ? unreadable / sound : 0.0, "x");
}

// A refill of a fully mirrored history that lost, from the middle of its
// ids, a contact, a conversation with its members and a run of messages (as
// a salvage leaves it when their pages were damaged): the whole
// synchronisation, and the statements that put the missing contacts and
// conversations back on their own (main.db's attachment included).
void RefillAfterLostRows(const bench::Context& context, long long historyMessages, int repeats) {
    MirroredAccount mirrored(context, historyMessages, L"mirror-refill");
    const std::string& mainDb = mirrored.mainDb;
    CDBTableMessage& table = mirrored.table;
    DbConnection& mainConnection = mirrored.mainConnection;
    Db history(mirrored.account.history);
    // Users and conversations, the two the statements alone put back.
    const auto contactsAndConversations = [&] {
        return std::to_string(history.Number("select count(*) from Users")) + "/" +
               std::to_string(history.Number("select count(*) from Conversations"));
    };
    const auto counts = [&] {
        return contactsAndConversations() + "/" + std::to_string(history.Number("select count(*) from Messages"));
    };
    const std::string whole = counts();
    const std::string wholeContactsAndConversations = contactsAndConversations();
    const long long contact = history.Number("select skype_id from Users where skype_id > 0 order by skype_id limit 1 "
                                             "offset (select count(*) / 2 from Users where skype_id > 0)");
    const long long conversation = history.Number(
        "select skype_id from Conversations order by skype_id limit 1 offset (select count(*) / 2 from Conversations)");
    const long long message = history.Number("select skype_id from Messages order by skype_id limit 1 "
                                             "offset (select count(*) / 2 from Messages)");
    const std::string lose = "delete from Users where skype_id = " + SqlNumber(contact) +
                             "; delete from Conversations where skype_id = " + SqlNumber(conversation) +
                             "; delete from ConversationsToUsers where convo_id = " + SqlNumber(conversation) +
                             "; delete from Messages where skype_id between " + SqlNumber(message) + " and " +
                             SqlNumber(message + 99) + ";";

    const double refill = bench::MedianMs(
        repeats,
        [&] {
            table.RequestRefill();
            if (!table.SincData(mainConnection)) throw std::runtime_error("the refill failed");
        },
        [&] { history.Exec(lose); });
    if (counts() != whole) throw std::runtime_error("the refill left rows missing: " + counts() + " of " + whole);

    const std::string missingRows =
        WithMainDb(mainDb, history_sql::MissingContacts() + " " + history_sql::MissingConversations());
    const double statements = bench::MedianMs(
        repeats, [&] { history.Exec(missingRows); }, [&] { history.Exec(lose); });
    if (contactsAndConversations() != wholeContactsAndConversations)
        throw std::runtime_error("the missing contacts and conversations statements left rows missing: " +
                                 contactsAndConversations() + " of " + wholeContactsAndConversations);
    const std::string name = "refill_after_lost_rows_history_" + std::to_string(historyMessages);
    bench::PrintValue(name, refill, "ms");
    bench::PrintValue(name + "_missing_contacts_and_conversations", statements, "ms");
}

void FirstCopy(const bench::Context& context, long long messages, int repeats) {
    maindbgen::GeneratorOptions options;
    options.messages = messages;
    const std::wstring generated = bench::CachedMainDb(context, options);
    bench::AccountFolder account(context.CacheDir() + L"\\mirror-first");
    account.UseMainDb(generated);
    const std::string mainDb = EncodeUtf8(account.mainDb);

    const double mirror = bench::MedianMs(
        repeats,
        [&] {
            CDBTableMessage table;
            DbConnection mainConnection(mainDb);
            if (!table.SincData(mainConnection)) throw std::runtime_error("the first copy failed");
        },
        [&] { bench::NewHistoryDb(account.history); });
    const long long copied = Db(account.history, SQLITE_OPEN_READONLY).Number("select count(*) from Messages");

    // The same message statement, once, straight on SQLite.
    const long long newest =
        Db(account.mainDb, SQLITE_OPEN_READONLY).Number("select max(timestamp__ms) from Messages");
    const std::string statement = WithMainDb(
        mainDb, history_sql::NewMessages(history_sql::kKeyMilliseconds, newest - kFirstCopyWindowSeconds * 1000,
                                         std::nullopt, {}));
    const double raw = bench::MedianMs(
        repeats,
        [&] {
            Db history(account.history);
            history.Exec(statement);
        },
        [&] { bench::NewHistoryDb(account.history); });
    if (Db(account.history, SQLITE_OPEN_READONLY).Number("select count(*) from Messages") != copied)
        throw std::runtime_error("the bare statement copied another number of messages");

    const std::string name = "first_copy_" + std::to_string(messages) + "_messages";
    bench::PrintRatio(name, mirror, raw);
    bench::PrintValue(name + "_copied", static_cast<double>(copied), "messages");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        bench::Context context = bench::Context::FromArgs(argc, argv);
        const int repeats = context.Repeats(5);
        const long long sizes[] = {0, context.Number(L"--medium", 100000), context.Number(L"--large", 1000000)};
        // Each copy with a page of contacts that cannot be read takes seconds
        // on the large history; 0 leaves the case out.
        const int unreadableRepeats = static_cast<int>(std::min(context.Number(L"--unreadable-repeat", 3), 1000LL));
        double smallest = 0;
        double largest = 0;
        // The last history's account, kept for the case with unreadable contacts.
        std::optional<MirroredAccount> mirrored;
        std::optional<NewMessageAuthor> author;
        for (long long size : sizes) {
            mirrored.reset();  // every size's account has the same folder
            mirrored.emplace(context, size, L"mirror-sync");
            author.emplace(mirrored->account);
            const double ms = TimeNewMessageCopies(*mirrored, *author, repeats);
            bench::PrintValue("sync_1_new_message_history_" + std::to_string(size), ms, "ms");
            if (size == sizes[0]) smallest = ms;
            largest = ms;
        }
        bench::PrintRatio("sync_1_new_message_largest_vs_smallest_history", largest, smallest);
        if (unreadableRepeats > 0) SyncWithUnreadableContacts(*mirrored, *author, repeats, unreadableRepeats);
        mirrored.reset();
        FirstCopy(context, sizes[2], std::min(repeats, 3));
        RefillAfterLostRows(context, sizes[1], repeats);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_mirror: %s\n", error.what());
        return 1;
    }
}
