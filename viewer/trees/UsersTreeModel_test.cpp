/*
 * Checks BuildUsersTree against one made-up source by comparing a text dump of the whole tree,
 * then checks the kinds and times the items carry and the result for an empty source.
 */
#include "UsersTreeModel.h"

#include <gtest/gtest.h>

namespace {

// "text(name) image" per node, children indented by two blanks.
void Describe(const std::vector<UsersTreeNode>& nodes, int depth, std::wstring& out) {
    for (const UsersTreeNode& n : nodes) {
        out += std::wstring(depth * 2, L' ') + n.item.text + L"(" + n.item.name + L") " + std::to_wstring(n.image) +
               L"\n";
        Describe(n.children, depth + 1, out);
    }
}

std::wstring Describe(const std::vector<UsersTreeNode>& nodes) {
    std::wstring out;
    Describe(nodes, 0, out);
    return out;
}

// The source reaches several edge cases: Family is missing from groupNames, sam1 and sam2 share
// the text Sam, bob is reported twice, carol's conversation has no display name, bob's history is
// not kept, and days 10 and 20 share one age label.
UsersTreeSource Source() {
    UsersTreeSource s;
    s.groupNames = {L"Friends", L"Work"};
    s.groupMembers = {{L"Friends", L"bob"}, {L"Friends", L"alice"}, {L"Work", L"alice"}, {L"Family", L"carol"},
                      {L"Work", L"sam2"}, {L"Work", L"sam1"}};
    s.recent = {{0, {L"alice", L"#grp"}}, {10, {L"carol"}}, {20, {L"bob", L"bob"}}};
    s.conversations = {{L"alice", {1, L"Alice"}},
                       {L"#grp", {2, L"Art d'Eco"}},
                       {L"bob", {1, L"Bob O'Brien"}},
                       {L"carol", {1, L""}}};
    s.lastTimes = {{L"alice", 1000}, {L"#grp", 900}, {L"carol", 500}, {L"bob", 200}};
    s.users = {{L"carol", L"carol", 4, 0}, {L"bob", L"Bob O'Brien", 3, 0}, {L"alice", L"Alice", 2, 0}};
    s.displayNameOf = [](const std::wstring& name) {
        if (name == L"alice") return std::wstring(L"Alice");
        if (name == L"bob") return std::wstring(L"Bob O'Brien");
        if (name.rfind(L"sam", 0) == 0) return std::wstring(L"Sam");
        return name;
    };
    s.isAllowed = [](const std::wstring& name) { return name != L"bob"; };
    s.ageLabel = [](std::int64_t days) {
        return days == 0 ? std::wstring(L"Today") : std::wstring(L"Older than 1 week");
    };
    return s;
}

TEST(UsersTreeModelTest, GroupsAgeGroupsAndContactsInTheirOrder) {
    // The age groups follow the day order of source.recent; within the shared one, carol at time
    // 500 precedes bob at 200.
    const std::wstring expected =
        L"Recent Users(Recent Users) 4\n"
        L"  Today(Today) 3\n"
        L"    Alice(alice) 1\n"
        L"    Art d'Eco(#grp) 0\n"
        L"  Older than 1 week(Older than 1 week) 3\n"
        L"    (carol) 1\n"         // newest first across the days of one age group
        L"    Bob O'Brien(bob) 2\n"  // listed once although reported twice
        L"All Contacts(All Contacts) 5\n"
        L"  Alice(alice) 1\n"
        L"  Bob O'Brien(bob) 2\n"
        L"  carol(carol) 1\n"
        L"Friends(Friends) 0\n"
        L"  Alice(alice) 1\n"
        L"  Bob O'Brien(bob) 2\n"
        L"Work(Work) 0\n"
        L"  Alice(alice) 1\n"
        L"  Sam(sam2) 1\n"  // equal texts keep their arrival order
        L"  Sam(sam1) 1\n"
        L"Family(Family) 0\n"  // a group the group list does not name comes last
        L"  carol(carol) 1\n";
    EXPECT_EQ(Describe(BuildUsersTree(Source())), expected);
}

TEST(UsersTreeModelTest, ItemsCarryKindsAndTimes) {
    const auto roots = BuildUsersTree(Source());
    const UsersTreeNode& today = roots[0].children[0];
    // Today's children are alice at 1000, then the group chat at 900, so index 1 is the group
    // chat.
    EXPECT_EQ(today.children[1].item.kind, kUserGroupChat);
    EXPECT_EQ(today.children[0].item.kind, kUserContact);
    EXPECT_EQ(today.children[0].item.Time(), 1000);
    EXPECT_EQ(roots[0].item.kind, kUserGroup);
    EXPECT_EQ(roots[1].children[0].item.Time(), -1) << "only recent conversations carry a time";

    UserItem item;
    // Round-trips zero, a value below 2^32, one above it that needs the high half, and -1, which
    // sets every bit of both halves.
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{1700000000}, std::int64_t{13000000000}, std::int64_t{-1}}) {
        item.SetTime(t);
        EXPECT_EQ(item.Time(), t);
    }
}

TEST(UsersTreeModelTest, EmptySourceGivesTheTwoFixedGroups) {
    UsersTreeSource empty;
    // With no data and no callbacks only the two fixed roots remain, with their images 4 and 5 and
    // no children.
    EXPECT_EQ(Describe(BuildUsersTree(empty)), L"Recent Users(Recent Users) 4\nAll Contacts(All Contacts) 5\n");
}

}  // namespace
