#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "DBEvents.h"
#include "EventsHandler.h"
#include "HistoryDamageWatch.h"
#include "HistoryWindowPort.h"
#include "MainThreadPoster.h"
#include "NoticeBoxes.h"
#include "PluginLogs.h"
#include "RelvabindLib.h"

// What the plug-in object works with besides its account.
struct QuennelEnvironment {
    HistoryWindowPort* port = nullptr;
    // The folder that holds sqlite3.dll (the plug-in's own folder).
    std::wstring moduleFolder;
    // Raised when the store reports new data (the tray's recent menu).
    std::function<void(bool force)> onDbLoaded;
    PluginLogs* logs = nullptr;
    // Where the store's notices are shown: owned by something that outlives
    // the object (the tray), so the object may go while a box is up. Null:
    // the object makes boxes of its own.
    std::shared_ptr<NoticeBoxes> notices;
};

// The plug-in object: exists while the followed account is attached. Made
// and deleted on the main thread. While it exists the plug-in's settings
// and logs are settled, the history store is open, the account mirrors
// messages too, and the messenger event sink is connected.
class Quennel {
public:
    // Null, with everything undone, when the account refuses to mirror
    // messages.
    static std::unique_ptr<Quennel> Create(ISkype* account, const QuennelEnvironment& environment);
    ~Quennel();
    Quennel(const Quennel&) = delete;
    Quennel& operator=(const Quennel&) = delete;

    void OpenHistory(const std::vector<std::wstring>& users);
    // Closes an open history window and waits for its thread (pumping).
    void CloseHistory();
    // The account is available again: its user and paths are settled anew,
    // the store reopened and the window's data reloaded.
    void OnLogon();
    // The account is no longer available: the window closes, then the store.
    void OnAccountUnavailable();
    // Closes the store, disconnects the sink and lets go of the account;
    // later calls do nothing.
    void Shutdown();

    const std::wstring& SettingsFolder() const { return m_settingsFolder; }
    EventsHandler* Events() const { return m_events.get(); }
    DBEvents& LoadEvents() { return m_dbEvents; }

private:
    Quennel(ISkype* account, const QuennelEnvironment& environment);
    bool Init();
    void SetPaths();
    std::wstring CurrentUserHandle() const;
    static void OnDbLoaded(void* self, bool force);
    // The store's notices go to the boxes, one at a time; a fresh history
    // makes the window reload on the main thread.
    void HearHistoryNotices();
    // Their condition has ended (the store has opened, the mirror wrote
    // into the history again): the boxes of these notices are closed.
    void WithdrawNotices(std::vector<std::wstring>& shown);
    // The store reads another file, or its file again (a fresh history, an
    // open once the file was free, the account back, a refill): the event
    // sink takes its new-message mark from it and the window shows its
    // names, conversations and users tree afresh (main thread, once the
    // store's change is done).
    void ReloadHistoryWindow();

    winlib::ComPtr<ISkype> m_account;
    QuennelEnvironment m_environment;
    std::wstring m_settingsFolder;
    DBEvents m_dbEvents;
    MainThreadPoster m_poster;
    std::shared_ptr<NoticeBoxes> m_notices;
    std::mutex m_endingNoticesLock;  // guards the two lists below
    // Notices shown, closed when the store opens.
    std::vector<std::wstring> m_closedStoreNotices;
    // Notices shown, closed when the mirror has written into the history again.
    std::vector<std::wstring> m_unwritableNotices;
    std::unique_ptr<HistoryDamageWatch> m_damageWatch;
    std::unique_ptr<EventsHandler> m_events;
    DWORD m_comThread = 0;  // the thread whose COM this object initialised, 0: none
    bool m_storeOpen = false;
    bool m_shutDown = false;
    bool m_hooked = false;
};
