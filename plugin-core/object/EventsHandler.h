#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "DBEvents.h"
#include "DispEventSink.h"
#include "HistoryOpener.h"
#include "HistoryWindowPort.h"
#include "NewRowsMark.h"
#include "RelvabindLib.h"

class EventsHandler;

// Lets events reach the handler only while it exists: the sink holds the
// gate, so an event that arrives while the handler is being destroyed finds
// the gate closed instead of a freed object, and the destructor waits until
// the handlers already running have returned.
class EventsGate {
public:
    void Open(EventsHandler* target);
    // No handler starts after this returns; running ones are waited for,
    // serving the calling thread's messages.
    void Close();

    template <auto Member, class... A>
    void Forward(A... arguments) {
        EventsHandler* target = Enter();
        if (!target) return;
        struct Leaver {
            EventsGate* gate;
            ~Leaver() { gate->Leave(); }
        } leaver{this};
        (target->*Member)(arguments...);
    }

private:
    EventsHandler* Enter();
    void Leave();

    std::mutex m_lock;
    EventsHandler* m_target = nullptr;
    int m_running = 0;
    HANDLE m_idle = nullptr;  // set while no handler runs
    friend class EventsSink;
};

// The messenger event sink: the followed account's events, on the thread
// that raises them. Handlers read the history store there and hand copies
// to the history window's port; work on the plug-in object itself (the
// account attached again or gone) is handed to `onAttachment`, which runs
// it on the main thread.
class EventsHandler {
public:
    struct Setup {
        winlib::ComPtr<ISkype> account;
        std::wstring userHandle;
        std::wstring moduleFolder;
        std::wstring settingsFolder;
        HistoryWindowPort* port = nullptr;
        DBEvents* dbEvents = nullptr;
        // Runs on the server's thread for statuses 3 and 4; must only post.
        std::function<void(long status)> onAttachment;
    };

    explicit EventsHandler(Setup setup);
    // Disconnects, waits until no handler runs, closes the history window.
    ~EventsHandler();
    EventsHandler(const EventsHandler&) = delete;
    EventsHandler& operator=(const EventsHandler&) = delete;

    bool Connected() const { return m_connected; }
    void SetUserHandle(const std::wstring& handle);
    std::wstring UserHandle() const;

    void OpenHistory(const std::vector<std::wstring>& users);
    void CloseHistoryWindow();
    // The store reads another file now, or its own again (another account,
    // a fresh history in place of a damaged one, a file opened once it was
    // free, a refill): the new-message mark is taken from it, then the
    // window shows its names, conversations and users tree afresh. Called
    // once the store's change is done, on the plug-in's main thread.
    void ReadHistoryAfresh();
    HistoryWindowPort& Port() { return *m_setup.port; }

    // Handlers of _ISkypeEvents; object arguments of the wrong kind are ignored.
    void AttachmentStatus(BSTR profileHandle, long status);
    void ConnectionStatus(long status);
    void UserStatus(long status);
    void OnlineStatus(IDispatch* user, long status);
    void CallStatus(IDispatch* call, long status);
    void MessageStatus(IDispatch* message, long status);
    void GroupDeleted(IDispatch* group, BSTR oldName);
    void PluginMenuItemClicked(IDispatch* menuItem, IDispatch* users, long context, BSTR contextId);
    void FileTransferStatusChanged(IDispatch* transfer, long status);
    void ChatMembersChanged(IDispatch* chat, IDispatch* members);
    void UserAuthorizationRequestReceived(IDispatch* user);
    void ConversationDisplayName(IDispatch* conversation, BSTR displayName);
    void NewMessages(long firstId, long lastId);
    void GroupRenamed(IDispatch* group, BSTR oldName);
    void GroupCreated(IDispatch* group, BSTR oldName);
    void GroupUsersChanged(IDispatch* group, BSTR oldMembers);

    static constexpr int kSinkId = 111;

private:
    // The window's conversations and, while it runs, its users tree are
    // read from the store again.
    void ReloadConversations();

    Setup m_setup;
    mutable std::mutex m_lock;  // guards m_setup.userHandle
    NewRowsMark m_newRows;
    HistoryOpener m_opener;
    winlib::ObjectPtr<class EventsSink> m_sink;
    bool m_connected = false;
    std::atomic<long> m_lastStatus{-1};
};
