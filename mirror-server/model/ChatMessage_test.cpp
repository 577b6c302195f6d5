/*
 * These tests check ChatMessage against the shared ModelWorld database, reading fixture rows such
 * as rows::kSaid, kSystemMessage and the absent kMissing. Message() sets path, cache and row id
 * the way the server does, so those messages read every value from the row when asked. One test
 * instead loads a cache row by hand. Tests that change a column in the shared database set it back
 * at the end, because other tests read the same rows. The last test calls each IChatMessage member
 * outside the implemented list and expects E_NOTIMPL.
 */
#include <gtest/gtest.h>

#include <set>

#include "Answers.h"
#include "ChatMessage.h"
#include "MemberSweep.h"
#include "ModelWorld.h"
#include "ServerTables.h"

using modeltest::Answer;
using modeltest::ModelWorld;
namespace rows = modeltest::rows;

namespace {

// As the server sets one up: the constructor chose the messages' table.
winlib::ObjectPtr<ChatMessage> Message(long rowId) {
    // A failed MakeObject yields a null pointer, which is returned at once instead of being
    // dereferenced.
    auto message = winlib::MakeObject<ChatMessage>();
    if (!message) return message;
    message->SetPath(ModelWorld::Get().MainDbPath());
    message->SetCache(&ModelWorld::Get().Cache());
    // put_RawId sets the row id, so the message reads its columns lazily rather than from a loaded
    // row.
    message->put_RawId(rowId);
    return message;
}

TEST(ChatMessage, TheConstructorPointsAtTheMessagesTable) {
    // The constructor alone must select the messages table; no SetTable call happens here.
    EXPECT_EQ(winlib::MakeObject<ChatMessage>()->Table(), server_tables::kMessages);
}

TEST(ChatMessage, TextsOfTheRow) {
    using M = modeltest::TextMember<IChatMessage>;
    // Each case names a text getter with the expected answers for a text message and for a system
    // message. The absent row is expected to give empty text for every getter.
    const struct {
        const char* name;
        M member;
        std::wstring said;    // a text message with markup
        std::wstring system;  // a system message without a body
    } cases[] = {
        {"FromHandle", &IChatMessage::get_FromHandle, L"alice", L"bob"},
        {"FromDisplayName", &IChatMessage::get_FromDisplayName, L"Alice", L"bob"},
        {"Body: plain text of the markup", &IChatMessage::get_Body, L"Tom & Jerry <3", L""},
        {"ChatName", &IChatMessage::get_ChatName, rows::kProjectChatName, rows::kProjectChatName},
        {"EditedBy", &IChatMessage::get_EditedBy, L"alice", L""},
    };
    const auto said = Message(rows::kSaid);
    const auto system = Message(rows::kSystemMessage);
    const auto missing = Message(rows::kMissing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modeltest::TextOf(said.Get(), c.member), Answer(c.said));
        EXPECT_EQ(modeltest::TextOf(system.Get(), c.member), Answer(c.system));
        EXPECT_EQ(modeltest::TextOf(missing.Get(), c.member), Answer(L""));
        // A null out-pointer must be refused with E_POINTER before any read.
        EXPECT_EQ((static_cast<IChatMessage*>(said.Get())->*c.member)(nullptr), E_POINTER);
    }
}

