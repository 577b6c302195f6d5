/*
 * Builds and maintains the users tree. ReadSource gathers groups, last message times, recent
 * conversations, users, conversation kinds and callbacks; BuildUsersTree turns that source into
 * nodes, and InsertNode adds them to the control. m_items owns each UserItem keyed by its handle,
 * and the item's lParam points at the same object. The base class's Items() record holds the
 * selection in parallel, so every deletion must update m_items, Items() and the control together.
 * Clear saves the scroll positions and open groups before emptying; Fill, RestoreExpanded and
 * RestoreScrollPositions apply them again.
 */
#include "UserListTreeView.h"

#include <windowsx.h>

#include <algorithm>

#include "AllowHistoryFlags.h"
#include "ConversationStatements.h"
#include "DateText.h"
#include "DaysAgoLabel.h"
#include "MenuPlacement.h"
#include "MessageLookups.h"
#include "PermissionNotice.h"
#include "PopupMenu.h"
#include "Resources.h"
#include "SkypeInfo.h"
#include "TreeItems.h"
#include "UserStatements.h"
#include "ViewerResources.h"
#include "WindowMessages.h"

namespace {

// The sort commands form an inclusive range. The constructor registers each one, and OnCommand
// keeps exactly one of them checked.
constexpr UINT kSortRecent = 32794;
constexpr UINT kSortLast = 32796;

std::wstring AgeLabel(std::int64_t time) {
    return DaysAgoLabel(DaysSince(static_cast<std::uint32_t>(time)));
}

// lParam is the UserItem pointer set at insertion. Newer items sort first, so times 100 (left) and
// 200 (right) return 1. Equal times fall back to case-insensitive text order, and a null pointer
// counts as equal.
int CALLBACK NewestFirst(LPARAM a, LPARAM b, LPARAM) {
    const auto* left = reinterpret_cast<const UserItem*>(a);
    const auto* right = reinterpret_cast<const UserItem*>(b);
    if (!left || !right) return 0;
    if (left->Time() != right->Time()) return left->Time() > right->Time() ? -1 : 1;
    return lstrcmpiW(left->text.c_str(), right->text.c_str());
}

// Splits at the first colon: "Friends:alice" gives ("Friends", "alice") and "a:b:c" gives ("a",
// "b:c"). A key without a colon gives the whole key and an empty name.
std::pair<std::wstring, std::wstring> SplitKey(const std::wstring& key) {
    const size_t colon = key.find(L':');
    if (colon == std::wstring::npos) return {key, L""};
    return {key.substr(0, colon), key.substr(colon + 1)};
}

}  // namespace

UserListTreeView::UserListTreeView() {
    m_ownMap.On(WM_RBUTTONDOWN, [this](winui::Message& m) { return OnContextMenu(m); })
        .On(WM_COMMAND, [this](winui::Message& m) { return OnCommand(m); });
    // Every item of the menu's update state starts as a popup entry. "Most recent" sorting and
    // "Allow history" start checked.
    for (UINT id = kSortRecent; id <= kSortLast; ++id) m_updateUi.Add(id, winui::UpdateUi::MENU_POPUP);
    m_updateUi.Add(kAllowHistory, winui::UpdateUi::MENU_POPUP);
    m_updateUi.Add(kClearHistory, winui::UpdateUi::MENU_POPUP);
    m_updateUi.SetCheck(kSortRecent, true);
    m_updateUi.SetCheck(kAllowHistory, true);
}

UserListTreeView::~UserListTreeView() {
    // The window is destroyed first, then the image list it was given.
    Destroy();
    if (m_images) ImageList_Destroy(m_images);
}

HWND UserListTreeView::Create(HWND parent, const RECT& rect) {
    // Buttons are not in this style; Init adds them.
    return MultiSelectTree::Create(parent, &rect, kControlId, TVS_HASLINES | TVS_LINESATROOT, WS_EX_CLIENTEDGE);
}

// Needs the window from Create: the image list, font and style all go to m_window.
void UserListTreeView::Init(SkypeInfo* names, AllowHistoryFlags* flags) {
    m_names = names;
    m_flags = flags;
    m_images = tree_items::MakeImageList({IDI_TREE_GROUP, IDI_TREE_CONTACT, IDI_TREE_NOT_KEPT, IDI_TREE_AGE_GROUP,
                                          IDI_TREE_RECENT, IDI_TREE_ALL_CONTACTS});
    TreeView_SetImageList(m_window, m_images, TVSIL_NORMAL);
    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    const LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
    // The style is written only when the buttons are missing.
    if (!(style & TVS_HASBUTTONS)) SetWindowLongPtrW(m_window, GWL_STYLE, style | TVS_HASBUTTONS);
}

