#pragma once
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ComPtr.h"
#include "CoolContextMenu.h"
#include "NoticeBoxes.h"
#include "NotificationArea.h"
#include "PopupMenuTemplate.h"
#include "RelvabindLib.h"
#include "Resources.h"
#include "TrayIconData.h"
#include "Window.h"

// What the tray hands on to the binding: the followed account's events,
// which the server's sinks post to the tray window so that they are handled
// on its thread.
class IAttachmentEvents {
public:
    virtual void AttachmentStatus(const std::wstring& handle, long status) = 0;
    virtual void OnChangeOnlineStatus(const std::wstring& handle, long status) = 0;

protected:
    ~IAttachmentEvents() = default;
};

// OnChangeOnlineStatus's arguments as a sink posts them.
struct OnlineStatusEvent {
    std::wstring handle;
    long status;
};

// The plug-in's hidden window on the host's main thread (class
// "KelvarinTrayIcon", title "KelvarinTrayWindow", never shown) and the
// notification-area icon it owns. While the followed account is attached
// the icon shows its user handle and the plug-in object exists. Everything
// here runs on the window's thread: the events of other threads arrive as
// posted messages.
class SysTrayIcon : private winui::Window {
public:
    // Attach timer (the attach check every 2000 ms) and the time-out after
    // which the tray stops waiting for an update check.
    static constexpr UINT_PTR kAttachTimer = 1;
    static constexpr UINT kAttachTimerMs = 2000;
    static constexpr UINT_PTR kUpdateTimer = 2;
    static constexpr UINT kUpdateTimeoutMs = 30000;
    // While a notice ends the plug-in: looks whether its box was answered.
    static constexpr UINT_PTR kEndTimer = 3;
    static constexpr UINT kEndCheckMs = 100;

    // `module` holds the icons 152, 213 and 216 and the menu 214.
    explicit SysTrayIcon(HINSTANCE module);
    ~SysTrayIcon();

    bool Created() const { return Handle() != nullptr; }
    HWND Window() const { return Handle(); }

    // 0: the account attached (its user handle, the account); anything
    // else: not attached.
    void UpdateIcon(int state, const std::wstring& user, ISkype* account);
    // Opens the history window for all conversations, or tells that the
    // messenger is not attached.
    void OpenHistory();
    // While the binding makes its first attachment: a request to open the
    // window ("KelvarinOpenWindow") waits until it is over, and is then
    // answered with the window or, not attached, the log-on notice.
    void SetAttachmentSettling(bool settling);

    // The process's notice boxes, on a thread of their own; they live as
    // long as the tray or whoever holds them longer.
    const std::shared_ptr<NoticeBoxes>& Notices() const { return m_notices; }
    // The current tray's notice boxes, from any thread (null when no tray).
    static std::shared_ptr<NoticeBoxes> CurrentNotices();

    // The attach check run by timer 1; null until the binding installs it.
    using AttachCheck = std::function<int()>;
    void SetAttachCheck(AttachCheck check) { m_attachCheck = std::move(check); }
    const AttachCheck& GetAttachCheck() const { return m_attachCheck; }
    void StartAttachTimer();
    // The messenger refused the attachment: the user is told in a notice
    // box, and the message loop ends once the box is answered; the tray
    // serves its messages meanwhile.
    void EndAfterAccessDenied();
    void SetAttachmentEvents(IAttachmentEvents* events) { m_events = events; }

    int AttachState() const { return m_attachState; }
    // Whether an update check's answer is awaited.
    bool UpdateCheckRunning() const { return m_pendingCheck != 0; }
    HIMAGELIST MenuImages() const { return m_images; }
    PopupMenuTemplate* Menu() const { return m_menu.get(); }

    // The tray window of the process, from any thread (null when none).
    static HWND Current();

private:
    bool ProcessMessage(winui::Message& message) override;
    void BuildMap();
    void OnAttachTimer();
    void OnOpenRequest();
    // While attaching: the open request is noted, to be answered once the
    // attachment is over (AnswerWaitingOpenRequest); answers whether it waits.
    bool OpenWaits(bool attaching);
    // An open request that waited is answered from the message loop once
    // nothing attaches any more.
    void AnswerWaitingOpenRequest();
    void OnTrayNotify(LPARAM mouse);
    void ShowMenu();
    void StartUpdateCheck(const std::wstring& address);
    void FinishUpdateCheck(unsigned generation, bool newer, const std::wstring& remote);
    void ShowStartBalloon();
    void CancelUpdateCheck();

    HINSTANCE m_module;
    std::shared_ptr<NoticeBoxes> m_notices = std::make_shared<NoticeBoxes>();
    HIMAGELIST m_images = nullptr;
    std::unique_ptr<CoolContextMenu> m_coolMenu;
    std::unique_ptr<PopupMenuTemplate> m_menu;
    winui::MessageMap m_map;
    winui::IconHandle m_attachedIcon;
    winui::IconHandle m_notAttachedIcon;
    std::unique_ptr<TrayIconData> m_data;
    NotificationIcon m_icon;
    std::wstring m_userText;
    std::wstring m_accountHandle;
    int m_attachState = 1;
    bool m_settling = false;     // the binding's first attachment is under way
    bool m_updating = false;     // inside UpdateIcon: the plug-in object is made or dropped
    bool m_openWaiting = false;  // an open request came meanwhile
    AttachCheck m_attachCheck;
    IAttachmentEvents* m_events = nullptr;
    unsigned m_generation = 0;        // one per attachment, so a late answer of an old check is dropped
    unsigned m_pendingCheck = 0;      // the generation whose update check runs, 0 for none
    std::shared_ptr<std::atomic<bool>> m_checkCancelled;
};

// The tray menu's Send Feedback: opens the user's mail program on a
// prepared support request.
void SendFeedback();

// Asks the tray to read the recent conversations again, from any thread
// (the history store's "loaded" event); `force` reads even when no newer
// message arrived.
void RequestRecentReload(bool force);
