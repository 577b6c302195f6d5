#include "Messenger.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "MainDb.h"
#include "MainDbGenerator.h"

namespace e2e {

namespace {

using testsupport::MainDb;

constexpr const char* kPartner = "o'brien.zoe";
constexpr const char* kPartnerName = "Zo\xC3\xAB \"Z\" O'Brien";                       // Zoë "Z" O'Brien
constexpr const char* kGroupMember = "jurgen.m";
constexpr const char* kGroupMemberName = "J\xC3\xBCrgen M\xC3\xBCller";                // Jürgen Müller
constexpr const char* kGroupIdentity = "19:e2e0a1b2c3d4e5f6a7b8c9d0e1f2a3b4@thread.skype";
constexpr const char* kGroupName = "Caf\xC3\xA9 'Crew' \xE2\x80\x94 \xD0\x94\xD1\x80\xD1\x83\xD0\xB7\xD1\x8C\xD1\x8F";  // Café 'Crew' — Друзья

std::wstring Widen(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    out.resize(static_cast<std::size_t>(size) - 1);
    return out;
}

std::string DialogChatname() { return std::string("#") + Messenger::kOwner + "/$" + kPartner + ";e2e0123456789abc"; }

struct Recent {
    std::int64_t conversation;
    std::int64_t secondsAgo;
    const char* author;
    std::optional<std::string> body;
};

}  // namespace

std::wstring Messenger::AccountFolder(const char* account) const { return m_folder + Widen(account) + L"\\"; }

std::wstring Messenger::MainDbPath(const char* account) const { return AccountFolder(account) + L"main.db"; }

void Messenger::WriteAccounts() const {
    std::filesystem::create_directories(std::filesystem::path(AccountFolder(kOwner)));
    std::filesystem::create_directories(std::filesystem::path(AccountFolder(kSecondOwner)));

    // Years of ordinary history, older than the first copy's window.
    maindbgen::GeneratorOptions options;
    options.contacts = 40;
    options.conversations = 12;
    options.messages = 3000;
    options.seed = 18;
    maindbgen::GenerateMainDb(MainDbPath(kOwner), options);

    MainDb db = MainDb::Open(MainDbPath(kOwner));
    db.AddContact({.skypename = kPartner, .fullname = kPartnerName, .displayname = kPartnerName});
    db.AddContact({.skypename = kGroupMember, .fullname = kGroupMemberName, .displayname = kGroupMemberName});
    db.AddConversation({.id = kDialogId, .identity = kPartner, .type = 1, .displayname = kPartnerName,
                        .dialogPartner = kPartner, .creator = kOwner, .creationTimestamp = m_now - 40 * 86400});
    for (const char* who : {kOwner, kPartner}) db.AddParticipant({.convoId = kDialogId, .identity = who});
    db.AddChat({.name = DialogChatname(), .type = 2, .friendlyname = kPartnerName, .dialogPartner = kPartner,
                .convDbid = kDialogId, .timestamp = m_now - 40 * 86400});
    db.AddConversation({.id = kGroupId, .identity = kGroupIdentity, .type = 2, .displayname = kGroupName,
                        .creator = kOwner, .creationTimestamp = m_now - 40 * 86400});
    for (const char* who : {kOwner, kPartner, kGroupMember}) {
        db.AddParticipant({.convoId = kGroupId, .identity = who});
        db.AddChatMember({.chatname = kGroupIdentity, .identity = who});
    }
    db.AddChat({.name = kGroupIdentity, .type = 4, .friendlyname = kGroupName, .convDbid = kGroupId,
                .timestamp = m_now - 40 * 86400});

    const std::vector<Recent> recent = {
        {kDialogId, 20 * 86400, kPartner, "Twenty days ago: before the window"},
        {kDialogId, 4 * 86400, kPartner, "Hi, it&apos;s Zo\xC3\xAB &amp; I&apos;m back"},
        {kDialogId, 4 * 86400 - 60, kOwner, "Welcome back! 100% sure? a_b and O&apos;Brien"},
        {kDialogId, 3 * 86400, kPartner, std::nullopt},
        {kDialogId, 3 * 86400 - 30, kPartner, ""},
        {kGroupId, 2 * 86400, kGroupMember, "<b raw_pre=\"*\" raw_post=\"*\">Kaffee</b> um 10? \xE2\x98\x95"},
        {kGroupId, 2 * 86400 - 120, kOwner, "<ss type=\"smile\">:)</ss> ja &lt;gern&gt;"},
        {kGroupId, 86400, kPartner, "<quote author=\"jurgen.m\">Kaffee</quote>odd <unknown>markup</unknown> &#x263A;"},
        {kDialogId, 3600, kOwner, "See you; \"quoted\" text, commas, and a tab\there"},
    };
    MainDb::Transaction transaction(db);
    for (const Recent& r : recent) {
        const std::int64_t id = m_nextId++;
        const bool dialog = r.conversation == kDialogId;
        db.AddMessage({.id = id, .convoId = r.conversation, .chatname = dialog ? DialogChatname() : kGroupIdentity,
                       .author = r.author, .dialogPartner = dialog ? std::optional<std::string>(kPartner) : std::nullopt,
                       .timestamp = m_now - r.secondsAgo, .bodyXml = r.body});
        if (r.secondsAgo == 20 * 86400) {
            m_oldRecentId = id;
        } else if (r.body && !r.body->empty()) {
            ++m_recentCopied;
        }
    }
    transaction.Commit();
    db.Close();

    MainDb second = MainDb::Create(MainDbPath(kSecondOwner), testsupport::MainDbSchema::V70, true);
    second.AddAccount({.skypename = kSecondOwner, .displayname = "Second User"});
    second.AddContact({.skypename = kSecondOwner, .displayname = "Second User", .isauthorized = std::nullopt});
    second.AddContact({.skypename = "ana.p", .displayname = "Ana P\xC3\xA9rez"});
    second.AddConversation({.id = 1, .identity = "ana.p", .type = 1, .displayname = "Ana P\xC3\xA9rez"});
    for (const char* who : {kSecondOwner, "ana.p"}) second.AddParticipant({.convoId = 1, .identity = who});
    second.AddMessage({.id = 1, .convoId = 1, .author = "ana.p", .timestamp = m_now - 7200,
                       .bodyXml = std::string("Hola from the second account")});
}

long long Messenger::Count(const char* account, const char* sql) const {
    MainDb db = MainDb::Open(MainDbPath(account));
    sqlite3_stmt* statement = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

std::int64_t Messenger::Append(std::int64_t conversation, const std::string& body, std::int64_t timestamp) const {
    const std::int64_t id = m_nextId++;
    const bool dialog = conversation == kDialogId;
    MainDb::Open(MainDbPath(kOwner))
        .AddMessage({.id = id, .convoId = conversation, .chatname = dialog ? DialogChatname() : kGroupIdentity,
                     .author = dialog ? kPartner : kGroupMember, .timestamp = timestamp, .bodyXml = body});
    return id;
}

std::int64_t Messenger::AppendBurst(std::int64_t conversation, int count, std::int64_t firstTimestamp) const {
    MainDb db = MainDb::Open(MainDbPath(kOwner));
    MainDb::Transaction transaction(db);
    std::int64_t id = 0;
    for (int i = 0; i < count; ++i) {
        id = m_nextId++;
        db.AddMessage({.id = id, .convoId = conversation, .chatname = kGroupIdentity, .author = kGroupMember,
                       .timestamp = firstTimestamp + i, .bodyXml = "Burst message " + std::to_string(i + 1)});
    }
    transaction.Commit();
    return id;
}

}  // namespace e2e
