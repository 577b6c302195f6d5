#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "MessageRecord.h"

class AllowHistoryFlags;
class ColorAttributes;
class HistoryCache;
class SkypeInfo;
struct CsvMessage;

// What the history window needs from outside the viewer: the Options
// dialog, the all-time import and the CSV export live in other parts of the
// plug-in, which fill these in. Each runs on the window's thread with the
// window (or the active window) as owner; an empty one leaves its command
// doing nothing.
struct HistoryWindowServices {
    // Runs the Options dialog on the window's style table (the dialog works
    // on a copy); on OK answers the identities whose history permission the
    // user changed, with their new flag (possibly none); on anything else
    // answers nothing.
    std::function<std::optional<std::map<std::wstring, bool>>(HWND owner, ColorAttributes& styles)> runOptions;
    // Runs the all-time import dialog; the window pauses the mirror around it.
    std::function<void(HWND owner)> runImport;
    // Exports copied grid rows, in the grid's export order.
    std::function<void(HWND owner, std::vector<CsvMessage> rows)> exportRows;
    // Exports the calendar's period [start, end) of the conversations; kind
    // 0 year, 1 month, 2 day.
    std::function<void(HWND owner, std::int64_t start, std::int64_t end, const std::vector<int>& conversationIds,
                       int kind)>
        exportPeriod;
};

// What the window's thread starts with; the thread keeps its own copy.
struct HistoryWindowStart {
    std::wstring sqliteFolder;
    std::wstring dbPath;
    std::wstring ownIdentity;                 // the account's own user
    std::vector<std::wstring> identities;     // conversations to show first; empty: all
    SkypeInfo* names = nullptr;               // outlives the window
    HistoryCache* cache = nullptr;            // outlives the window
    AllowHistoryFlags* flags = nullptr;       // outlives the window; may be null
    HistoryWindowServices services;
};

// The one history window of the process, on a thread of its own. Every
// function may be called from any thread and returns at once: the work runs
// on the window's thread with copies of the arguments. Calls while no window
// is open are dropped (Start aside).
namespace history_window {

// Starts the window's thread unless a window is open or starting; the
// thread's handle for the caller to own and wait for, null when none was
// started (then the open window is activated instead).
HANDLE Start(const HistoryWindowStart& start);
// Whether a window is open or starting.
bool IsOpen();
void AddUser(const std::wstring& identity);
void SetCache(HistoryCache* cache);
void Activate();
// Selects these conversations in the users tree (their messages follow).
void SelectUsers(const std::vector<std::wstring>& identities);
// Reads the display names again and rebuilds the users tree.
void ReloadUsers();
// The messages of one mirror event; false when no window is starting or
// open to take them (the caller then keeps them itself). Taken, but dropped
// because the window closed before it ran them, they leave their
// conversations missed in the window's cache (HistoryCache::MissedMessages).
bool AddMessages(const std::vector<MessageRecord>& records);
// The message cache forgets its pages and the grid reads them again; false
// when no window is starting or open to take it (the caller then tells the
// cache itself). Taken, but dropped because the window closed before it ran,
// it leaves the whole cache to be read again by the next window
// (HistoryCache::MissedReload).
bool ReloadConversations();
// Asks the window to close: at once when it exists, else as soon as its
// thread has made it. The caller waits for the thread's handle (pumping).
void RequestClose();

}  // namespace history_window
