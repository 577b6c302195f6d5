#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "MessageRecord.h"

// What the history window's thread starts with. Each thread gets its own
// copy: a later opening never changes the parameters of a running window.
struct ShowHistoryParams {
    std::wstring sqliteFolder;
    std::wstring dbPath;
    std::wstring userHandle;          // the account's own user
    std::vector<std::wstring> users;  // identities to select at once; empty: none
};

// Every call from the plug-in object and the messenger event sink into the
// history window and its message cache. Callable from any thread; each call
// returns at once and hands its (copied) arguments to the window's thread,
// which does the work. Calls made while no window exists are dropped.
class HistoryWindowPort {
public:
    virtual ~HistoryWindowPort() = default;

    // Starts the window's thread with its own copy of the parameters; the
    // thread's handle for the caller to own, null when none was started.
    virtual HANDLE Start(const ShowHistoryParams& params) = 0;
    // Brings the window to the foreground.
    virtual void Activate() = 0;
    virtual void SelectUsers(const std::vector<std::wstring>& users) = 0;
    // New conversations and messages the server has just mirrored.
    virtual void AddConversations(const std::vector<int>& conversationIds) = 0;
    virtual void AddMessages(const std::vector<MessageRecord>& records) = 0;

    enum class Reload {
        Names,          // display names changed: read the name cache again
        Conversations,  // forget the cached rows, read the conversations again
        Users,          // rebuild the users tree
    };
    virtual void ReloadData(Reload what) = 0;
    // Asks the window to close: at once when it exists, else as soon as its
    // thread has made it (the thread checks the request once its window
    // exists). The caller waits for the thread's handle.
    virtual void RequestClose() = 0;
};
