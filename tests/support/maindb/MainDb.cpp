/*
 * Builds, opens and fills main.db fixtures. A MainDb owns one connection and prepares one
 * InsertStatement per table on first use, which the Add methods then reuse row after row. Create
 * and CreateInMemory open a fresh file or an in-memory image and hand it to WithSchema. WithSchema
 * writes the tables and either the indexes too, or records the schema whose indexes CreateIndexes
 * adds later. SaveAs writes the database out as a new file. Open reopens an existing file and
 * detects Messages.timestamp__ms, which decides the column list AddMessage binds.
 */
#include "MainDb.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "InsertStatement.h"

namespace testsupport {

namespace {

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    // A first call with no buffer returns the needed size; the second call converts into a string
    // of exactly that size. Empty input returns early, since a zero length asks for no conversion.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

sqlite3* OpenConnection(const std::wstring& path, int flags) {
    sqlite3* db = nullptr;
    // The path is converted because sqlite3_open_v2 takes UTF-8 file names.
    int rc = sqlite3_open_v2(ToUtf8(path).c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can return a connection even when it fails, and that connection is
        // closed here. When it returns none, the message comes from the result code alone.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot open main.db: " + message);
    }
    // A reader of the same file may hold a lock for a moment: wait for it.
    sqlite3_busy_timeout(db, 10000);
    // Fixtures need no durability, and a sync per committed row makes tests
    // slow; the rollback journal stays, so the folder sees the writes a real
    // client makes.
    sqlite3_exec(db, "pragma synchronous = off", nullptr, nullptr, nullptr);
    return db;
}

void ExecuteOrThrow(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error("main.db: " + message + " in: " + sql);
    }
}

std::int64_t MillisecondsOf(const MessageRow& row) {
    // A missing timestamp gives 0; for example, timestamp 1234 gives 1234000 ms.
    return row.timestamp.value_or(0) * 1000;
}

}  // namespace

// Each slot stays null until the first Add to its table, so a fixture prepares statements only for
// the tables it fills. Close drops them all before the connection.
struct MainDb::Statements {
    std::unique_ptr<InsertStatement> account, contact, group, conversation, participant, chat, chatMember,
        message, call, callMember, transfer;
};

MainDb::MainDb(sqlite3* db, bool hasTimestampMs)
    : m_db(db), m_hasTimestampMs(hasTimestampMs), m_statements(std::make_unique<Statements>()) {}

MainDb::MainDb(MainDb&&) noexcept = default;
MainDb& MainDb::operator=(MainDb&&) noexcept = default;
MainDb::~MainDb() = default;

MainDb MainDb::Create(const std::wstring& path, MainDbSchema schema, bool withTimestampMs, MainDbIndexes indexes) {
    // Refuses an existing path, so the schema goes into a new file rather than over an old one.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        throw std::runtime_error("main.db fixture: the file already exists");
    }
    return WithSchema(OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), schema, withTimestampMs,
                      indexes);
}

MainDb MainDb::CreateInMemory(MainDbSchema schema, bool withTimestampMs, MainDbIndexes indexes) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(raw);
        throw std::runtime_error("cannot open a database in memory");
    }
    // guard closes the connection if making the image throws. It is released only when WithSchema
    // takes the connection over.
    std::unique_ptr<sqlite3, Closer> guard(raw);
    // An empty deserialized image turns the connection into one contiguous
    // image, which SaveAs can write without copying.
    if (sqlite3_deserialize(raw, "main", nullptr, 0, 0,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK) {
        throw std::runtime_error(std::string("cannot make the database image: ") + sqlite3_errmsg(raw));
    }
    // The image may grow far past the default limit of 1 GiB.
    sqlite3_int64 limit = 64ll << 30;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
    return WithSchema(guard.release(), schema, withTimestampMs, indexes);
}

MainDb MainDb::WithSchema(sqlite3* raw, MainDbSchema schema, bool withTimestampMs, MainDbIndexes indexes) {
    MainDb db(raw, withTimestampMs);
    // WithTables writes tables and indexes together. Otherwise the tables alone are written in one
    // transaction, and m_missingIndexes keeps the schema so CreateIndexes can add the indexes
    // after the rows are in.
    if (indexes == MainDbIndexes::WithTables) {
        CreateMainDbSchema(db.Handle(), schema, withTimestampMs);
    } else {
        Transaction transaction(db);
        CreateMainDbTables(db.Handle(), schema, withTimestampMs);
        transaction.Commit();
        db.m_missingIndexes = schema;
    }
    return db;
}

