#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CollapsiblePanel.h"
#include "DatesTreeView.h"
#include "ILeftPane.h"
#include "IIniFile.h"
#include "TreeViewBookMarks.h"
#include "UserListTreeView.h"

class AllowHistoryFlags;
class Commander;
class SkypeInfo;

// The history window's left pane: "Users", "Calendar" and "Bookmarks"
// stacked in collapsible panels. It turns the users selection into
// (group, user) pairs and asks the window to load them (WM_UPDATE_HISTORY),
// routes the trees' "Clear history" and export commands, and keeps the
// panels' shares, collapsed state and open groups in the settings file.
// Runs on the history window's thread; the window hands over calls from
// other threads as copies.
class CNestedWindow : public CollapsiblePanel, public ILeftPane {
public:
    CNestedWindow();
    ~CNestedWindow() override;

    // `commander` and the name cache outlive the pane; `flags` may be null.
    HWND Create(HWND parent, const RECT& rect, Commander* commander, SkypeInfo* names,
                AllowHistoryFlags* flags) override;
    HWND Handle() const override { return winui::Window::Handle(); }
    void SetPeriodExporter(PeriodExporter exporter) override { m_exportPeriod = std::move(exporter); }

    void Load(IIniFile& settings) override;
    void Save(IIniFile& settings) override;

    std::vector<UserPair> SelectedUsers() const override { return m_selected; }
    void SelectUsers(const std::vector<std::wstring>& keys) override;
    void SelectDefaultUsers() override;
    void ShowAllConversationsLayout() override;
    void SelectFirstSelected() override { m_usersTree.SelectFirstSelected(); }
    void SelectByIdentity(const std::wstring& identity) override { m_usersTree.SelectByIdentity(identity); }
    void ReloadUserList() override;
    void RefreshContacts(const std::map<std::wstring, bool>& changes) override;
    std::vector<std::wstring> OnNewMessage(const std::wstring& identity, std::int64_t time) override;

    void AddBookmarks(const std::vector<int>& ids, const std::vector<std::wstring>& texts) override {
        m_bookmarksTree.AddBookmarks(ids, texts);
    }
    void DropBookmark(int messageId) override { m_bookmarksTree.DropBookmark(messageId); }
    void GetBookmarkTexts(const std::vector<int>& ids, std::vector<std::wstring>& texts) override {
        m_bookmarksTree.GetBookmarkTexts(ids, texts);
    }
    std::vector<int> BookmarkIdsOfItem(LPARAM item) override;

    ICalendarTree* Calendar() override { return &m_calendarTree; }
    PublisherTemplate<ISelectCtrlItem>* CalendarPublisher() override { return &m_calendarTree; }
    PublisherTemplate<ISelectCtrlItem>* BookmarksPublisher() override { return &m_bookmarksTree; }
    std::vector<IFocusClient*> FocusClients() override { return {&m_usersTree, &m_calendarTree, &m_bookmarksTree}; }
    void ExpandCalendarFirstPath() override { m_calendarTree.ExpandFirstPath(); }

    DatesTreeView& CalendarTree() { return m_calendarTree; }
    UserListTreeView& UsersTree() { return m_usersTree; }
    TreeViewBookMarks& BookmarksTree() { return m_bookmarksTree; }

protected:
    bool ProcessMessage(winui::Message& message) override;

private:
    void OnCreate();
    void FillUserList();
    void OnUsersSelected();
    // After a rebuild: the selection the keys were taken from, where its
    // items still are (a whole group as that group, else each item); keys
    // whose item went are left out, and what remains is published.
    void RestoreUsers(const std::vector<std::wstring>& keys);
    void OnClearPeriodHistory();
    void OnClearUserHistory();
    void OnExportPeriod();
    void AskWindowToReload();

    DatesTreeView m_calendarTree;
    UserListTreeView m_usersTree;
    TreeViewBookMarks m_bookmarksTree;
    std::vector<UserPair> m_selected;
    Commander* m_commander = nullptr;
    SkypeInfo* m_names = nullptr;
    AllowHistoryFlags* m_flags = nullptr;
    PeriodExporter m_exportPeriod;
};
