#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "MainDbRows.h"
#include "MainDbSchema.h"

namespace testsupport {

class InsertStatement;

// When a new file gets its indexes: with its tables, or once a bulk load is
// done, through MainDb::CreateIndexes.
enum class MainDbIndexes { WithTables, Later };

// A messenger main.db for tests and benchmarks, built from the real schema.
// Each Add... inserts one row with bound values and returns its row id.
// Outside a Transaction every row is committed at once, so another
// connection sees it as soon as the call returns.
class MainDb {
public:
    // Creates a new file (throws when it exists) with the schema's tables and
    // indexes; withTimestampMs adds Messages.timestamp__ms as later clients do.
    static MainDb Create(const std::wstring& path, MainDbSchema schema = MainDbSchema::V70,
                         bool withTimestampMs = false, MainDbIndexes indexes = MainDbIndexes::WithTables);
    // The same database held in memory until SaveAs writes it out in one
    // go: for bulk loads, where writing page by page through Wine is slow.
    static MainDb CreateInMemory(MainDbSchema schema = MainDbSchema::V70, bool withTimestampMs = false,
                                 MainDbIndexes indexes = MainDbIndexes::WithTables);
    // Opens an existing main.db to append rows, for example a writer that
    // adds messages while something watches the file.
    static MainDb Open(const std::wstring& path);

    MainDb(MainDb&&) noexcept;
    MainDb& operator=(MainDb&&) noexcept;
    ~MainDb();

    sqlite3* Handle() const { return m_db.get(); }
    bool HasTimestampMs() const { return m_hasTimestampMs; }
    // Builds the indexes of a file created with MainDbIndexes::Later.
    void CreateIndexes();
    // Writes the whole database to a new file (throws when it exists); no
    // transaction may be open.
    void SaveAs(const std::wstring& path) const;
    // Lets go of the file; the object is unusable afterwards.
    void Close();

    std::int64_t AddAccount(const AccountRow& row);
    std::int64_t AddContact(const ContactRow& row);
    std::int64_t AddContactGroup(const ContactGroupRow& row);
    std::int64_t AddConversation(const ConversationRow& row);
    std::int64_t AddParticipant(const ParticipantRow& row);
    std::int64_t AddChat(const ChatRow& row);
    std::int64_t AddChatMember(const ChatMemberRow& row);
    std::int64_t AddMessage(const MessageRow& row);
    std::int64_t AddCall(const CallRow& row);
    std::int64_t AddCallMember(const CallMemberRow& row);
    std::int64_t AddTransfer(const TransferRow& row);

    using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
    // Sets one column of the row with that id; table and column are the
    // test's own plain names, the value is bound. Throws when no row changed.
    void SetColumn(std::string_view table, std::int64_t id, std::string_view column, const Value& value);
    // Runs fixed SQL written by a test (no outside values in it).
    void Execute(std::string_view sql);

    // Groups many rows into one commit; rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(MainDb& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        MainDb& m_db;
        bool m_open = true;
    };

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct Statements;

    MainDb(sqlite3* db, bool hasTimestampMs);
    static MainDb WithSchema(sqlite3* db, MainDbSchema schema, bool withTimestampMs, MainDbIndexes indexes);
    InsertStatement& Insert(std::unique_ptr<InsertStatement>& slot, std::string_view table,
                            std::span<const std::string_view> columns);

    // Declared before the statements so they are finalized first.
    std::unique_ptr<sqlite3, Closer> m_db;
    bool m_hasTimestampMs = false;
    std::optional<MainDbSchema> m_missingIndexes;
    std::unique_ptr<Statements> m_statements;
};

}  // namespace testsupport