TEST(ChatMessage, NumbersAndDates) {
    const auto said = Message(rows::kSaid);
    const auto system = Message(rows::kSystemMessage);
    const auto missing = Message(rows::kMissing);
    using modeltest::DateOf;
    using modeltest::NumberOf;
    // Type is the stored chatmsg_type plus one.
    EXPECT_EQ(NumberOf(said.Get(), &IChatMessage::get_Type), std::make_pair(S_OK, 4L));
    EXPECT_EQ(NumberOf(system.Get(), &IChatMessage::get_Type), std::make_pair(S_OK, 16L));
    EXPECT_EQ(NumberOf(missing.Get(), &IChatMessage::get_Type), std::make_pair(S_OK, 1L));
    // Status is the stored chatmsg_status as it is.
    EXPECT_EQ(NumberOf(said.Get(), &IChatMessage::get_Status), std::make_pair(S_OK, 2L));
    EXPECT_EQ(NumberOf(system.Get(), &IChatMessage::get_Status), std::make_pair(S_OK, 4L));
    // LeaveReason is read as stored, so a text message with no reason gives 0.
    EXPECT_EQ(NumberOf(system.Get(), &IChatMessage::get_LeaveReason), std::make_pair(S_OK, 5L));
    EXPECT_EQ(NumberOf(said.Get(), &IChatMessage::get_LeaveReason), std::make_pair(S_OK, 0L));
    // The absent row's 25569.125 is what time 0 converts to. The other dates lie whole or half
    // days from it, for instance 25569.625 is half a day later.
    EXPECT_EQ(DateOf(said.Get(), &IChatMessage::get_Timestamp), std::make_pair(S_OK, 25570.125));
    EXPECT_EQ(DateOf(said.Get(), &IChatMessage::get_EditedTimestamp), std::make_pair(S_OK, 25569.625));
    EXPECT_EQ(DateOf(system.Get(), &IChatMessage::get_EditedTimestamp), std::make_pair(S_OK, 25569.125));
    EXPECT_EQ(DateOf(missing.Get(), &IChatMessage::get_Timestamp), std::make_pair(S_OK, 25569.125));
    EXPECT_EQ(said->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(said->get_Timestamp(nullptr), E_POINTER);
    // Id refuses a null out-pointer with E_INVALIDARG, unlike the getters above, which answer
    // E_POINTER.
    EXPECT_EQ(said->get_Id(nullptr), E_INVALIDARG);
}

// The first Body and Type calls fill the caches; the columns are then changed under the object,
// and the same answers must come back.
TEST(ChatMessage, CachedValuesAreReadOnce) {
    auto& db = ModelWorld::Get().Db();
    const auto message = Message(rows::kDialogMessage);
    EXPECT_EQ(modeltest::TextOf(message.Get(), &IChatMessage::get_Body), Answer(L"hi"));
    EXPECT_EQ(modeltest::NumberOf(message.Get(), &IChatMessage::get_Type), std::make_pair(S_OK, 4L));
    db.SetColumn("Messages", rows::kDialogMessage, "body_xml", std::string("changed"));
    db.SetColumn("Messages", rows::kDialogMessage, "chatmsg_type", std::int64_t{7});
    EXPECT_EQ(modeltest::TextOf(message.Get(), &IChatMessage::get_Body), Answer(L"hi"));
    EXPECT_EQ(modeltest::NumberOf(message.Get(), &IChatMessage::get_Type), std::make_pair(S_OK, 4L));
    // Not cached: the display name.
    db.SetColumn("Messages", rows::kDialogMessage, "from_dispname", std::string("Ally"));
    // FromDisplayName has no cache, so the changed column shows at once.
    EXPECT_EQ(modeltest::TextOf(message.Get(), &IChatMessage::get_FromDisplayName), Answer(L"Ally"));
    // Puts the shared rows back to "hi" and a chatmsg_type of 3, the values the other tests
    // expect.
    db.SetColumn("Messages", rows::kDialogMessage, "body_xml", std::string("hi"));
    db.SetColumn("Messages", rows::kDialogMessage, "chatmsg_type", std::int64_t{3});
}

TEST(ChatMessage, SenderIsTheContactWhoWroteIt) {
    const auto said = Message(rows::kSaid);
    winlib::ComPtr<IUser> sender;
    ASSERT_EQ(said->get_Sender(sender.Out()), S_OK);
    ASSERT_TRUE(sender);
    long id = 0;
    sender->get_Id(&id);
    EXPECT_EQ(id, rows::kAlice);
    EXPECT_EQ(modeltest::TextOf(sender.Get(), &IUser::get_DisplayName), Answer(L"Alice"));
    winlib::ComPtr<IUser> again;
    said->get_Sender(again.Out());
    // The second call must return the kept sender object, not a fresh lookup.
    EXPECT_EQ(again.Get(), sender.Get()) << "the sender is kept";

    // After Sender the author is known without reading it again.
    auto& db = ModelWorld::Get().Db();
    const auto quoted = Message(rows::kTeamZMessage);
    ASSERT_EQ(quoted->get_Sender(sender.Out()), S_OK);
    // The handle o'hara contains a quote; finding the contact shows the handle was bound as a
    // parameter.
    EXPECT_EQ(modeltest::TextOf(sender.Get(), &IUser::get_FullName), Answer(L"Scarlett O'Hara"))
        << "an author with a quote is bound, not written into the statement";
    db.SetColumn("Messages", rows::kTeamZMessage, "author", std::string("zed"));
    // The author column now reads zed, but FromHandle still answers o'hara, because get_Sender
    // cached the author.
    EXPECT_EQ(modeltest::TextOf(quoted.Get(), &IChatMessage::get_FromHandle), Answer(L"o'hara"));
    // Restores the author for the other tests.
    db.SetColumn("Messages", rows::kTeamZMessage, "author", std::string("o'hara"));

    // No contact wrote the account's own message, and no row has no author.
    for (long row : {rows::kOwnMessage, rows::kMissing}) {
        SCOPED_TRACE(row);
        winlib::ComPtr<IUser> nobody;
        // Both the account's own message (no contact) and the absent row (no author) give E_FAIL
        // and a null sender.
        EXPECT_EQ(Message(row)->get_Sender(nobody.Out()), E_FAIL);
        EXPECT_FALSE(nobody);
    }
    EXPECT_EQ(said->get_Sender(nullptr), E_POINTER);
}

TEST(ChatMessage, UsersChatAndConversationWithoutALoader) {
    const auto said = Message(rows::kSaid);
    winlib::ComPtr<IUserCollection> users;
    // On success get_Users answers kUsersResult, not S_OK.
    EXPECT_EQ(said->get_Users(users.Out()), ChatMessage::kUsersResult);
    EXPECT_EQ(modeltest::CountOf(users.Get()), 0);
    winlib::ComPtr<IChat> chat;
    EXPECT_EQ(said->get_Chat(chat.Out()), S_OK);
    EXPECT_FALSE(chat);
    winlib::ComPtr<IConversation> conversation;
    // A message built from a row id loads no conversation, so the answer is S_OK with a null
    // pointer.
    EXPECT_EQ(said->get_Conversation(conversation.Out()), S_OK);
    EXPECT_FALSE(conversation);
    EXPECT_EQ(said->get_Users(nullptr), E_POINTER);
    EXPECT_EQ(said->get_Chat(nullptr), E_POINTER);
    EXPECT_EQ(said->get_Conversation(nullptr), E_POINTER);
}

// The row of the cache's copy of the messages' table, as the change
// callbacks hand it over.
TEST(ChatMessage, LoadsFromACachedRow) {
    auto message = winlib::MakeObject<ChatMessage>();
    message->SetPath(ModelWorld::Get().MainDbPath());
    message->SetCache(&ModelWorld::Get().Cache());
    // Columns follow the cache layout. "3" at column 5 is chatmsg_type, making Type 4, while "61"
    // at column 4 is not used. "43200" is the edited time, and "11" is the conversation id.
    message->LoadChatMessageFromCacheRow({"100", "86400", "alice", "Alice", "61", "3", "2",
                                          "<b>Tom &amp; Jerry</b> &lt;3", "#chat", "", "43200", "11"});
    EXPECT_EQ(message->RowId(), 100);
    EXPECT_EQ(modeltest::NumberOf(message.Get(), &IChatMessage::get_Type), std::make_pair(S_OK, 4L));
    EXPECT_EQ(modeltest::TextOf(message.Get(), &IChatMessage::get_Body), Answer(L"Tom & Jerry <3"));
    EXPECT_EQ(modeltest::TextOf(message.Get(), &IChatMessage::get_ChatName), Answer(L"#chat"));
    // 43200 seconds is half a day, so the answer is 0.5 above the 25569.125 that time 0 gives.
    EXPECT_EQ(modeltest::DateOf(message.Get(), &IChatMessage::get_EditedTimestamp), std::make_pair(S_OK, 25569.625));
    winlib::ComPtr<IConversation> conversation;
    ASSERT_EQ(message->get_Conversation(conversation.Out()), S_OK);
    ASSERT_TRUE(conversation);
    // Only the conversation id came from the row; the display name is read from the database
    // through that id.
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_DisplayName), Answer(L"Project_X"));
}

