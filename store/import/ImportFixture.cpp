/*
 * Builds the import tests' world: a messenger main.db in a subfolder of a temporary directory,
 * filled through MainDb, beside an opened history database written with raw SQL. Account points a
 * fake Skype account at that main.db with chats of the given ids. GateChats swaps an account's
 * chats for GatedChat objects of the same ids.
 */
#include "ImportFixture.h"

#include <windows.h>

namespace importtest {
namespace {

// Creates the named subfolder and answers the main.db path inside it, which MainDb::Create then
// makes.
std::wstring MakeFolder(const testsupport::TempDir& dir, const std::wstring& name) {
    const std::wstring folder = dir.File(name);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\main.db";
}

std::wstring Text(std::int64_t value) { return std::to_wstring(value); }

}  // namespace

ImportWorld::ImportWorld(const std::wstring& folderName, testsupport::MainDbSchema schema)
    : m_mainDbPath(MakeFolder(m_dir, folderName)), m_mainDb(testsupport::MainDb::Create(m_mainDbPath, schema)) {}

std::int64_t ImportWorld::AddContact(const std::string& skypename) {
    return m_mainDb.AddContact({.skypename = skypename, .displayname = skypename});
}

void ImportWorld::AddConversation(std::int64_t id, const std::string& identity, std::int64_t type) {
    m_mainDb.AddConversation({.id = id, .identity = identity, .type = type, .displayname = identity});
}

void ImportWorld::AddMessage(std::int64_t id, std::int64_t conversation, const std::string& author,
                             const testsupport::OptText& body, std::int64_t timestamp) {
    m_mainDb.AddMessage(
        {.id = id, .convoId = conversation, .author = author, .timestamp = timestamp, .bodyXml = body});
}

void ImportWorld::AddHistoryMessage(int skypeId, int conversation, const std::wstring& body, bool deleted) {
    // Values are spliced into the SQL text, so body holds no single quote; isdeleted is 1 when
    // deleted, otherwise null.
    m_history.Execute(L"insert into Messages (body, conv_id, sender_id, skype_id, skype_timestamp, isdeleted) "
                      L"values ('" + body + L"', " + Text(conversation) + L", 0, " + Text(skypeId) + L", 0, " +
                      (deleted ? L"1" : L"null") + L")");
}

void ImportWorld::Untrack(int conversation, const std::wstring& identity) {
    // Writes a Conversations row (type 1, date 0) tying the id to the identity, and a
    // UsersAllowHistory row with is_allowed 0 for that identity.
    m_history.Execute(L"insert into Conversations (skype_id, identity, displayname, type, date) values (" +
                      Text(conversation) + L", '" + identity + L"', '" + identity + L"', 1, 0)");
    m_history.Execute(L"insert into UsersAllowHistory (name, is_allowed) values ('" + identity + L"', 0)");
}

void ImportWorld::AddChats(int count) {
    AddContact("alice");
    // All rows go in under one transaction committed at the end; count 3 gives c1 to c3 with
    // messages 1001 to 1003.
    testsupport::MainDb::Transaction transaction(m_mainDb);
    for (int id = 1; id <= count; ++id) {
        AddConversation(id, "c" + std::to_string(id));
        AddMessage(1000 + id, id, "alice", "text " + std::to_string(id));
    }
    transaction.Commit();
}

fakemessenger::Ptr<fakemessenger::FakeSkype> ImportWorld::Account(const std::vector<LONG>& chatIds) const {
    auto account = fakemessenger::MakeSkype(L"me");
    account->skypeDbPath = m_mainDbPath;
    account->chats = fakemessenger::MakeChats(chatIds);
    return account;
}

std::vector<LONG> ChatIds(int count) {
    std::vector<LONG> ids;
    for (LONG id = 1; id <= count; ++id) ids.push_back(id);
    return ids;
}

void GateChats(fakemessenger::FakeSkype& account, HANDLE gate) {
    std::vector<LONG> ids;
    // Ids are read before the list is cleared so the gated chats keep the same ids in the same
    // order.
    for (const auto& chat : account.chats->items) {
        LONG id = 0;
        chat->get_Id(&id);
        ids.push_back(id);
    }
    account.chats->items.clear();
    // Every gated chat shares the one gate handle, which stays the caller's to close.
    for (LONG id : ids) account.chats->items.emplace_back(winlib::MakeObject<GatedChat>(id, gate));
}

testsupport::HistoryRows ImportWorld::Messages() const {
    return m_history.Rows(L"select skype_id, conv_id, body, isdeleted from Messages order by skype_id, id");
}

}  // namespace importtest