void MainDb::SaveAs(const std::wstring& path) const {
    // An open begin turns autocommit off, so SaveAs between a Transaction's begin and its Commit
    // throws.
    if (!sqlite3_get_autocommit(Handle())) {
        throw std::logic_error("main.db fixture: SaveAs inside a transaction");
    }
    sqlite3_int64 size = 0;
    // NOCOPY lends the connection's own contiguous image, as CreateInMemory made it. It returns
    // null when no such image exists, as for a file-backed connection.
    unsigned char* image = sqlite3_serialize(Handle(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    std::unique_ptr<unsigned char, decltype(&sqlite3_free)> copy(nullptr, sqlite3_free);
    if (!image) {
        // A file-backed database has no image of its own to lend.
        copy.reset(sqlite3_serialize(Handle(), "main", &size, 0));
        image = copy.get();
    }
    // An empty database can serialize to null with size 0. That case skips the write loop and
    // leaves an empty file instead of failing.
    if (!image && size != 0) {
        throw std::runtime_error("main.db fixture: cannot serialize the database");
    }
    // CREATE_NEW fails when the file exists, so SaveAs never overwrites a file.
    HANDLE raw = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("main.db fixture: cannot create the file (it may exist)");
    }
    // Large writes: one call per page would cost a Wine server round trip each.
    constexpr sqlite3_int64 kChunk = 64 << 20;
    bool written = true;
    for (sqlite3_int64 done = 0; written && done < size;) {
        DWORD part = static_cast<DWORD>(std::min(kChunk, size - done));
        DWORD count = 0;
        // A short or failed write ends the loop; done still grows by the bytes actually written.
        written = WriteFile(raw, image + done, part, &count, nullptr) && count == part;
        done += count;
    }
    // CloseHandle runs even after a failed write, and a failed close also counts as a failure.
    // Either way, the partial file is deleted before the throw.
    written = CloseHandle(raw) && written;
    if (!written) {
        DeleteFileW(path.c_str());
        throw std::runtime_error("main.db fixture: cannot write the file");
    }
}

void MainDb::CreateIndexes() {
    // Only a MainDb created with tables alone has a pending schema. A second call throws, because
    // the first call resets it.
    if (!m_missingIndexes) {
        throw std::logic_error("this main.db has its indexes already");
    }
    CreateMainDbIndexes(Handle(), *m_missingIndexes);
    m_missingIndexes.reset();
}

MainDb MainDb::Open(const std::wstring& path) {
    sqlite3* raw = OpenConnection(path, SQLITE_OPEN_READWRITE);
    std::unique_ptr<sqlite3, Closer> guard(raw);
    // A file without Messages.id is refused before any Add can run against it.
    if (!TableHasColumn(raw, "Messages", "id")) {
        throw std::runtime_error("not a main.db: no Messages table");
    }
    // Fixed for this MainDb's whole life: it decides whether AddMessage binds timestamp__ms.
    bool hasMs = TableHasColumn(raw, "Messages", "timestamp__ms");
    return MainDb(guard.release(), hasMs);
}

void MainDb::Close() {
    // Statements go first: they belong to the connection and have to be finalized before it
    // closes.
    m_statements.reset();
    m_db.reset();
}

InsertStatement& MainDb::Insert(std::unique_ptr<InsertStatement>& slot, std::string_view table,
                                std::span<const std::string_view> columns) {
    // Every Add goes through here, so each one throws after Close instead of using a closed
    // connection.
    if (!m_db) {
        throw std::logic_error("main.db fixture used after Close");
    }
    // Prepared once on first use, then reused; a later call's table and columns are ignored. Each
    // slot must therefore always be used with the same list, which holds for AddMessage because
    // m_hasTimestampMs never changes.
    if (!slot) {
        slot = std::make_unique<InsertStatement>(m_db.get(), table, columns);
    }
    return *slot;
}

std::int64_t MainDb::AddAccount(const AccountRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "skypename", "fullname", "displayname", "status", "availability", "mood_text"};
    // is_permanent is bound 1 here, as in every Add below. The chain must follow kColumns one to
    // one, and only the count of values is checked.
    return Insert(m_statements->account, "Accounts", kColumns)
        .Int(r.id).Int(1).Text(r.skypename).Text(r.fullname).Text(r.displayname).Int(r.status)
        .Int(r.availability).Text(r.moodText)
        .Run();
}

std::int64_t MainDb::AddContact(const ContactRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "skypename", "pstnnumber", "fullname", "displayname", "given_displayname",
        "isauthorized", "isblocked", "buddystatus", "availability", "type", "country", "city", "mood_text",
        "birthday", "gender", "lastonline_timestamp"};
    // A missing optional binds NULL. For the id column this lets SQLite pick the next row id.
    return Insert(m_statements->contact, "Contacts", kColumns)
        .Int(r.id).Int(1).Text(r.skypename).Text(r.pstnnumber).Text(r.fullname).Text(r.displayname)
        .Text(r.givenDisplayname).Int(r.isauthorized).Int(r.isblocked).Int(r.buddystatus).Int(r.availability)
        .Int(r.type).Text(r.country).Text(r.city).Text(r.moodText).Int(r.birthday).Int(r.gender)
        .Int(r.lastonlineTimestamp)
        .Run();
}