// Decides which members the sweep skips: these getters and setters, plus Load for any other kind
// of member.
bool ImplementedMessageMember(const std::wstring& name, INVOKEKIND kind) {
    static const std::set<std::wstring> gets = {
        L"Id",       L"Timestamp", L"FromHandle", L"FromDisplayName", L"Type",   L"Status",
        L"LeaveReason", L"Body",   L"ChatName",   L"Users",           L"Chat",   L"Sender",
        L"EditedBy", L"EditedTimestamp", L"DbPath", L"Conversation"};
    static const std::set<std::wstring> puts = {L"Id", L"DbPath", L"DbTable", L"DbCash", L"RawId"};
    if (kind == INVOKE_PROPERTYGET) return gets.count(name) > 0;
    if (kind == INVOKE_PROPERTYPUT) return puts.count(name) > 0;
    return name == L"Load";
}

TEST(ChatMessage, EveryOtherMemberAnswersNotImplemented) {
    const auto message = Message(rows::kSaid);
    const auto answers =
        modeltest::CallEveryMember(message->Unknown(), __uuidof(IChatMessage), &ImplementedMessageMember);
    // Exactly six members are left to answer E_NOTIMPL; adding or implementing one changes this
    // count.
    EXPECT_EQ(answers.size(), 6u) << "Seen, Body put, Role, Options, IsEditable, Guid";
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::wstring(modeltest::KindName(answer.kind)) + L" " + answer.name);
        EXPECT_EQ(answer.throughVtable, E_NOTIMPL);
        EXPECT_EQ(answer.throughDispatch, E_NOTIMPL);
    }
}

}  // namespace
