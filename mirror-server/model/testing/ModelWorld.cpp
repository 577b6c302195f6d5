/*
 * Builds the one database that every model test reads. On first use, ModelWorld::Get creates
 * main.db in its folder and fills it inside a single transaction: an owner account, then fixed
 * rows for contacts, conversations, chats, messages, calls, contact groups and transfers. It then
 * opens a CDBCache2 on the file and registers that cache. The Add helpers share the rows
 * constants, so ids and names link the tables: participants and chats point at conversations, chat
 * members and messages at chats by name, and call members at the call. Tests that change columns
 * all share this one world for the whole run.
 */
#include "ModelWorld.h"

#include "Seams.h"
#include "Utf8Text.h"

namespace modeltest {
namespace {

using testsupport::MainDb;

void AddContacts(MainDb& db) {
    testsupport::ContactRow alice;
    alice.id = rows::kAlice;
    alice.skypename = "alice";
    alice.fullname = "Alice Example";
    alice.displayname = "Alice";
    alice.availability = 2;
    alice.country = "de";
    alice.city = "Berlin";
    alice.moodText = "Caf\xC3\xA9 \xE2\x98\x95";  // "Café ☕"
    // Birthday and lastonline are seconds since the epoch, one day and half a day, which the user
    // tests read back as 25570.125 and 25569.625.
    alice.birthday = 86400;
    alice.gender = 2;
    alice.lastonlineTimestamp = 43200;
    db.AddContact(alice);
    // Columns that ContactRow does not carry are set one by one after the row exists.
    db.SetColumn("Contacts", rows::kAlice, "province", std::string("Brandenburg"));
    db.SetColumn("Contacts", rows::kAlice, "phone_home", std::string("+49 30 1"));
    db.SetColumn("Contacts", rows::kAlice, "phone_office", std::string("+49 30 2"));
    db.SetColumn("Contacts", rows::kAlice, "phone_mobile", std::string("+49 170 3"));
    db.SetColumn("Contacts", rows::kAlice, "homepage", std::string("https://alice.example"));
    db.SetColumn("Contacts", rows::kAlice, "about", std::string("About Alice"));
    db.SetColumn("Contacts", rows::kAlice, "received_authrequest", std::string("please add me"));
    db.SetColumn("Contacts", rows::kAlice, "assigned_speeddial", std::string("7"));
    db.SetColumn("Contacts", rows::kAlice, "aliases", std::string("ally"));
    db.SetColumn("Contacts", rows::kAlice, "languages", std::string("de"));
    db.SetColumn("Contacts", rows::kAlice, "rich_mood_text", std::string("<b>busy</b>"));
    db.SetColumn("Contacts", rows::kAlice, "timezone", std::int64_t{90000});
    db.SetColumn("Contacts", rows::kAlice, "nrof_authed_buddies", std::int64_t{12});
    db.SetColumn("Contacts", rows::kAlice, "given_authlevel", std::int64_t{1});

    testsupport::ContactRow bob;
    bob.id = rows::kBob;
    bob.skypename = "bob";
    bob.displayname = "Bob";
    bob.isblocked = 1;
    // Bob's buddystatus is NULL, and bob is blocked; the user tests read these as 0 and as
    // blocked.
    bob.buddystatus = std::nullopt;
    bob.availability = 1;
    db.AddContact(bob);

    testsupport::ContactRow carol;
    carol.id = rows::kCarol;
    carol.skypename = "carol";
    carol.fullname = "Carol";
    // Carol is the one contact stored as not authorised.
    carol.isauthorized = 0;
    carol.availability = 2;
    db.AddContact(carol);

    testsupport::ContactRow ohara;
    ohara.id = rows::kOHara;
    // A handle with a quote, for the tests that bind handles as values.
    ohara.skypename = "o'hara";
    ohara.fullname = "Scarlett O'Hara";
    ohara.availability = 2;
    db.AddContact(ohara);

    testsupport::ContactRow dave;
    dave.id = rows::kDaveX;
    dave.skypename = "dave_x";
    dave.availability = 2;
    db.AddContact(dave);

    // A contact with a phone number and no skypename.
    testsupport::ContactRow pstn;
    pstn.id = rows::kPstn;
    pstn.pstnnumber = "+123";
    pstn.availability = 2;
    db.AddContact(pstn);
}

void AddConversations(MainDb& db) {
    const auto conversation = [&](long id, const char* identity, long type, const char* name) {
        testsupport::ConversationRow row;
        row.id = id;
        row.identity = identity;
        row.type = type;
        row.displayname = name;
        db.AddConversation(row);
    };
    conversation(rows::kDialog, "alice", 1, "Alice");
    // Group conversations are type 2. The two team identities differ only by "_" against "Z", so a
    // LIKE pattern built from the first would match both.
    conversation(rows::kProject, "#me.owner/$alice;a1b2", 2, "Project_X");
    conversation(rows::kTeamUnderscore, "#me.owner/$team;a_1", 2, "Team underscore");
    conversation(rows::kTeamZ, "#me.owner/$team;aZ1", 2, "Team Z");

    const auto participant = [&](long convo, const char* identity, long rank) {
        testsupport::ParticipantRow row;
        row.convoId = convo;
        row.identity = identity;
        row.rank = rank;
        // A participant of rank 7, as bob in the project, also gets last leave reason 5.
        if (rank == 7) row.lastLeavereason = 5;
        db.AddParticipant(row);
    };
    participant(rows::kDialog, "me.owner", 1);
    participant(rows::kDialog, "alice", 3);
    participant(rows::kProject, "me.owner", 1);
    participant(rows::kProject, "alice", 3);
    participant(rows::kProject, "bob", 7);  // left
    participant(rows::kProject, "carol", 3);
    participant(rows::kTeamUnderscore, "me.owner", 1);
    participant(rows::kTeamUnderscore, "dave_x", 3);
    participant(rows::kTeamZ, "me.owner", 1);
    participant(rows::kTeamZ, "o'hara", 3);
}

void AddChats(MainDb& db) {
    testsupport::ChatRow project;
    project.id = rows::kProjectChat;
    // Chat names are stored as UTF-8 of the wide constants, which tests compare against.
    project.name = EncodeUtf8(rows::kProjectChatName);
    project.type = 4;
    project.friendlyname = "Project_X";
    // Posters and active members are handle lists separated by blanks; o'hara appears only among
    // the active members.
    project.posters = "alice bob";
    project.activemembers = "alice carol o'hara";
    project.convDbid = rows::kProject;
    project.timestamp = 86400;
    project.activityTimestamp = 43200;
    project.topic = "Plans";
    project.myStatus = 2;
    project.isBookmarked = 1;
    db.AddChat(project);
    db.SetColumn("Chats", rows::kProjectChat, "options", std::int64_t{40});
    db.SetColumn("Chats", rows::kProjectChat, "topic_xml", std::string("<b>Plans</b>"));
    db.SetColumn("Chats", rows::kProjectChat, "passwordhint", std::string("hint"));
    db.SetColumn("Chats", rows::kProjectChat, "guidelines", std::string("be nice"));
    db.SetColumn("Chats", rows::kProjectChat, "description", std::string("the project"));
    db.SetColumn("Chats", rows::kProjectChat, "dialog_partner", std::string("alice"));

    const auto chat = [&](long id, const wchar_t* name, long conversation, long type) {
        testsupport::ChatRow row;
        row.id = id;
        row.name = EncodeUtf8(name);
        row.type = type;
        row.convDbid = conversation;
        // The other chats have an empty posters text rather than NULL.
        row.posters = "";
        db.AddChat(row);
    };
    chat(rows::kTeamUnderscoreChat, rows::kTeamUnderscoreChatName, rows::kTeamUnderscore, 4);
    chat(rows::kTeamZChat, rows::kTeamZChatName, rows::kTeamZ, 4);
    chat(rows::kDialogChat, rows::kDialogChatName, rows::kDialog, 2);

    // Chat members point at the project chat by its name.
    const auto member = [&](const char* identity) {
        testsupport::ChatMemberRow row;
        row.chatname = EncodeUtf8(rows::kProjectChatName);
        row.identity = identity;
        db.AddChatMember(row);
    };
    member("alice");
    member("bob");
    member("o'hara");
}

void AddMessages(MainDb& db) {
    const auto message = [&](long id, long convo, const wchar_t* chat, const char* author) {
        testsupport::MessageRow row;
        row.id = id;
        row.convoId = convo;
        row.chatname = EncodeUtf8(chat);
        row.author = author;
        row.fromDispname = author;
        // Each message's timestamp is one day plus its id, so every message has a distinct time.
        row.timestamp = 86400 + id;
        return row;
    };
    auto said = message(rows::kSaid, rows::kProject, rows::kProjectChatName, "alice");
    said.fromDispname = "Alice";
    // The body keeps its markup and character entities as stored.
    said.bodyXml = "<b>Tom &amp; Jerry</b> &lt;3";
    said.editedBy = "alice";
    said.editedTimestamp = 43200;
    // The said message overrides the helper's timestamp with exactly one day.
    said.timestamp = 86400;
    db.AddMessage(said);

    auto own = message(rows::kOwnMessage, rows::kProject, rows::kProjectChatName, "me.owner");
    own.bodyXml = "plain words";
    own.chatmsgStatus = 1;
    db.AddMessage(own);

    auto system = message(rows::kSystemMessage, rows::kProject, rows::kProjectChatName, "bob");
    system.type = 13;
    system.chatmsgType = 15;
    system.chatmsgStatus = 4;
    // The system message has a NULL body and a leave reason.
    system.bodyXml = std::nullopt;
    system.leavereason = 5;
    db.AddMessage(system);

    // One message in each team chat, so a lookup that mixes up a_1 and aZ1 finds the wrong author.
    auto team = message(rows::kTeamUnderscoreMessage, rows::kTeamUnderscore, rows::kTeamUnderscoreChatName, "dave_x");
    team.bodyXml = "in a_1";
    db.AddMessage(team);
    auto teamZ = message(rows::kTeamZMessage, rows::kTeamZ, rows::kTeamZChatName, "o'hara");
    teamZ.bodyXml = "in aZ1";
    db.AddMessage(teamZ);
    auto dialog = message(rows::kDialogMessage, rows::kDialog, rows::kDialogChatName, "alice");
    dialog.bodyXml = "hi";
    db.AddMessage(dialog);
}

void AddCalls(MainDb& db) {
    testsupport::CallRow call;
    call.id = rows::kCall;
    call.beginTimestamp = 86400;
    call.startTimestamp = 86400;
    call.convDbid = rows::kProject;
    call.isConference = 1;
    db.AddCall(call);

    testsupport::CallMemberRow member;
    member.id = rows::kCallMember;
    member.callDbId = rows::kCall;
    member.identity = "alice";
    member.dispname = "Alice";
    member.type = 2;
    member.status = 13;
    member.failurereason = 4;
    member.callDuration = 125;
    member.startTimestamp = 86400;
    member.pstnStatustext = "connected";
    member.pstnFeedback = "+49 30 1";
    db.AddCallMember(member);

    // One member per stored status of the status table; the last has NULL.
    const std::optional<std::int64_t> statuses[] = {0, 1, 6, 7, 12, 13, 21, std::nullopt};
    // The status members take ids 40 to 47, all with identity bob and the same call.
    long id = 40;
    for (const auto& status : statuses) {
        testsupport::CallMemberRow row;
        row.id = id++;
        row.callDbId = rows::kCall;
        row.identity = "bob";
        row.status = status;
        db.AddCallMember(row);
    }
}

void AddGroups(MainDb& db) {
    const auto group = [&](long id, std::optional<std::int64_t> type, std::optional<std::int64_t> custom,
                           std::optional<std::string> name, std::optional<std::string> members) {
        testsupport::ContactGroupRow row;
        row.id = id;
        row.type = type;
        row.customGroupId = custom;
        row.givenDisplayname = std::move(name);
        row.members = std::move(members);
        db.AddContactGroup(row);
    };
    group(rows::kFriends, 10, 1, "Friends", "alice bob carol");
    // The all-friends group has type 2 and leaves its custom id, name and members NULL.
    group(rows::kAllFriends, 2, std::nullopt, std::nullopt, std::nullopt);
    // A group whose members text is empty.
    group(rows::kEmptyGroup, 10, 2, "Nobody", "");
    // A members text that would widen the select if it reached SQL text.
    group(rows::kHostileGroup, 10, 3, "Hostile", "alice x')or('1'='1");
    // Two blanks separate these handles, and the first handle holds a quote.
    group(rows::kQuotedGroup, 10, 4, "Quoted", "o'hara  carol");
}

void AddTransfers(MainDb& db) {
    testsupport::TransferRow transfer;
    transfer.id = rows::kTransfer;
    transfer.type = 1;
    transfer.partnerHandle = "alice";
    transfer.partnerDispname = "Alice";
    transfer.status = 8;
    transfer.failurereason = 2;
    transfer.starttime = 86400;
    transfer.finishtime = 86460;
    transfer.filepath = "C:\\Users\\me\\report.pdf";
    transfer.filename = "report.pdf";
    // File size and bytes transferred are stored as text.
    transfer.filesize = "1048576";
    transfer.bytestransferred = "1048576";
    transfer.bytespersecond = 2048;
    transfer.convoId = rows::kDialog;
    db.AddTransfer(transfer);

    // A transfer with only an id and a file size, so its other columns keep their defaults.
    testsupport::TransferRow bare;
    bare.id = rows::kBareTransfer;
    bare.filesize = "12";
    db.AddTransfer(bare);
}

}  // namespace

ModelWorld& ModelWorld::Get() {
    // A function-local static, built on the first call and shared by every test in the run.
    static ModelWorld world;
    return world;
}

// m_mainDbPath is built from m_folder, so m_folder must be constructed first, that is, declared
// before it.
ModelWorld::ModelWorld() : m_mainDbPath(m_folder.File(L"main.db")) {
    // Failing reads of these tests (a column a table does not have) need not
    // wait between their attempts.
    seams::SetPauseHandler([](unsigned) {});
    m_db = std::make_unique<MainDb>(MainDb::Create(m_mainDbPath));
    {
        // Every row is added inside one transaction, committed only after the last Add.
        MainDb::Transaction transaction(*m_db);
        testsupport::AccountRow account;
        account.id = rows::kAccount;
        account.skypename = "me.owner";
        account.fullname = "Me Owner";
        account.status = 7;
        m_db->AddAccount(account);
        AddContacts(*m_db);
        AddConversations(*m_db);
        AddChats(*m_db);
        AddMessages(*m_db);
        AddCalls(*m_db);
        AddGroups(*m_db);
        AddTransfers(*m_db);
        transaction.Commit();
    }
    // The cache is opened after the commit, so it sees every row; it takes the path as UTF-8.
    m_cache = std::make_unique<CDBCache2>(EncodeUtf8(m_mainDbPath));
    // Registers the cache while the world lives, so the model objects can find it.
    m_registration = LiveCacheRegistration(m_cache.get());
}

}  // namespace modeltest