std::int64_t MainDb::AddContactGroup(const ContactGroupRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "type", "custom_group_id", "given_displayname", "members", "nrofcontacts"};
    return Insert(m_statements->group, "ContactGroups", kColumns)
        .Int(r.id).Int(1).Int(r.type).Int(r.customGroupId).Text(r.givenDisplayname).Text(r.members)
        .Int(r.nrofcontacts)
        .Run();
}

std::int64_t MainDb::AddConversation(const ConversationRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "identity", "type", "displayname", "given_displayname", "dialog_partner",
        "creator", "creation_timestamp", "last_activity_timestamp", "inbox_timestamp", "my_status",
        "is_bookmarked", "meta_topic"};
    return Insert(m_statements->conversation, "Conversations", kColumns)
        .Int(r.id).Int(1).Text(r.identity).Int(r.type).Text(r.displayname).Text(r.givenDisplayname)
        .Text(r.dialogPartner).Text(r.creator).Int(r.creationTimestamp).Int(r.lastActivityTimestamp)
        .Int(r.inboxTimestamp).Int(r.myStatus).Int(r.isBookmarked).Text(r.metaTopic)
        .Run();
}

std::int64_t MainDb::AddParticipant(const ParticipantRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "convo_id", "identity", "rank", "text_status", "adder", "last_leavereason"};
    return Insert(m_statements->participant, "Participants", kColumns)
        .Int(r.id).Int(1).Int(r.convoId).Text(r.identity).Int(r.rank).Int(r.textStatus).Text(r.adder)
        .Int(r.lastLeavereason)
        .Run();
}

std::int64_t MainDb::AddChat(const ChatRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "name", "type", "friendlyname", "dialog_partner", "adder", "posters",
        "participants", "activemembers", "conv_dbid", "timestamp", "activity_timestamp", "topic", "mystatus",
        "is_bookmarked"};
    return Insert(m_statements->chat, "Chats", kColumns)
        .Int(r.id).Int(1).Text(r.name).Int(r.type).Text(r.friendlyname).Text(r.dialogPartner).Text(r.adder)
        .Text(r.posters).Text(r.participants).Text(r.activemembers).Int(r.convDbid).Int(r.timestamp)
        .Int(r.activityTimestamp).Text(r.topic).Int(r.myStatus).Int(r.isBookmarked)
        .Run();
}

std::int64_t MainDb::AddChatMember(const ChatMemberRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "chatname", "identity", "role", "is_active", "adder"};
    return Insert(m_statements->chatMember, "ChatMembers", kColumns)
        .Int(r.id).Int(1).Text(r.chatname).Text(r.identity).Int(r.role).Int(r.isActive).Text(r.adder)
        .Run();
}

std::int64_t MainDb::AddMessage(const MessageRow& r) {
    // timestamp__ms last, so files without it use the same list minus one.
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "convo_id", "chatname", "author", "from_dispname", "dialog_partner", "timestamp",
        "type", "chatmsg_type", "chatmsg_status", "sending_status", "consumption_status", "body_xml",
        "edited_by", "edited_timestamp", "identities", "reason", "leavereason", "participant_count",
        "call_guid", "remote_id", "timestamp__ms"};
    // A timestampMs equal to kMsFromTimestamp asks for the value worked out from timestamp; any
    // other value counts as given explicitly.
    bool explicitMs = r.timestampMs != OptInt(kMsFromTimestamp);
    // A file without the column can take only the derived value, which it then leaves out.
    if (!m_hasTimestampMs && explicitMs) {
        throw std::logic_error("this main.db has no Messages.timestamp__ms");
    }
    std::span<const std::string_view> columns(kColumns);
    InsertStatement& insert =
        Insert(m_statements->message, "Messages", m_hasTimestampMs ? columns : columns.first(columns.size() - 1));
    insert.Int(r.id).Int(1).Int(r.convoId).Text(r.chatname).Text(r.author).Text(r.fromDispname)
        .Text(r.dialogPartner).Int(r.timestamp).Int(r.type).Int(r.chatmsgType).Int(r.chatmsgStatus)
        .Int(r.sendingStatus).Int(r.consumptionStatus).Text(r.bodyXml).Text(r.editedBy).Int(r.editedTimestamp)
        .Text(r.identities).Text(r.reason).Int(r.leavereason).Int(r.participantCount).Text(r.callGuid)
        .Int(r.remoteId);
    if (m_hasTimestampMs) {
        // For example, timestamp 1234 with no explicit value binds 1234000.
        insert.Int(explicitMs ? r.timestampMs : OptInt(MillisecondsOf(r)));
    }
    return insert.Run();
}

