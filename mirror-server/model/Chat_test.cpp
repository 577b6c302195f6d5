/*
 * These tests check Chat against the shared ModelWorld database. A chat is made either from a row
 * id, as the server does, or from a name alone. Answers are checked for rows::kProjectChat,
 * kTeamZChat (NULL columns), kDialogChat and the absent kMissing. The message tests run the real
 * chat-messages select and check grouping, id order and escaping of the like pattern. They also
 * use seams to count retry pauses and captured debug output to count failed attempts. A closing
 * sweep expects E_NOTIMPL from each member outside the implemented list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Answers.h"
#include "Chat.h"
#include "MemberSweep.h"
#include "ModelWorld.h"
#include "Seams.h"
#include "SeamFakes.h"
#include "TempDir.h"
#include "ServerTables.h"
#include "Utf8Text.h"

using modeltest::Answer;
using modeltest::ModelWorld;
namespace rows = modeltest::rows;

namespace {

// A chat as the server makes one from its row id (which reads its name).
winlib::ObjectPtr<Chat> ChatByRow(long rowId) {
    auto chat = ModelWorld::Get().Make<Chat>(server_tables::kChats, -1);
    // put_RawId reads the chat's name from the row, which the message tests need.
    if (chat) chat->put_RawId(rowId);
    return chat;
}

// A chat known only by its name (the messages ask nothing else).
winlib::ObjectPtr<Chat> ChatNamed(const std::wstring& name) {
    auto chat = ModelWorld::Get().Make<Chat>(server_tables::kChats, -1);
    // The row is id "0", the name and stored type "4", so Type answers 3. With no participant
    // rows, no members are set.
    if (chat) chat->LoadChatFromRow({"0", EncodeUtf8(name), "4"}, 0, nullptr);
    return chat;
}

std::vector<long> MessageIds(IChat* chat) {
    std::vector<long> ids;
    winlib::ComPtr<IChatMessageCollection> messages;
    // {-1} marks a failed or null collection, so it can never equal a list of real ids.
    if (FAILED(chat->get_Messages(messages.Out())) || !messages) return {-1};
    long count = 0;
    messages->get_Count(&count);
    // Collection items are numbered from 1. An item that cannot be fetched shows as id -1.
    for (long i = 1; i <= count; ++i) {
        winlib::ComPtr<IChatMessage> message;
        long id = -1;
        if (SUCCEEDED(messages->get_Item(i, message.Out()))) message->get_Id(&id);
        ids.push_back(id);
    }
    return ids;
}

TEST(Chat, RawIdReadsTheName) {
    const auto chat = ChatByRow(rows::kProjectChat);
    EXPECT_EQ(modeltest::TextOf(chat.Get(), &IChat::get_Name), Answer(rows::kProjectChatName));
    long id = 0;
    EXPECT_EQ(chat->get_Id(&id), S_OK);
    EXPECT_EQ(id, rows::kProjectChat);
    EXPECT_EQ(chat->get_Name(nullptr), E_POINTER);
    // Id refuses a null out-pointer with E_INVALIDARG, while Name answers E_POINTER.
    EXPECT_EQ(chat->get_Id(nullptr), E_INVALIDARG);

    const auto missing = ChatByRow(rows::kMissing);
    EXPECT_EQ(modeltest::TextOf(missing.Get(), &IChat::get_Name), Answer(L""));
}

TEST(Chat, ColumnsOfTheChatsRow) {
    const auto chat = ChatByRow(rows::kProjectChat);
    // Every text column of this row is NULL and must read as empty text.
    const auto plain = ChatByRow(rows::kTeamZChat);  // NULLs
    const auto missing = ChatByRow(rows::kMissing);
    using M = modeltest::TextMember<IChat>;
    const struct {
        const char* name;
        M member;
        std::wstring project;
    } texts[] = {
        {"Topic", &IChat::get_Topic, L"Plans"},
        {"FriendlyName", &IChat::get_FriendlyName, L"Project_X"},
        {"TopicXML", &IChat::get_TopicXML, L"<b>Plans</b>"},
        {"PasswordHint", &IChat::get_PasswordHint, L"hint"},
        {"GuideLines", &IChat::get_GuideLines, L"be nice"},
        {"Description", &IChat::get_Description, L"the project"},
        {"DialogPartner", &IChat::get_DialogPartner, L"alice"},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modeltest::TextOf(chat.Get(), c.member), Answer(c.project));
        EXPECT_EQ(modeltest::TextOf(plain.Get(), c.member), Answer(L""));
        EXPECT_EQ(modeltest::TextOf(missing.Get(), c.member), Answer(L""));
        EXPECT_EQ((static_cast<IChat*>(chat.Get())->*c.member)(nullptr), E_POINTER);
    }

    using modeltest::DateOf;
    using modeltest::NumberOf;
    // The absent row's 25569.125 is what time 0 converts to; the other dates differ from it by
    // whole or half days.
    EXPECT_EQ(DateOf(chat.Get(), &IChat::get_Timestamp), std::make_pair(S_OK, 25570.125));
    EXPECT_EQ(DateOf(chat.Get(), &IChat::get_ActivityTimestamp), std::make_pair(S_OK, 25569.625));
    EXPECT_EQ(DateOf(missing.Get(), &IChat::get_Timestamp), std::make_pair(S_OK, 25569.125));
    EXPECT_EQ(NumberOf(chat.Get(), &IChat::get_MyStatus), std::make_pair(S_OK, 2L));
    EXPECT_EQ(NumberOf(chat.Get(), &IChat::get_Options), std::make_pair(S_OK, 40L));
    // Bookmarked comes back as VARIANT_TRUE or VARIANT_FALSE, widened to long for the comparison.
    EXPECT_EQ(NumberOf(chat.Get(), &IChat::get_Bookmarked), std::make_pair(S_OK, static_cast<long>(VARIANT_TRUE)));
    EXPECT_EQ(NumberOf(plain.Get(), &IChat::get_Bookmarked), std::make_pair(S_OK, static_cast<long>(VARIANT_FALSE)));
    // Status and Type are the stored type minus one.
    EXPECT_EQ(NumberOf(chat.Get(), &IChat::get_Status), std::make_pair(S_OK, 3L));
    EXPECT_EQ(NumberOf(chat.Get(), &IChat::get_Type), std::make_pair(S_OK, 3L));
    EXPECT_EQ(NumberOf(ChatByRow(rows::kDialogChat).Get(), &IChat::get_Type), std::make_pair(S_OK, 1L));
    EXPECT_EQ(NumberOf(missing.Get(), &IChat::get_Status), std::make_pair(S_OK, -1L));
    EXPECT_EQ(chat->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(chat->get_Status(nullptr), E_POINTER);
}

TEST(Chat, TypeIsTheStoredTypeMinusOneWhetherLoadedOrRead) {
    auto loaded = ModelWorld::Get().Make<Chat>(server_tables::kChats, -1);
    // The loaded row's "4" and the row read through put_RawId must agree on 3.
    loaded->LoadChatFromRow({"20", "#me.owner/$alice;a1b2", "4"}, 0, nullptr);
    EXPECT_EQ(modeltest::NumberOf(loaded.Get(), &IChat::get_Type), std::make_pair(S_OK, 3L));
    EXPECT_EQ(modeltest::NumberOf(ChatByRow(rows::kProjectChat).Get(), &IChat::get_Type), std::make_pair(S_OK, 3L));
}

// One ChatMessage per message, whatever the number of participants.
TEST(Chat, MessagesOfTheChatComeOnceEachInIdOrder) {
    // The select returns a row per participant, and each message must still appear once, ordered
    // by id.
    EXPECT_EQ(MessageIds(ChatByRow(rows::kProjectChat).Get()),
              (std::vector<long>{rows::kSaid, rows::kOwnMessage, rows::kSystemMessage}));
    EXPECT_EQ(MessageIds(ChatByRow(rows::kDialogChat).Get()), (std::vector<long>{rows::kDialogMessage}));
}

// '_' and '%' in a chat's name are escaped in the like pattern, so the
// name matches only itself.
TEST(Chat, WildcardsInTheNameMatchOnlyThemselves) {
    // The underscore in this name is escaped, so it does not also match chats whose names have
    // another character there.
    EXPECT_EQ(MessageIds(ChatNamed(rows::kTeamUnderscoreChatName).Get()),
              (std::vector<long>{rows::kTeamUnderscoreMessage}));
    EXPECT_EQ(MessageIds(ChatNamed(rows::kTeamZChatName).Get()), (std::vector<long>{rows::kTeamZMessage}));
    // The pattern for % is %\%, which matches only names ending in a literal %. None exists, so
    // the list is empty, not every message.
    EXPECT_EQ(MessageIds(ChatNamed(L"%").Get()), std::vector<long>{});
    EXPECT_EQ(MessageIds(ChatNamed(L"_").Get()), std::vector<long>{});
    EXPECT_EQ(MessageIds(ChatNamed(L"\\").Get()), std::vector<long>{});
    // Quote and SQL text in the name are bound as data and match nothing.
    EXPECT_EQ(MessageIds(ChatNamed(L"' or 1=1 --").Get()), std::vector<long>{});
    // The name matches the end of the chats' names.
    EXPECT_EQ(MessageIds(ChatNamed(L"$team;a_1").Get()), (std::vector<long>{rows::kTeamUnderscoreMessage}));
}

TEST(Chat, MessagesCarryTheirSenderAndConversation) {
    winlib::ComPtr<IChatMessageCollection> messages;
    ASSERT_EQ(ChatByRow(rows::kProjectChat)->get_Messages(messages.Out()), S_OK);
    winlib::ComPtr<IChatMessage> said;
    ASSERT_EQ(messages->get_Item(1, said.Out()), S_OK);
    EXPECT_EQ(modeltest::TextOf(said.Get(), &IChatMessage::get_Body), Answer(L"Tom & Jerry <3"));
    EXPECT_EQ(modeltest::TextOf(said.Get(), &IChatMessage::get_FromHandle), Answer(L"alice"));
    EXPECT_EQ(modeltest::DateOf(said.Get(), &IChatMessage::get_Timestamp), std::make_pair(S_OK, 25570.125));
    EXPECT_EQ(modeltest::DateOf(said.Get(), &IChatMessage::get_EditedTimestamp), std::make_pair(S_OK, 25569.625));
    // The joined select has no chatmsg_type column, so this value is read from the row when asked.
    EXPECT_EQ(modeltest::NumberOf(said.Get(), &IChatMessage::get_Type), std::make_pair(S_OK, 4L))
        << "read when asked: chatmsg_type plus one";

    winlib::ComPtr<IUser> sender;
    ASSERT_EQ(said->get_Sender(sender.Out()), S_OK);
    EXPECT_EQ(modeltest::TextOf(sender.Get(), &IUser::get_FullName), Answer(L"Alice Example"));

    winlib::ComPtr<IConversation> conversation;
    ASSERT_EQ(said->get_Conversation(conversation.Out()), S_OK);
    ASSERT_TRUE(conversation);
    long id = 0;
    conversation->get_Id(&id);
    EXPECT_EQ(id, rows::kProject);
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_DisplayName), Answer(L"Project_X"));
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_Handle), Answer(L"#me.owner/$alice;a1b2"));
    winlib::ComPtr<IUserCollection> users;
    // Users come from the participant rows that the joined select carried with the message.
    ASSERT_EQ(conversation->get_Users(users.Out()), S_OK);
    // The contacts among the participants (the account itself is none).
    EXPECT_EQ(modeltest::HandlesOf(users.Get()), (std::vector<std::wstring>{L"alice", L"bob", L"carol"}));

    // The account's own message has no contact as its sender.
    winlib::ComPtr<IChatMessage> own;
    ASSERT_EQ(messages->get_Item(2, own.Out()), S_OK);
    winlib::ComPtr<IUser> nobody;
    // The account's own message joins no contact, so Sender's lookup finds none and answers
    // E_FAIL.
    EXPECT_EQ(own->get_Sender(nobody.Out()), E_FAIL);
    EXPECT_FALSE(nobody);
}

TEST(Chat, WithoutANameThereAreNoMessages) {
    // Made with a row id but without put_RawId, so no name is loaded.
    auto chat = ModelWorld::Get().Make<Chat>(server_tables::kChats, rows::kProjectChat);
    winlib::ComPtr<IChatMessageCollection> messages;
    EXPECT_EQ(chat->get_Messages(messages.Out()), S_OK);
    // Even without a name, get_Messages must set *out to an empty collection.
    ASSERT_TRUE(messages) << "an empty collection, never an untouched out-pointer";
    long count = -1;
    messages->get_Count(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(chat->get_Messages(nullptr), E_POINTER);
}

TEST(Chat, PostersActiveMembersAndMembers) {
    const auto project = ChatByRow(rows::kProjectChat);
    const auto team = ChatByRow(rows::kTeamZChat);
    using M = HRESULT (STDMETHODCALLTYPE IChat::*)(IUserCollection**);
    const struct {
        const char* name;
        IChat* chat;
        M member;
        std::vector<std::wstring> handles;
    } cases[] = {
        {"posters: two handles", project.Get(), &IChat::get_Posters, {L"alice", L"bob"}},
        {"active members: a quote in a handle", project.Get(), &IChat::get_ActiveMembers, {L"alice", L"carol", L"o'hara"}},
        {"members: from the chat members", project.Get(), &IChat::get_Members, {L"alice", L"bob", L"o'hara"}},
        {"posters: empty text", team.Get(), &IChat::get_Posters, {}},
        {"active members: NULL", team.Get(), &IChat::get_ActiveMembers, {}},
        {"members: none", team.Get(), &IChat::get_Members, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        winlib::ComPtr<IUserCollection> users;
        // Handles are sorted before comparing, since the collections promise no order.
        ASSERT_EQ((c.chat->*c.member)(users.Out()), S_OK);
        ASSERT_TRUE(users);
        EXPECT_EQ(modeltest::Sorted(modeltest::HandlesOf(users.Get())), c.handles);
        EXPECT_EQ((c.chat->*c.member)(nullptr), E_POINTER);
    }
    // Members are read once.
    winlib::ComPtr<IUserCollection> first, second;
    project->get_Members(first.Out());
    project->get_Members(second.Out());
    // The same pointer both times shows Members was built once and kept.
    EXPECT_EQ(first.Get(), second.Get());
}

TEST(Chat, WithoutALiveCacheTheContactsAreAnEmptyCollection) {
    auto chat = ChatByRow(rows::kProjectChat);
    // Without a cache, Posters still answers S_OK, with no users.
    chat->SetCache(nullptr);
    winlib::ComPtr<IUserCollection> users;
    ASSERT_EQ(chat->get_Posters(users.Out()), S_OK);
    EXPECT_EQ(modeltest::CountOf(users.Get()), 0);
}

// Names are compared as UTF-8, the form main.db keeps them in.
TEST(Chat, ANameOutsideAsciiFindsItsMembers) {
    const std::wstring name = L"#j\x00F6rg/$alice;c1";
    testsupport::ChatMemberRow member;
    member.chatname = EncodeUtf8(name);
    member.identity = "alice";
    // Adds a member row with the UTF-8 name to the shared database, so lookup must compare UTF-8
    // to find it.
    ModelWorld::Get().Db().AddChatMember(member);
    winlib::ComPtr<IUserCollection> users;
    ASSERT_EQ(ChatNamed(name)->get_Members(users.Out()), S_OK);
    EXPECT_EQ(modeltest::HandlesOf(users.Get()), (std::vector<std::wstring>{L"alice"}));
}

// A query that keeps failing is given up after a few attempts, leaving an
// empty collection.
TEST(Chat, MessagesOfAFileWithoutTheTablesAreGivenUp) {
    testsupport::TempDir folder;
    const std::wstring empty = folder.File(L"main.db");
    // An empty file opens but has no tables, so every attempt of the select fails without being
    // busy.
    testsupport::WriteFileBytes(empty, "");
    auto chat = winlib::MakeObject<Chat>();
    chat->SetPath(empty);
    chat->LoadChatFromRow({"1", "#a/$b;1", "4"}, 0, nullptr);
    std::vector<unsigned> pauses;
    // Records the pauses instead of sleeping, so the test runs without waiting.
    seams::SetPauseHandler([&](unsigned ms) { pauses.push_back(ms); });
    testsupport::CapturedDebugOutput trace;
    winlib::ComPtr<IChatMessageCollection> messages;
    const HRESULT hr = chat->get_Messages(messages.Out());
    // The handler captures the local vector, so it is replaced before any assertion can end the
    // test early.
    seams::SetPauseHandler([](unsigned) {});
    EXPECT_EQ(hr, S_OK);
    ASSERT_TRUE(messages);
    long count = -1;
    messages->get_Count(&count);
    EXPECT_EQ(count, 0);
    const auto lines = trace.Lines();
    // Three traces mean all three attempts ran; a busy failure would have stopped after one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Failed execute SQL in CDBTable::SelectQuery\n"), 3);
    // Pauses fall only between attempts: two of them for three attempts.
    EXPECT_EQ(pauses, (std::vector<unsigned>{1000, 1000}));
}

TEST(Chat, DbTableTellsTheDebugOutput) {
    testsupport::CapturedDebugOutput trace;
    auto chat = winlib::MakeObject<Chat>();
    ASSERT_EQ(chat->put_DbTable(winlib::BStr(server_tables::kConversations).Get()), S_OK);
    EXPECT_EQ(trace.Lines(),
              (std::vector<std::wstring>{L"SET CHAT::DbTable", server_tables::kConversations, L"\n"}));
    // A table text with an appended statement is refused with E_INVALIDARG.
    EXPECT_EQ(chat->put_DbTable(winlib::BStr(L"[main].[Chats]; drop table x").Get()), E_INVALIDARG);
    // The trace still holds only the three lines from the accepted table.
    EXPECT_EQ(trace.Lines().size(), 3u) << "a refused table is not reported as set";
}

// Members the sweep skips; any other property get or put, and any method besides Load, is called
// and must answer E_NOTIMPL.
bool ImplementedChatMember(const std::wstring& name, INVOKEKIND kind) {
    static const std::set<std::wstring> gets = {
        L"Name",         L"Messages",      L"Timestamp",   L"Status",   L"Posters",     L"Members",
        L"Topic",        L"ActiveMembers", L"FriendlyName", L"Bookmarked", L"TopicXML", L"Options",
        L"PasswordHint", L"GuideLines",    L"Description", L"DialogPartner", L"ActivityTimestamp",
        L"Type",         L"MyStatus",      L"Id",          L"DbPath"};
    static const std::set<std::wstring> puts = {L"Id", L"DbPath", L"DbTable", L"DbCash", L"RawId"};
    if (kind == INVOKE_PROPERTYGET) return gets.count(name) > 0;
    if (kind == INVOKE_PROPERTYPUT) return puts.count(name) > 0;
    return name == L"Load";
}

TEST(Chat, EveryOtherMemberAnswersNotImplemented) {
    auto chat = ChatByRow(rows::kProjectChat);
    const auto answers = modeltest::CallEveryMember(chat->Unknown(), __uuidof(IChat), &ImplementedChatMember);
    // Twenty-six members must remain unimplemented; implementing or adding one changes this count.
    EXPECT_EQ(answers.size(), 26u) << "Adder, SendMessage, the setters and the other members without work";
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::wstring(modeltest::KindName(answer.kind)) + L" " + answer.name);
        EXPECT_EQ(answer.throughVtable, E_NOTIMPL);
        EXPECT_EQ(answer.throughDispatch, E_NOTIMPL);
    }
}

}  // namespace