void UserListTreeView::SetNotifyWindow(HWND window) {
    // Kept here as well, as the target of WM_USERS_SELECTED and WM_CLEAR_USER_HISTORY.
    m_notify = window;
    MultiSelectTree::SetNotifyWindow(window);
}

// Without flags, every name counts as allowed.
bool UserListTreeView::IsAllowed(const std::wstring& name) const { return !m_flags || m_flags->IsAllowed(name); }

UsersTreeSource UserListTreeView::ReadSource() const {
    UsersTreeSource source;
    if (m_names) {
        source.groupNames = m_names->GroupNames();
        source.groupMembers = m_names->Groups();
    }
    // The newest times once, for the age groups and the items.
    SelectLastMessageTimeByIdentity(source.lastTimes);
    // LoadRecentConversations receives the last times read just above.
    if (m_names) m_names->LoadRecentConversations(source.recent, source.lastTimes);
    SelectUsers(source.users);
    // One read of the kinds of every conversation: the tree can show most
    // of them, and naming thousands in the statement costs more than the
    // few it could leave out.
    SelectAllConversationKinds(source.conversations);
    SkypeInfo* names = m_names;
    // The callbacks hold raw pointers to the name cache and flags, so a source must not outlive
    // them. Without a name cache, a user's display name is the identity itself.
    source.displayNameOf = [names](const std::wstring& user) { return names ? names->GetDisplayName(user) : user; };
    if (m_flags) {
        AllowHistoryFlags* flags = m_flags;
        source.isAllowed = [flags](const std::wstring& name) { return flags->IsAllowed(name); };
    }
    source.ageLabel = [](std::int64_t days) { return DaysAgoLabel(days); };
    return source;
}

void UserListTreeView::Fill() { Fill(ReadSource()); }

