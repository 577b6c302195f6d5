#pragma once
#include <cstdint>
#include <string>

#include "FakeMessenger.h"
#include "HistoryDb.h"
#include "MainDb.h"
#include "StoreTestSupport.h"
#include "TempDir.h"

// A messenger main.db beside an empty history database that is open in the
// store, for the import's tests.
namespace importtest {

class ImportWorld {
public:
    // main.db goes into a subfolder of that name (which may hold a quote).
    explicit ImportWorld(const std::wstring& folderName = L"Account",
                         testsupport::MainDbSchema schema = testsupport::MainDbSchema::V70);

    testsupport::MainDb& Messenger() { return m_mainDb; }
    const std::wstring& MainDbPath() const { return m_mainDbPath; }
    const statementstest::OpenedHistory& History() const { return m_history; }

    // A contact (its row id is the history's sender_id).
    std::int64_t AddContact(const std::string& skypename);
    void AddConversation(std::int64_t id, const std::string& identity, std::int64_t type = 1);
    void AddMessage(std::int64_t id, std::int64_t conversation, const std::string& author,
                    const testsupport::OptText& body, std::int64_t timestamp = 1431715959);
    // A row already in the history.
    void AddHistoryMessage(int skypeId, int conversation, const std::wstring& body, bool deleted = false);
    // Switches a conversation's history off (the history knows its identity).
    void Untrack(int conversation, const std::wstring& identity);

    // Conversations 1 to count ("c1", ...), each with one message (id
    // 1000 + the conversation's) from a contact "alice".
    void AddChats(int count);
    // An account with this main.db and chats of these ids.
    fakemessenger::Ptr<fakemessenger::FakeSkype> Account(const std::vector<LONG>& chatIds) const;
    std::wstring ImportedCount() const { return m_history.Value(L"select count(*) from Messages"); }

    // (skype_id, conv_id, body, isdeleted) of every history message, by skype_id, then row id.
    testsupport::HistoryRows Messages() const;

private:
    testsupport::TempDir m_dir;
    std::wstring m_mainDbPath;
    testsupport::MainDb m_mainDb;
    statementstest::OpenedHistory m_history{statementstest::OpenedHistory::Content::SchemaOnly};
};

// 1 to count.
std::vector<LONG> ChatIds(int count);

// A chat whose Id waits for a gate to open (at most ten seconds), so a test
// can hold the import inside its first batch.
class GatedChat : public fakemessenger::FakeChat {
public:
    GatedChat(LONG id, HANDLE gate) : FakeChat(id), m_gate(gate) {}
    STDMETHODIMP get_Id(LONG* out) override {
        WaitForSingleObject(m_gate, 10000);
        return FakeChat::get_Id(out);
    }

private:
    HANDLE m_gate;
};

// Makes every chat of the account wait for `gate`.
void GateChats(fakemessenger::FakeSkype& account, HANDLE gate);

}  // namespace importtest
