#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BottomPanes.h"
#include "CNestedWindow.h"
#include "ColorAttributes.h"
#include "Commander.h"
#include "FilterPane.h"
#include "FindPane.h"
#include "FocusCycler.h"
#include "FrameWindow.h"
#include "HistoryBars.h"
#include "HistoryWindowThread.h"
#include "IIniFile.h"
#include "ILeftPane.h"
#include "IOwnerThread.h"
#include "InboxOwnerThread.h"
#include "MessageGrid.h"
#include "MessageLoop.h"
#include "PaneContainer.h"
#include "Resources.h"
#include "SplitterWindow.h"
#include "UpdateUi.h"

class AllowHistoryFlags;
class HistoryCache;
class SkypeInfo;

// The history window: tool bars and status bar around the left pane (users,
// calendar, bookmarks) and the message grid with its Search or Filter pane
// below. It keeps the list of conversations the grid shows, routes the
// viewer's commands and messages, saves its placement, and is the Commander
// through which the grid and the left pane delete and bookmark. Everything
// runs on the window's own thread; other threads reach it through its
// thread's inbox (HistoryWindowThread).
class CHistoryWindow : public winui::FrameWindow,
                       public winui::MessageFilter,
                       public winui::IdleHandler,
                       public Commander {
public:
    // Opens the application settings file (a fresh object each time).
    using SettingsOpener = std::function<std::unique_ptr<IIniFile>()>;

    // `start` gives the name cache, permission flags, own identity and the
    // services; the cache comes with SetCache. `leftPane` null: the window's
    // own CNestedWindow. `settings` null: HistoryApplicationSettings.ini.
    explicit CHistoryWindow(const HistoryWindowStart& start, ILeftPane* leftPane = nullptr,
                            SettingsOpener settings = nullptr);
    ~CHistoryWindow() override;

    // Creates the frame (title: string 128; rect null: the system's default
    // place) and joins the thread's message loop as filter and idle handler.
    HWND CreateHistoryWindow(const RECT* rect = nullptr);
    // Builds the children, loads the settings and lays everything out.
    void InitHistoryWindow();
    // Work of other threads arrives through this inbox, whose wake-up the
    // window answers by running it (null: calls come on this thread only).
    // Set before InitHistoryWindow; the cache posts through it too.
    void SetInbox(WindowInbox* inbox);
    // WM_DESTROY ends the thread's message loop.
    void SetQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }
    // Runs when the window is being destroyed, before its settings are saved.
    void SetOnDestroy(std::function<void()> onDestroy) { m_onDestroy = std::move(onDestroy); }

    // What the thread and the event sink ask of the window.
    void AddUser(const std::wstring& identity);
    void SetCache(HistoryCache* cache);
    void Activate();
    // Selects the users; `wholeList`: every conversation was asked for, so
    // the "Recent Users" default is selected.
    void SelectUsers(const std::vector<std::wstring>& identities, bool wholeList);
    void ReloadUsers();
    // The messages of one mirror event, in order: each reaches the cache
    // (or regroups the users tree), then the grid lays out and draws the
    // rows added and the calendar opens its newest day, once.
    void AddMessages(const std::vector<MessageRecord>& records);
    void ReloadConversations();

    // Commander
    void SelectMessage(int tag, int messageId) override;
    bool DeleteChats(const std::vector<int>& conversationIds, const std::optional<DeletionPeriod>& period,
                     const std::wstring& question) override;
    void DropBookmark(int messageId) override;
    void GetBookmarkTexts(const std::vector<int>& messageIds, std::vector<std::wstring>& texts) override;

    // The parts, for tests and the benchmark.
    MessageGrid& Grid() { return m_grid; }
    ILeftPane& LeftPane() { return *m_leftPane; }
    FilterPane& Filter() { return m_filterPane; }
    FindPane& Find() { return m_findPane; }
    const std::vector<std::wstring>& Users() const { return m_users; }
    const winui::UpdateUi& UiState() const { return m_ui; }
    winui::SplitterWindow& VerticalSplitter() { return m_vertical; }
    winui::SplitterWindow& HorizontalSplitter() { return m_horizontal; }
    HWND StatusBarWindow() const { return m_statusBar.Handle(); }
    HWND ProgressBarWindow() const { return m_progress.Handle(); }
    HWND PaneContainerWindow() const { return m_paneContainer.Handle(); }
    HWND ToolBar(int index) const { return index == 0 ? m_toolBar.Handle() : m_toolBarR.Handle(); }
    HWND ReBar() const { return m_reBar.Handle(); }
    bool Filtering() const { return m_filterActive; }

protected:
    bool ProcessMessage(winui::Message& message) override;
    bool PreTranslateMessage(MSG& message) override;
    bool OnIdle() override;

private:
    static constexpr LRESULT kNotHandled = -0x7FFF;

    bool OnCommand(winui::Message& message);
    LRESULT OnCustomMessage(UINT message, WPARAM wParam);
    void OnCreate();
    void OnDestroy();
    void CreateBars(const RECT& client);
    void CreateStatusBar();
    void CreateSplitters(const RECT& client);
    void CreateGrid();
    void CreateLeftPane(const RECT& client);
    void LoadSettings();
    void SaveSettings();
    void AttachCache();
    void DetachCache();
    void Subscribe(bool subscribe);

    void ToggleLeftPane();
    void ToggleBottomPane(BottomPane pane);
    void RunOptions();
    void RunAbout();
    LRESULT ImportHistory();
    LRESULT GotoBookmark(WPARAM item);
    void AddBookmarks();
    void ExportSelectedRows();
    void FilterMessages();
    void UpdateHistory();
    void ReloadGrid();
    void LoadMessages();
    void UpdateStatusText();
    HWND DialogOwner() const;
    std::unique_ptr<IIniFile> OpenSettings() const;

    HistoryWindowServices m_services;
    SkypeInfo* m_names;
    AllowHistoryFlags* m_flags;
    std::wstring m_ownIdentity;
    SettingsOpener m_settings;
    HistoryCache* m_cache = nullptr;
    WindowInbox* m_inbox = nullptr;
    UINT m_inboxWake = 0;
    std::unique_ptr<InboxOwnerThread> m_ownerThread;
    IOwnerThread* m_owner = nullptr;
    bool m_attached = false;
    winui::IconHandle m_bigIcon;
    bool m_quitOnDestroy = false;
    std::function<void()> m_onDestroy;

    winui::ImageList m_images;
    winui::ImageList m_imagesR;
    KvrToolBar m_toolBar;
    KvrToolBarR m_toolBarR;
    winui::ReBarControl m_reBar;
    HistoryStatusBar m_statusBar;
    LoadingProgressBar m_progress;
    winui::SplitterWindow m_horizontal{false};
    winui::SplitterWindow m_vertical{true};
    winui::PaneContainer m_paneContainer;
    FindPane m_findPane;
    FilterPane m_filterPane;
    std::wstring m_filterText;
    bool m_filterActive = false;
    CNestedWindow m_ownLeftPane;
    ILeftPane* m_leftPane;
    MessageGrid m_grid;
    int m_vertSplitterPos = 210;
    int m_horizBookmarkSplitterPos = 340;
    BottomPaneState m_bottom;
    std::vector<std::wstring> m_users;
    ColorAttributes m_styles;
    RECT m_storedRect{};
    FocusCycler m_focus;
    winui::UpdateUi m_ui;
    HACCEL m_accelerators = nullptr;
    winui::MessageLoop* m_loop = nullptr;
    bool m_initialised = false;
};
