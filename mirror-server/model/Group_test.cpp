/*
 * Tests a group's id encoding, its column getters on a custom, a built-in and a deleted group, and
 * the member and online member lists. Also tests loading from an array and from a cached row.
 * Finally it checks that every interface member the group does not implement answers E_NOTIMPL,
 * both through the vtable and through IDispatch.
 */
#include <gtest/gtest.h>

#include <set>

#include "Answers.h"
#include "Group.h"
#include "MemberSweep.h"
#include "ModelWorld.h"
#include "SafeArrays.h"
#include "ServerTables.h"

using modeltest::Answer;
using modeltest::ModelWorld;
namespace rows = modeltest::rows;

namespace {

winlib::ObjectPtr<Group> GroupRow(long rowId) {
    return ModelWorld::Get().Make<Group>(server_tables::kContactGroups, rowId);
}

// The handles are sorted so the collection's order doesn't matter. A failed call or a null
// collection gives a single "<no collection>" entry, which can match no expected list.
std::vector<std::wstring> Handles(IGroup* group, HRESULT (STDMETHODCALLTYPE IGroup::*member)(IUserCollection**)) {
    winlib::ComPtr<IUserCollection> users;
    if ((group->*member)(users.Out()) != S_OK || !users) return {L"<no collection>"};
    return modeltest::Sorted(modeltest::HandlesOf(users.Get()));
}

TEST(Group, IdIsTheRowTimes32Plus10) {
    const struct {
        long row;
        long id;
        // Row 2^26 encodes as 2^31 + 10, which wraps to -2147483638. Decoding gives (-2147483638 -
        // 10) >> 5 = -67108864.
        long decodedRow;  // 32-bit arithmetic wraps beyond 2^26 - 1
    } cases[] = {{3, 106, 3}, {0, 10, 0}, {-1, -22, -1}, {67108864, -2147483638, -67108864}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto group = winlib::MakeObject<Group>();
        group->put_RawId(c.row);
        long id = 0;
        EXPECT_EQ(group->get_Id(&id), S_OK);
        EXPECT_EQ(id, c.id);
        auto decoded = winlib::MakeObject<Group>();
        decoded->put_Id(c.id);
        EXPECT_EQ(decoded->RowId(), c.decodedRow);
    }
    // Unlike the column getters, get_Id uses E_INVALIDARG for a null pointer.
    EXPECT_EQ(winlib::MakeObject<Group>()->get_Id(nullptr), E_INVALIDARG);
}

TEST(Group, ColumnsOfItsRow) {
    const struct {
        const char* name;
        long row;
        long type;
        std::wstring customId;
        std::wstring displayName;
    } cases[] = {
        {"custom group", rows::kFriends, 10, L"1", L"Friends"},
        {"built-in group", rows::kAllFriends, 2, L"", L""},
        {"deleted group", rows::kMissing, 0, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto group = GroupRow(c.row);
        // A deleted group reads type 0 and empty texts, with S_OK for the type.
        EXPECT_EQ(modeltest::NumberOf(group.Get(), &IGroup::get_Type), std::make_pair(S_OK, c.type));
        EXPECT_EQ(modeltest::TextOf(group.Get(), &IGroup::get_CustomGroupId), Answer(c.customId));
        EXPECT_EQ(modeltest::TextOf(group.Get(), &IGroup::get_DisplayName), Answer(c.displayName));
        // The flags read a column contact groups do not have: always false.
        EXPECT_EQ(modeltest::NumberOf(group.Get(), &IGroup::get_IsVisible), std::make_pair(S_OK, 0L));
        EXPECT_EQ(modeltest::NumberOf(group.Get(), &IGroup::get_IsExpanded), std::make_pair(S_OK, 0L));
    }
    const auto group = GroupRow(rows::kFriends);
    // Each getter refuses a null out pointer with E_POINTER, and this includes the two user lists.
    EXPECT_EQ(group->get_Type(nullptr), E_POINTER);
    EXPECT_EQ(group->get_DisplayName(nullptr), E_POINTER);
    EXPECT_EQ(group->get_IsVisible(nullptr), E_POINTER);
    EXPECT_EQ(group->get_Users(nullptr), E_POINTER);
    EXPECT_EQ(group->get_OnlineUsers(nullptr), E_POINTER);
}

// Each members text is checked through both lists. get_Users resolves every handle, while
// get_OnlineUsers keeps only the handles whose contact row is available, so bob drops out of
// Friends. An empty text, a NULL column and a deleted group all give empty lists, not failures. A
// handle with a quote passes through unchanged because it is bound, not spliced into the SQL.
TEST(Group, UsersAreTheMembersAndOnlineUsersThoseAvailable) {
    using M = HRESULT (STDMETHODCALLTYPE IGroup::*)(IUserCollection**);
    const struct {
        const char* name;
        long row;
        M member;
        std::vector<std::wstring> handles;
    } cases[] = {
        {"members", rows::kFriends, &IGroup::get_Users, {L"alice", L"bob", L"carol"}},
        {"online members (bob is not)", rows::kFriends, &IGroup::get_OnlineUsers, {L"alice", L"carol"}},
        {"empty members text", rows::kEmptyGroup, &IGroup::get_Users, {}},
        {"empty members text, online", rows::kEmptyGroup, &IGroup::get_OnlineUsers, {}},
        {"NULL members", rows::kAllFriends, &IGroup::get_Users, {}},
        {"NULL members, online", rows::kAllFriends, &IGroup::get_OnlineUsers, {}},
        {"a quote and two blanks", rows::kQuotedGroup, &IGroup::get_Users, {L"carol", L"o'hara"}},
        {"a quote and two blanks, online", rows::kQuotedGroup, &IGroup::get_OnlineUsers, {L"carol", L"o'hara"}},
        // Each handle is a bound value: the text cannot widen the select.
        {"members text with SQL", rows::kHostileGroup, &IGroup::get_Users, {L"alice"}},
        {"members text with SQL, online", rows::kHostileGroup, &IGroup::get_OnlineUsers, {L"alice"}},
        {"deleted group", rows::kMissing, &IGroup::get_Users, {}},
        {"deleted group, online", rows::kMissing, &IGroup::get_OnlineUsers, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Handles(GroupRow(c.row).Get(), c.member), c.handles);
    }
}

// The online users are real rows: each carries the contact's row id and its other columns, such as
// alice's city.
TEST(Group, OnlineUsersAreLoadedFromTheirRows) {
    winlib::ComPtr<IUserCollection> users;
    ASSERT_EQ(GroupRow(rows::kFriends)->get_OnlineUsers(users.Out()), S_OK);
    ASSERT_EQ(modeltest::CountOf(users.Get()), 2);
    // Items are fetched as 1 and 2 and matched by handle, so the test does not rely on their
    // order.
    for (long i = 1; i <= 2; ++i) {
        winlib::ComPtr<IUser> user;
        ASSERT_EQ(users->get_Item(i, user.Out()), S_OK);
        winlib::BStr handle;
        user->get_Handle(handle.Out());
        long id = 0;
        user->get_Id(&id);
        EXPECT_EQ(id, handle.Str() == L"alice" ? rows::kAlice : rows::kCarol);
        EXPECT_EQ(modeltest::TextOf(user.Get(), &IUser::get_City), Answer(handle.Str() == L"alice" ? L"Berlin" : L""));
    }
}

TEST(Group, LoadReadsIdTypeTwoTextsAndSkipsOne) {
    auto group = ModelWorld::Get().Make<Group>(server_tables::kContactGroups, -1);
    // The six values are the id, the type, two texts, one value that is skipped, and one left for
    // the next reader.
    modeltest::BstrArray values({L"3", L"10", L"Friends", L"alice bob", L"skipped", L"next"});
    long position = 0;
    ASSERT_EQ(group->Load(values.Get(), &position), S_OK);
    EXPECT_EQ(position, 5);
    long id = 0;
    group->get_Id(&id);
    // Row 3 encodes as 3 * 32 + 10 = 106.
    EXPECT_EQ(id, 106);
    EXPECT_EQ(modeltest::TextOf(group.Get(), &IGroup::get_DisplayName), Answer(L"Friends"));

    auto fromRow = ModelWorld::Get().Make<Group>(server_tables::kContactGroups, -1);
    // A cached row gives the same four fields as text, and "5" becomes row 5.
    fromRow->LoadGroupFromRow({"5", "10", "Nobody", ""});
    fromRow->get_Id(&id);
    EXPECT_EQ(id, 5 * 32 + 10);
    // CustomGroupId is none of the four values given, so its "2" is read from the table for row 5.
    EXPECT_EQ(modeltest::TextOf(fromRow.Get(), &IGroup::get_CustomGroupId), Answer(L"2"));
}

// Names every member that has code of its own, including the storage members DbPath, DbTable,
// DbCash and RawId. Any other member is expected to answer E_NOTIMPL.
bool ImplementedGroupMember(const std::wstring& name, INVOKEKIND kind) {
    static const std::set<std::wstring> gets = {L"Id",          L"Type",      L"CustomGroupId", L"DisplayName",
                                                L"Users",       L"OnlineUsers", L"IsVisible",   L"IsExpanded",
                                                L"DbPath"};
    static const std::set<std::wstring> puts = {L"Id", L"DbPath", L"DbTable", L"DbCash", L"RawId"};
    if (kind == INVOKE_PROPERTYGET) return gets.count(name) > 0;
    if (kind == INVOKE_PROPERTYPUT) return puts.count(name) > 0;
    // Of the plain methods, only Load is implemented.
    return name == L"Load";
}

TEST(Group, EveryOtherMemberAnswersNotImplemented) {
    const auto group = GroupRow(rows::kFriends);
    const auto answers = modeltest::CallEveryMember(group->Unknown(), __uuidof(IGroup), &ImplementedGroupMember);
    EXPECT_EQ(answers.size(), 6u) << "DisplayName put, AddUser, RemoveUser, Share, Accept, Decline";
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::wstring(modeltest::KindName(answer.kind)) + L" " + answer.name);
        EXPECT_EQ(answer.throughVtable, E_NOTIMPL);
        EXPECT_EQ(answer.throughDispatch, E_NOTIMPL);
    }
}

}  // namespace