// The parent's data is looked up before the node's item moves out. The record takes ownership only
// when the insertion succeeds; otherwise the data is freed on return.
HTREEITEM UserListTreeView::InsertNode(HTREEITEM parent, HTREEITEM after, UsersTreeNode& node) {
    const UserItem* parentData = parent ? ItemData(parent) : nullptr;
    auto data = std::make_unique<UserItem>(std::move(node.item));
    TVINSERTSTRUCTW insert = winui::TreeViewControl::MakeInsert(parent, after, data->text, node.image, node.image,
                                                                reinterpret_cast<LPARAM>(data.get()));
    // The tree shows each item's text as inserted: the parent's is known.
    HTREEITEM item = parentData ? InsertBelow(insert, parentData->text)
                                : reinterpret_cast<HTREEITEM>(
                                      SendMessageW(m_window, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (item) m_items[item] = std::move(data);
    return item;
}

// Depth first. A node whose insertion fails has none of its children inserted.
void UserListTreeView::InsertChildren(HTREEITEM parent, std::vector<UsersTreeNode>& nodes) {
    for (UsersTreeNode& node : nodes) {
        HTREEITEM item = InsertNode(parent, TVI_LAST, node);
        if (item) InsertChildren(item, node.children);
    }
}

namespace {

// Counts the nodes at every depth: two roots with three children each give 8.
std::size_t CountNodes(const std::vector<UsersTreeNode>& nodes) {
    std::size_t count = nodes.size();
    for (const UsersTreeNode& node : nodes) count += CountNodes(node.children);
    return count;
}

}  // namespace

void UserListTreeView::Fill(const UsersTreeSource& source) {
    std::vector<UsersTreeNode> roots = BuildUsersTree(source);
    // The reserve covers everything to be inserted, so m_items does not rehash mid-fill. Fill only
    // adds items, so Clear comes first.
    m_items.reserve(m_items.size() + CountNodes(roots));
    SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
    InsertChildren(nullptr, roots);
    SendMessageW(m_window, WM_SETREDRAW, TRUE, 0);
    // Restores what Clear saved, or zeros before any Clear.
    RestoreScrollPositions();
}

// Only the roots and their direct children of group kind are recorded, so deeper groups are not. A
// text appears once per open group that shows it.
std::vector<std::wstring> UserListTreeView::OpenGroups() const {
    std::vector<std::wstring> open;
    // In tree order: roots, then the age groups below each.
    for (HTREEITEM root : tree_items::Children(m_window, nullptr)) {
        if (TreeView_GetItemState(m_window, root, TVIS_EXPANDED) & TVIS_EXPANDED)
            open.push_back(Tree().ItemText(root));
        for (HTREEITEM child : tree_items::Children(m_window, root)) {
            const UserItem* data = ItemData(child);
            if (data && data->kind == kUserGroup &&
                (TreeView_GetItemState(m_window, child, TVIS_EXPANDED) & TVIS_EXPANDED))
                open.push_back(Tree().ItemText(child));
        }
    }
    return open;
}

// The saved state is read while the items still exist. ClearSelection needs the Items() indices,
// and m_items is emptied last because every item's lParam points into it until the control drops
// the items.
void UserListTreeView::Clear() {
    m_scrollV = GetScrollPos(m_window, SB_VERT);
    m_scrollH = GetScrollPos(m_window, SB_HORZ);
    m_expanded = OpenGroups();
    ClearSelection();
    // The records first: each deleted item would otherwise be searched for
    // among all the others.
    Items().Clear();
    TreeView_DeleteAllItems(m_window);
    m_items.clear();
}

// Matching is by text, so a saved text opens every root and every group child that shows it.
void UserListTreeView::RestoreExpanded() {
    for (const std::wstring& text : m_expanded) {
        for (HTREEITEM root : tree_items::Children(m_window, nullptr)) {
            if (Tree().ItemText(root) == text) TreeView_Expand(m_window, root, TVE_EXPAND);
            for (HTREEITEM child : tree_items::Children(m_window, root)) {
                const UserItem* data = ItemData(child);
                if (data && data->kind == kUserGroup && Tree().ItemText(child) == text)
                    TreeView_Expand(m_window, child, TVE_EXPAND);
            }
        }
    }
}

void UserListTreeView::RestoreScrollPositions() {
    SetScrollPos(m_window, SB_VERT, m_scrollV, TRUE);
    SetScrollPos(m_window, SB_HORZ, m_scrollH, TRUE);
}

// Null for a handle that InsertNode did not record, null included.
const UserItem* UserListTreeView::ItemData(HTREEITEM item) const {
    auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : it->second.get();
}

std::wstring UserListTreeView::ItemText(HTREEITEM item) const { return Tree().ItemText(item); }

HTREEITEM UserListTreeView::FindRootGroup(const std::wstring& text) const {
    for (HTREEITEM root : tree_items::Children(m_window, nullptr))
        if (Tree().ItemText(root) == text) return root;
    return nullptr;
}

// Compares the identity (name), not the shown text. Children without data never match.
HTREEITEM UserListTreeView::FindChildByName(HTREEITEM parent, const std::wstring& name) const {
    for (HTREEITEM child : tree_items::Children(m_window, parent)) {
        const UserItem* data = ItemData(child);
        if (data && data->name == name) return child;
    }
    return nullptr;
}

// A new root group goes last, with the image GroupImage picks for its text.
HTREEITEM UserListTreeView::FindOrAddRootGroup(const std::wstring& text) {
    if (HTREEITEM found = FindRootGroup(text)) return found;
    UsersTreeNode node;
    node.item.kind = kUserGroup;
    node.item.text = node.item.name = text;
    node.image = GroupImage(text);
    return InsertNode(nullptr, TVI_LAST, node);
}

// An age group's text and name are both the label; an existing one is found by text.
HTREEITEM UserListTreeView::FindOrAddAgeGroup(HTREEITEM recent, const std::wstring& label) {
    for (HTREEITEM child : tree_items::Children(m_window, recent))
        if (Tree().ItemText(child) == label) return child;
    UsersTreeNode node;
    node.item.kind = kUserGroup;
    node.item.text = node.item.name = label;
    node.image = kAgeGroupImage;
    return InsertNode(recent, TVI_LAST, node);
}

// Each item of the subtree that is selected is deselected through the base class before its data
// goes.
void UserListTreeView::ForgetSubtree(HTREEITEM item) {
    for (HTREEITEM gone : tree_items::Subtree(m_window, item)) {
        const int index = Items().IndexOf(gone);
        if (index >= 0 && Items().At(index).selected) MultiSelectTree::SelectItem(index, false, ByOwner);
        m_items.erase(gone);
    }
}

void UserListTreeView::DeleteItem(HTREEITEM item) {
    // The handles are listed before the control deletes them. ForgetSubtree runs while Items()
    // still has their indices, and Remove drops the base record afterwards.
    const std::vector<HTREEITEM> gone = tree_items::Subtree(m_window, item);
    ForgetSubtree(item);
    TreeView_DeleteItem(m_window, item);
    // Without a parent that reflects the deletion, the control's own record
    // would keep the handles.
    for (HTREEITEM g : gone) Items().Remove(g);
}

// Deeper groups are sorted first, then this level, each newest first.
void UserListTreeView::SortByTime(HTREEITEM group) {
    for (HTREEITEM child : tree_items::Children(m_window, group))
        if (TreeView_GetChild(m_window, child)) SortByTime(child);
    TVSORTCB sort{};
    sort.hParent = group;
    sort.lpfnCompare = NewestFirst;
    TreeView_SortChildrenCB(m_window, &sort, FALSE);
}

bool UserListTreeView::MoveToRecent(const std::wstring& identity, std::int64_t time) {
    HTREEITEM recent = FindOrAddRootGroup(kRecentUsersGroup);
    HTREEITEM old = nullptr;
    for (HTREEITEM group : tree_items::Children(m_window, recent)) {
        old = FindChildByName(group, identity);
        if (old) break;
    }
    // A message delivered late is older than the conversation's newest: the
    // conversation stays under the newest one's time.
    if (const UserItem* shown = old ? ItemData(old) : nullptr) time = std::max(time, shown->Time());
    HTREEITEM age = FindOrAddAgeGroup(recent, AgeLabel(time));
    // False only when the entry already sat under the target age group. It is still replaced so
    // that its data and order are renewed.
    const bool moved = !(old && Tree().Parent(old) == age);
    if (old) DeleteItem(old);

    // A source for this one conversation, so that only its node is built.
    UsersTreeSource one;
    SelectConversationKinds({identity}, one.conversations);
    one.lastTimes[identity] = static_cast<int>(time);
    if (m_flags) {
        AllowHistoryFlags* flags = m_flags;
        one.isAllowed = [flags](const std::wstring& name) { return flags->IsAllowed(name); };
    }
    UsersTreeNode node = MakeConversationNode(identity, one);
    node.item.SetTime(time);
    InsertNode(age, TVI_LAST, node);
    // Puts the new item in place, newest first.
    SortByTime(age);
    return moved;
}

// Groups show the age group image. A conversation of type "2" gets variant 2 and any other type
// gets 1, combined with whether its history is allowed.
int UserListTreeView::ImageOf(const UserItem& item) const {
    if (item.kind == kUserGroup) return kAgeGroupImage;
    std::wstring type;
    SelectConversationType(item.name, type);
    return ItemImage(type == L"2" ? 2 : 1, IsAllowed(item.name));
}

void UserListTreeView::RefreshUser(const std::wstring& name) {
    // Every item is checked because one identity can appear under several groups. Both the normal
    // and the selected image change.
    for (const auto& [item, data] : m_items) {
        if (data->kind == kUserGroup || data->name != name) continue;
        TVITEMW tv{};
        tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        tv.hItem = item;
        tv.iImage = tv.iSelectedImage = ImageOf(*data);
        TreeView_SetItem(m_window, &tv);
    }
}

void UserListTreeView::ClearSelection() {
    for (int i = 0; i < Items().Count(); ++i)
        if (Items().At(i).selected) MultiSelectTree::SelectItem(i, false, ByOwner);
}

// In the order of the Items() record.
std::vector<HTREEITEM> UserListTreeView::SelectedItems() const {
    std::vector<HTREEITEM> selected;
    for (int i = 0; i < Items().Count(); ++i)
        if (Items().At(i).selected) selected.push_back(Items().At(i).item);
    return selected;
}

HTREEITEM UserListTreeView::FirstSelectedItem() const {
    const std::vector<HTREEITEM> selected = SelectedItems();
    return selected.empty() ? nullptr : selected.front();
}

// A null item is ignored. The item also becomes the control's own selection.
void UserListTreeView::AddToSelection(HTREEITEM item) {
    if (!item) return;
    MultiSelectTree::SelectItem(Items().IndexOf(item), true, ByOwner);
    TreeView_SelectItem(m_window, item);
}

HTREEITEM UserListTreeView::FindGroupByName(const std::wstring& name) const {
    // An age group below "Recent Users" first, then "All Contacts" or a
    // messenger group at the root.
    HTREEITEM recent = FindRootGroup(kRecentUsersGroup);
    if (HTREEITEM age = recent ? FindChildByName(recent, name) : nullptr) return age;
    HTREEITEM root = FindChildByName(nullptr, name);
    // A match that is "Recent Users" itself is refused, so a key naming that root finds nothing.
    return root != recent ? root : nullptr;
}

bool UserListTreeView::SelectGroupByKey(const std::wstring& key) {
    // Only the group part of the key is used.
    HTREEITEM group = FindGroupByName(SplitKey(key).first);
    AddToSelection(group);
    return group != nullptr;
}

bool UserListTreeView::SelectUserByKey(const std::wstring& key) {
    const auto [groupName, user] = SplitKey(key);
    HTREEITEM group = FindGroupByName(groupName);
    HTREEITEM item = group ? FindChildByName(group, user) : nullptr;
    AddToSelection(item);
    return item != nullptr;
}

void UserListTreeView::SelectRecentUsers() {
    // Adds "Recent Users" when it is missing. Its first child (an age group) is selected, or the
    // root when it has none.
    HTREEITEM recent = FindOrAddRootGroup(kRecentUsersGroup);
    HTREEITEM first = TreeView_GetChild(m_window, recent);
    AddToSelection(first ? first : recent);
}

// Children that have children are entered in turn. Any other child is a leaf paired with its
// direct parent's name, so an empty group counts as a leaf too. Pairs whose parent or leaf has no
// data are skipped.
void UserListTreeView::CollectLeaves(HTREEITEM item, std::vector<UserPair>& out) const {
    const UserItem* parent = ItemData(item);
    for (HTREEITEM child : tree_items::Children(m_window, item)) {
        if (TreeView_GetChild(m_window, child)) {
            CollectLeaves(child, out);
            continue;
        }
        const UserItem* data = ItemData(child);
        if (data && parent) out.emplace_back(parent->name, data->name);
    }
}

// True only when the keys equal that group's leaves one for one, in tree order. For "Friends" with
// alice and bob, the keys must be "Friends:alice" then "Friends:bob"; the reverse order fails.
bool UserListTreeView::IsWholeGroup(const std::vector<std::wstring>& keys) const {
    if (keys.empty()) return false;
    const std::wstring group = SplitKey(keys.front()).first;
    // The group is found by root text first, then as a group-kind child of any root, by name.
    HTREEITEM item = FindRootGroup(group);
    if (!item) {
        for (HTREEITEM root : tree_items::Children(m_window, nullptr)) {
            item = FindChildByName(root, group);
            if (item && ItemData(item)->kind == kUserGroup) break;
            item = nullptr;
        }
    }
    if (!item) return false;
    std::vector<UserPair> leaves;
    CollectLeaves(item, leaves);
    if (leaves.size() != keys.size()) return false;
    for (size_t i = 0; i < keys.size(); ++i)
        if (leaves[i].first + L":" + leaves[i].second != keys[i]) return false;
    return true;
}

std::vector<std::wstring> UserListTreeView::CollectChildNames() const {
    std::vector<std::wstring> names;
    // With nothing selected the parent is null, so the names of the roots are collected.
    for (HTREEITEM child : tree_items::Children(m_window, FirstSelectedItem())) {
        const UserItem* data = ItemData(child);
        if (data) names.push_back(data->name);
    }
    return names;
}

void UserListTreeView::SelectByIdentity(const std::wstring& identity) {
    // Only the groups directly below the first root are searched, and the first match wins.
    for (HTREEITEM group : tree_items::Children(m_window, TreeView_GetRoot(m_window))) {
        HTREEITEM item = FindChildByName(group, identity);
        if (!item) continue;
        TreeView_EnsureVisible(m_window, item);
        ClearSelection();
        AddToSelection(item);
        return;
    }
}

void UserListTreeView::OnSelectItem(int messageId) {
    const std::int64_t time = SelectMessageTimestamp(messageId);
    ClearSelection();
    const std::wstring identity = SelectConversationIdentityByMessage(messageId);
    const std::wstring label = AgeLabel(time);
    HTREEITEM age = nullptr;
    // If several children show the label, the last one is kept.
    for (HTREEITEM child : tree_items::Children(m_window, TreeView_GetRoot(m_window)))
        if (Tree().ItemText(child) == label) age = child;
    HTREEITEM item = age ? FindChildByName(age, identity) : nullptr;
    // The conversation sits in the age group of its newest message, which a
    // bookmarked older message does not share: look through the others.
    for (HTREEITEM group : tree_items::Children(m_window, TreeView_GetRoot(m_window))) {
        if (item) break;
        item = FindChildByName(group, identity);
    }
    AddToSelection(item);
}

// Every item of the group's subtree is collapsed.
void UserListTreeView::AddCollapsedGroup(const std::wstring& text) {
    HTREEITEM group = FindOrAddRootGroup(text);
    for (HTREEITEM item : tree_items::Subtree(m_window, group)) TreeView_Expand(m_window, item, TVE_COLLAPSE);
}

void UserListTreeView::ExpandFirstPath() {
    // Follows the first-child chain from the first root, opening each item.
    for (HTREEITEM item = TreeView_GetRoot(m_window); item; item = TreeView_GetChild(m_window, item))
        TreeView_Expand(m_window, item, TVE_EXPAND);
}

void UserListTreeView::SelectFirstSelected() {
    HTREEITEM first = FirstSelectedItem();
    if (!first) return;
    TreeView_SelectItem(m_window, first);
    TreeView_EnsureVisible(m_window, first);
}

bool UserListTreeView::IsVisible() const { return IsWindowVisible(m_window) != FALSE; }

void UserListTreeView::SetFocus() { ::SetFocus(m_window); }

// The hit test uses the message's coordinates. The menu opens only over an item that has data.
LRESULT UserListTreeView::OnContextMenu(winui::Message& message) {
    TVHITTESTINFO hit{};
    hit.pt = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    HTREEITEM item = TreeView_HitTest(m_window, &hit);
    const UserItem* data = (hit.flags & TVHT_ONITEM) ? ItemData(item) : nullptr;
    if (!data) return 0;  // nothing hit: no menu, selection unchanged
    ClearSelection();
    AddToSelection(item);
    // The selection is replaced and reported before the menu appears.
    if (m_notify) SendMessageW(m_notify, wm::WM_USERS_SELECTED, 0, 0);
    const bool contact = data->kind == kUserContact;
    // The tick and both entries apply to contacts only.
    m_updateUi.SetCheck(kAllowHistory, contact && IsAllowed(data->name));
    m_updateUi.Enable(kAllowHistory, contact);
    m_updateUi.Enable(kClearHistory, contact);
    ShowTreeMenu(m_window, kMenuId, TPM_LEFTBUTTON);
    return 0;
}

LRESULT UserListTreeView::OnCommand(winui::Message& message) {
    const UINT id = message.CommandId();
    if (id == kAllowHistory) {
        const bool allowed = !m_updateUi.IsChecked(kAllowHistory);
        m_updateUi.SetCheck(kAllowHistory, allowed);
        const UserItem* data = ItemData(FirstSelectedItem());
        if (data && data->kind == kUserContact && m_flags) {
            // Copies: the refresh may not move the item, and the box runs a
            // message loop.
            const std::wstring name = data->name;
            const std::wstring shown = data->text.empty() ? data->name : data->text;
            // A non-zero code from SetAllowed leads to the notice below.
            const int code = m_flags->SetAllowed(name, allowed);
            // The tick and the images show what is stored.
            m_updateUi.SetCheck(kAllowHistory, IsAllowed(name));
            RefreshUser(name);
            if (code != 0) TellPermissionNotWritten(code, PermissionUnchanged(shown, IsAllowed(name)));
        }
        return 0;
    }
    if (id == kClearHistory) {
        if (m_notify) SendMessageW(m_notify, wm::WM_CLEAR_USER_HISTORY, 0, 0);
        return 0;
    }
    // Exactly one sort entry stays checked.
    if (id >= kSortRecent && id <= kSortLast) {
        for (UINT each = kSortRecent; each <= kSortLast; ++each) m_updateUi.SetCheck(each, each == id);
        return 0;
    }
    // Any other command is marked unhandled for the caller.
    message.handled = false;
    return 0;
}

// The own handlers come first, then the multi-select base, then the menu state's map.
bool UserListTreeView::ProcessMessage(winui::Message& message) {
    if (m_ownMap.Dispatch(message)) return true;
    if (MultiSelectTree::ProcessMessage(message)) return true;
    return m_updateUi.Map().Dispatch(message);
}
