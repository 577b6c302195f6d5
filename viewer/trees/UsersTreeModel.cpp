/*
 * Builds the users tree as plain nodes from a UsersTreeSource, ready for the tree view to take in
 * one pass. BuildUsersTree adds the two fixed roots and then the messenger's groups. It fills each
 * group with its members, the Recent Users root with age groups of conversations, and All Contacts
 * with every user, and sorts last. Images come from GroupImage and ItemImage. Each of the source's
 * callbacks may be empty, and each has a fallback.
 */
#include "UsersTreeModel.h"

#include <algorithm>
#include <map>
#include <set>

#include "TreeOrder.h"

// Joins the two halves through unsigned casts so the low half is not sign-extended: high 3 and low
// 115098112 give 13000000000, and the default -1, -1 gives -1.
std::int64_t UserItem::Time() const {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(timeHigh)) << 32) |
                                     static_cast<std::uint32_t>(timeLow));
}

void UserItem::SetTime(std::int64_t time) {
    timeLow = static_cast<int>(static_cast<std::uint32_t>(time));
    timeHigh = static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(time) >> 32));
}

int GroupImage(const std::wstring& rootText) {
    if (rootText == kRecentUsersGroup) return 4;
    if (rootText == kAllContactsGroup) return 5;
    return 0;
}

int ItemImage(int conversationType, bool historyAllowed) {
    // Type 2, a group chat, shows 0 whatever its history setting.
    if (conversationType == 2) return 0;
    return historyAllowed ? 1 : 2;
}

namespace {

// An identity with no conversation counts as type 0, so it gets a contact's image.
int TypeOf(const std::wstring& identity, const UsersTreeSource& source) {
    auto it = source.conversations.find(identity);
    return it == source.conversations.end() ? 0 : it->second.type;
}

bool Allowed(const std::wstring& name, const UsersTreeSource& source) {
    // An empty isAllowed callback keeps every history.
    return !source.isAllowed || source.isAllowed(name);
}

UsersTreeNode MakeGroup(const std::wstring& text, int image) {
    UsersTreeNode group;
    group.item.kind = kUserGroup;
    group.item.text = text;
    group.item.name = text;
    group.image = image;
    return group;
}

UsersTreeNode MakeContact(const std::wstring& name, const std::wstring& text, const UsersTreeSource& source) {
    UsersTreeNode node;
    node.item.kind = kUserContact;
    node.item.name = name;
    node.item.text = text;
    node.image = ItemImage(TypeOf(name, source), Allowed(name, source));
    return node;
}

// The returned reference points into siblings, and any later push_back there invalidates it, so
// callers use it at once.
UsersTreeNode& FindOrAddGroup(std::vector<UsersTreeNode>& siblings, const std::wstring& text, int image) {
    for (UsersTreeNode& node : siblings)
        if (node.item.kind == kUserGroup && node.item.text == text) return node;
    siblings.push_back(MakeGroup(text, image));
    return siblings.back();
}

void SortByText(std::vector<UsersTreeNode>& nodes) {
    SortLikeTreeView(nodes, [](const UsersTreeNode& n) -> const std::wstring& { return n.item.text; });
}

}  // namespace

UsersTreeNode MakeConversationNode(const std::wstring& identity, const UsersTreeSource& source) {
    UsersTreeNode node;
    auto it = source.conversations.find(identity);
    // Unknown identities get type 0, empty text and time 0; known ones take the conversation's
    // display name, which may itself be empty.
    const int type = it == source.conversations.end() ? 0 : it->second.type;
    node.item.kind = type == 2 ? kUserGroupChat : kUserContact;
    node.item.name = identity;
    node.item.text = it == source.conversations.end() ? std::wstring() : it->second.displayName;
    auto time = source.lastTimes.find(identity);
    node.item.SetTime(time == source.lastTimes.end() ? 0 : time->second);
    node.image = ItemImage(type, Allowed(identity, source));
    return node;
}

std::vector<UsersTreeNode> BuildUsersTree(const UsersTreeSource& source) {
    std::vector<UsersTreeNode> roots;
    roots.push_back(MakeGroup(kRecentUsersGroup, GroupImage(kRecentUsersGroup)));
    roots.push_back(MakeGroup(kAllContactsGroup, GroupImage(kAllContactsGroup)));
    // Groups named in groupNames come first, in their order; a group that appears only in
    // groupMembers is added after them in the loop below.
    for (const std::wstring& group : source.groupNames) FindOrAddGroup(roots, group, GroupImage(group));

    for (const auto& [group, user] : source.groupMembers) {
        UsersTreeNode& parent = FindOrAddGroup(roots, group, GroupImage(group));
        parent.children.push_back(
            MakeContact(user, source.displayNameOf ? source.displayNameOf(user) : user, source));
    }

    // Taken only after every root is added, since adding a root could move roots[0].
    UsersTreeNode& recent = roots[0];
    // Several day counts can map to one label, as days 10 and 20 do in the model test, so
    // identities are deduplicated per label, not per day.
    std::map<std::wstring, std::set<std::wstring>> listed;  // age group -> identities under it
    for (const auto& [days, identities] : source.recent) {
        // Without ageLabel the day count itself becomes the label.
        const std::wstring label = source.ageLabel ? source.ageLabel(days) : std::to_wstring(days);
        UsersTreeNode& age = FindOrAddGroup(recent.children, label, kAgeGroupImage);
        std::set<std::wstring>& names = listed[label];
        for (const std::wstring& identity : identities)
            if (names.insert(identity).second) age.children.push_back(MakeConversationNode(identity, source));
    }
    // Text sort first, then a stable sort by time, newest first, so conversations with equal times
    // stay in text order.
    for (UsersTreeNode& age : recent.children) {
        SortByText(age.children);
        std::stable_sort(age.children.begin(), age.children.end(),
                         [](const UsersTreeNode& a, const UsersTreeNode& b) { return a.item.Time() > b.item.Time(); });
    }

    UsersTreeNode& all = roots[1];
    for (const NameRecord& user : source.users) all.children.push_back(MakeContact(user.name, user.displayName, source));

    // The age groups keep the order source.recent gives them; every other root's children are
    // sorted, and the roots themselves are not.
    for (UsersTreeNode& root : roots)
        if (&root != &recent) SortByText(root.children);
    return roots;
}