std::int64_t MainDb::AddCall(const CallRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "begin_timestamp", "start_timestamp", "name", "host_identity", "topic", "type",
        "status", "failurereason", "duration", "is_incoming", "is_conference", "is_active", "is_unseen_missed",
        "partner_handle", "partner_dispname", "pstn_number", "conv_dbid"};
    return Insert(m_statements->call, "Calls", kColumns)
        .Int(r.id).Int(1).Int(r.beginTimestamp).Int(r.startTimestamp).Text(r.name).Text(r.hostIdentity)
        .Text(r.topic).Int(r.type).Int(r.status).Int(r.failurereason).Int(r.duration).Int(r.isIncoming)
        .Int(r.isConference).Int(r.isActive).Int(r.isUnseenMissed).Text(r.partnerHandle).Text(r.partnerDispname)
        .Text(r.pstnNumber).Int(r.convDbid)
        .Run();
}

std::int64_t MainDb::AddCallMember(const CallMemberRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "call_db_id", "call_name", "identity", "dispname", "type", "status",
        "failurereason", "call_duration", "start_timestamp", "creation_timestamp", "pstn_statustext",
        "pstn_feedback", "is_conference", "guid"};
    return Insert(m_statements->callMember, "CallMembers", kColumns)
        .Int(r.id).Int(1).Int(r.callDbId).Text(r.callName).Text(r.identity).Text(r.dispname).Int(r.type)
        .Int(r.status).Int(r.failurereason).Int(r.callDuration).Int(r.startTimestamp).Int(r.creationTimestamp)
        .Text(r.pstnStatustext).Text(r.pstnFeedback).Int(r.isConference).Text(r.guid)
        .Run();
}

std::int64_t MainDb::AddTransfer(const TransferRow& r) {
    static constexpr std::string_view kColumns[] = {
        "id", "is_permanent", "type", "partner_handle", "partner_dispname", "status", "failurereason",
        "starttime", "finishtime", "accepttime", "filepath", "filename", "filesize", "bytestransferred",
        "bytespersecond", "convo_id", "chatmsg_index", "parent_id"};
    return Insert(m_statements->transfer, "Transfers", kColumns)
        .Int(r.id).Int(1).Int(r.type).Text(r.partnerHandle).Text(r.partnerDispname).Int(r.status)
        .Int(r.failurereason).Int(r.starttime).Int(r.finishtime).Int(r.accepttime).Text(r.filepath)
        .Text(r.filename).Text(r.filesize).Text(r.bytestransferred).Int(r.bytespersecond).Int(r.convoId)
        .Int(r.chatmsgIndex).Int(r.parentId)
        .Run();
}

// The table and column names are checked before splicing. The value and the id go through
// parameters.
void MainDb::SetColumn(std::string_view table, std::int64_t id, std::string_view column, const Value& value) {
    RequirePlainIdentifier(table);
    RequirePlainIdentifier(column);
    std::string sql = "update " + std::string(table) + " set " + std::string(column) + " = ?1 where id = ?2";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error("main.db: " + std::string(sqlite3_errmsg(m_db.get())) + " in: " + sql);
    }
    StatementHandle statement(raw);
    // A Value holding neither an integer nor a text binds NULL.
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(raw, 1, *number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        sqlite3_bind_text(raw, 1, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(raw, 1);
    }
    sqlite3_bind_int64(raw, 2, id);
    if (sqlite3_step(raw) != SQLITE_DONE) {
        throw std::runtime_error("main.db: " + std::string(sqlite3_errmsg(m_db.get())) + " in: " + sql);
    }
    // Exactly one row must change: an id with no row, such as 99 in an empty table, throws naming
    // both the id and the table.
    if (sqlite3_changes(m_db.get()) != 1) {
        throw std::runtime_error("main.db: no row " + std::to_string(id) + " in " + std::string(table));
    }
}

void MainDb::Execute(std::string_view sql) {
    ExecuteOrThrow(m_db.get(), std::string(sql));
}

MainDb::Transaction::Transaction(MainDb& db) : m_db(db) {
    m_db.Execute("begin");
}

// A Transaction dropped without Commit, for example while an exception unwinds, is rolled back.
// The rollback's result is ignored so the destructor does not throw.
MainDb::Transaction::~Transaction() {
    if (m_open) {
        sqlite3_exec(m_db.Handle(), "rollback", nullptr, nullptr, nullptr);
    }
}

void MainDb::Transaction::Commit() {
    // m_open is cleared only after the commit succeeds, so a failed commit is still rolled back by
    // the destructor.
    m_db.Execute("commit");
    m_open = false;
}

}  // namespace testsupport
