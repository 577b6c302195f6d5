/*
 * Tests Conversation against the ModelWorld fixture's conversations table. It covers the
 * properties read from each row, including a missing row that gives defaults, the participants
 * handed to the loader, the caching of loaded texts, and loading from a cache row. ConversationRow
 * binds a new conversation to one row of that table.
 */
#include <gtest/gtest.h>

#include "Answers.h"
#include "Conversation.h"
#include "ModelWorld.h"
#include "ServerTables.h"

using modeltest::Answer;
using modeltest::ModelWorld;
namespace rows = modeltest::rows;

namespace {

winlib::ObjectPtr<Conversation> ConversationRow(long rowId) {
    return ModelWorld::Get().Make<Conversation>(server_tables::kConversations, rowId);
}

TEST(Conversation, ColumnsOfItsRow) {
    const struct {
        const char* name;
        long row;
        long type;
        std::wstring displayName;
        std::wstring handle;
    } cases[] = {
        {"dialog", rows::kDialog, 1, L"Alice", L"alice"},
        {"group", rows::kProject, 2, L"Project_X", L"#me.owner/$alice;a1b2"},
        {"missing row", rows::kMissing, 0, L"", L""},
    };
    // A missing row still answers S_OK with type 0 and empty texts; the readers never report it as
    // a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto conversation = ConversationRow(c.row);
        EXPECT_EQ(modeltest::NumberOf(conversation.Get(), &IConversation::get_Type), std::make_pair(S_OK, c.type));
        EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_DisplayName), Answer(c.displayName));
        EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_Handle), Answer(c.handle));
        long id = 0;
        EXPECT_EQ(conversation->get_Id(&id), S_OK);
        EXPECT_EQ(id, c.row);
    }
    const auto any = ConversationRow(rows::kDialog);
    EXPECT_EQ(any->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(any->get_DisplayName(nullptr), E_POINTER);
    EXPECT_EQ(any->get_Handle(nullptr), E_POINTER);
    EXPECT_EQ(any->get_Users(nullptr), E_POINTER);
    // get_Id checks its pointer through GetRowId, which answers E_INVALIDARG, unlike the property
    // readers' E_POINTER.
    EXPECT_EQ(any->get_Id(nullptr), E_INVALIDARG);
}

TEST(Conversation, UsersAreThoseTheLoaderWasGiven) {
    const auto plain = ConversationRow(rows::kProject);
    winlib::ComPtr<IUserCollection> none;
    // An object made without the loader holds no collection, so get_Users succeeds and hands out
    // null.
    EXPECT_EQ(plain->get_Users(none.Out()), S_OK);
    EXPECT_FALSE(none) << "no participants were loaded";

    // Row -1 stands for no row yet; the loader sets the id from the row it is given.
    auto loaded = ModelWorld::Get().Make<Conversation>(server_tables::kConversations, -1);
    const DbRows participants = {{"1", "alice", "Alice Example", "Alice", "1"}, {"3", "carol", "Carol", "", "0"}};
    // With first = 1 the leading "x" is skipped, so "11" becomes the id, which is rows::kProject.
    ASSERT_EQ(loaded->LoadConversationFromRow({"x", "11", "Project_X", "#me.owner/$alice;a1b2"}, 1, &participants), S_OK);
    EXPECT_EQ(loaded->RowId(), rows::kProject);
    winlib::ComPtr<IUserCollection> users;
    ASSERT_EQ(loaded->get_Users(users.Out()), S_OK);
    EXPECT_EQ(modeltest::HandlesOf(users.Get()), (std::vector<std::wstring>{L"alice", L"carol"}));
    winlib::ComPtr<IUser> carol;
    // Items count from 1, so item 2 is carol, the second participant row.
    ASSERT_EQ(users->get_Item(2, carol.Out()), S_OK);
    EXPECT_EQ(modeltest::TextOf(carol.Get(), &IUser::get_FullName), Answer(L"Carol"));

    // A second load keeps the participants it has.
    const DbRows others = {{"2", "bob", "", "Bob", "1"}};
    // This row has no extra leading column, so first is 0.
    ASSERT_EQ(loaded->LoadConversationFromRow({"11", "Project_X", "#me.owner/$alice;a1b2"}, 0, &others), S_OK);
    winlib::ComPtr<IUserCollection> still;
    loaded->get_Users(still.Out());
    EXPECT_EQ(still.Get(), users.Get());
}

TEST(Conversation, LoadedTextsAreCachedAndEmptyOnesReadAgain) {
    auto conversation = ModelWorld::Get().Make<Conversation>(server_tables::kConversations, -1);
    // The loaded handle is empty, so the cache stays empty and get_Handle reads "identity" from
    // row 10, which holds "alice".
    conversation->LoadConversationFromRow({"10", "Shown", ""}, 0, nullptr);
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_DisplayName), Answer(L"Shown"));
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_Handle), Answer(L"alice"))
        << "an empty handle is read from the row";
}

// The row of the cache's copy of the conversations' table: id, type,
// identity, displayname.
TEST(Conversation, LoadsFromACachedRow) {
    auto conversation = ModelWorld::Get().Make<Conversation>(server_tables::kConversations, -1);
    // Column 1, "2", is the type and is not loaded.
    conversation->LoadConversationFromCacheRow({"11", "2", "#me.owner/$alice;a1b2", "Renamed"});
    EXPECT_EQ(conversation->RowId(), rows::kProject);
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_Handle), Answer(L"#me.owner/$alice;a1b2"));
    EXPECT_EQ(modeltest::TextOf(conversation.Get(), &IConversation::get_DisplayName), Answer(L"Renamed"));
}

}  // namespace
