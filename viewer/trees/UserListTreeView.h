#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "IFocusClient.h"
#include "ISelectCtrlItem.h"
#include "MultiSelectTree.h"
#include "TreeFont.h"
#include "TreeViewControl.h"
#include "UpdateUi.h"
#include "UsersTreeModel.h"

class AllowHistoryFlags;
class SkypeInfo;

using UserPair = std::pair<std::wstring, std::wstring>;  // (group text, user name)

// The "Users" panel: "Recent Users" (conversations by how long ago they
// last spoke), "All Contacts" and the messenger's groups, several items
// selectable at once. Every selection change goes to the notify window
// (WM_USERS_SELECTED); new messages move their conversation to the right
// age group; the context menu sets "Allow history" or asks to clear a
// contact's history. Items are found by their names (identities), never by
// the text shown. Runs on the history window's thread only.
class UserListTreeView : public MultiSelectTree, public IFocusClient, public ISelectCtrlItem {
public:
    static constexpr UINT kControlId = 115;
    static constexpr UINT kMenuId = 185;
    static constexpr UINT kAllowHistory = 32798;
    static constexpr UINT kClearHistory = 32799;

    UserListTreeView();
    ~UserListTreeView() override;

    HWND Create(HWND parent, const RECT& rect);
    void Init(SkypeInfo* names, AllowHistoryFlags* flags);
    void SetNotifyWindow(HWND window);

    // The whole tree from the name cache and the store.
    void Fill();
    void Fill(const UsersTreeSource& source);
    UsersTreeSource ReadSource() const;
    // Keeps scroll positions and open groups, then empties the tree.
    void Clear();
    void RestoreExpanded();
    void RestoreScrollPositions();

    // A new message of the conversation at `time`: it moves to its age group
    // under "Recent Users". True when it changed group.
    bool MoveToRecent(const std::wstring& identity, std::int64_t time);
    // Draws the items of that name again with their current image.
    void RefreshUser(const std::wstring& name);

    // Selection.
    void ClearSelection();
    std::vector<HTREEITEM> SelectedItems() const;
    HTREEITEM FirstSelectedItem() const;
    void AddToSelection(HTREEITEM item);
    // Keys are group + ":" + name, the group found by FindGroupByName.
    bool SelectGroupByKey(const std::wstring& key);
    bool SelectUserByKey(const std::wstring& key);
    void SelectRecentUsers();
    bool IsWholeGroup(const std::vector<std::wstring>& keys) const;
    void CollectLeaves(HTREEITEM item, std::vector<UserPair>& out) const;
    std::vector<std::wstring> CollectChildNames() const;
    void SelectByIdentity(const std::wstring& identity);
    void AddCollapsedGroup(const std::wstring& text);
    void ExpandFirstPath();
    void SelectFirstSelected();

    const UserItem* ItemData(HTREEITEM item) const;
    std::wstring ItemText(HTREEITEM item) const;
    HTREEITEM FindRootGroup(const std::wstring& text) const;
    HTREEITEM FindChildByName(HTREEITEM parent, const std::wstring& name) const;
    // The group a key's group part names: an age group below "Recent Users",
    // else "All Contacts" or a messenger group; null when none.
    HTREEITEM FindGroupByName(const std::wstring& name) const;
    size_t ItemMapSize() const { return m_items.size(); }

    // The texts of the open groups, and the groups to open again (by
    // RestoreExpanded), as the settings file keeps them.
    std::vector<std::wstring> OpenGroups() const;
    void SetExpandedGroups(std::vector<std::wstring> groups) { m_expanded = std::move(groups); }

    // ISelectCtrlItem: a picked bookmark selects its conversation under
    // "Recent Users".
    void OnSelectTime(std::int64_t) override {}
    void OnSelectItem(int messageId) override;
    void OnSelectConversations(const std::vector<int>&, std::int64_t) override {}

    bool IsVisible() const override;
    void SetFocus() override;
    int GetFocusOrder() const override { return focus_order::kUsers; }

    winui::UpdateUi& UpdateUiState() { return m_updateUi; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    winui::TreeViewControl Tree() const { return winui::TreeViewControl(m_window); }
    // The node's item moves into the tree's record.
    HTREEITEM InsertNode(HTREEITEM parent, HTREEITEM after, UsersTreeNode& node);
    void InsertChildren(HTREEITEM parent, std::vector<UsersTreeNode>& nodes);
    HTREEITEM FindOrAddRootGroup(const std::wstring& text);
    HTREEITEM FindOrAddAgeGroup(HTREEITEM recent, const std::wstring& label);
    void DeleteItem(HTREEITEM item);
    void ForgetSubtree(HTREEITEM item);
    void SortByTime(HTREEITEM group);
    int ImageOf(const UserItem& item) const;
    bool IsAllowed(const std::wstring& name) const;
    LRESULT OnContextMenu(winui::Message& message);
    LRESULT OnCommand(winui::Message& message);
    HWND Notify() const { return m_notify; }

    winui::MessageMap m_ownMap;
    std::unordered_map<HTREEITEM, std::unique_ptr<UserItem>> m_items;
    std::vector<std::wstring> m_expanded;
    int m_scrollV = 0;
    int m_scrollH = 0;
    SkypeInfo* m_names = nullptr;
    AllowHistoryFlags* m_flags = nullptr;
    HWND m_notify = nullptr;
    winui::UpdateUi m_updateUi;
    TreeFont m_font;
    HIMAGELIST m_images = nullptr;
};
