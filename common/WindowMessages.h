#pragma once
#include <windows.h>

// Every window message the plug-in's windows exchange, by name, and the
// names other processes use to find them. The numbers from WM_USER up are
// fixed (other windows and older builds rely on them); the WM_APP range is
// ours alone and carries work posted from other threads to a window's own
// thread.
namespace wm {

// The tray icon's callback from the notification area: wParam the icon
// identifier, lParam the mouse message.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;  // 1025
// Posted by the import thread to its dialog: skipped and total conversations,
// both -1 when cancelled.
constexpr UINT WM_IMPORT_FINISHED = 1124;
constexpr UINT WM_ADD_BOOKMARK = 1225;
constexpr UINT WM_CLEAR_CACHE = 1226;
constexpr UINT WM_CLEAR_USER_HISTORY = 1227;
constexpr UINT WM_SPLITTER_RESIZED = 1228;
// wParam and lParam: the WM_COMMAND arguments of the calendar's command.
constexpr UINT WM_CLEAR_PERIOD_HISTORY = 1229;
constexpr UINT WM_BEFORE_DELETE = 1230;
constexpr UINT WM_GRID_RECALC = 1231;
constexpr UINT WM_GRID_INVALIDATE = 1232;
constexpr UINT WM_FILTER_MESSAGES = 1233;
constexpr UINT WM_FIND_PREV = 1234;
constexpr UINT WM_FIND_NEXT = 1235;
constexpr UINT WM_IMPORT_HISTORY = 1236;
// wParam: the bookmarks-tree item (0 = none).
constexpr UINT WM_GOTO_BOOKMARK = 1237;
// wParam: the calendar item selected before; lParam: the click point, 0 for keys.
constexpr UINT WM_RECHANGE_DATE = 1238;
constexpr UINT WM_USERS_SELECTED = 1239;
constexpr UINT WM_KEEP_CURRENT_CONVERSATION = 1240;
constexpr UINT WM_UPDATE_HISTORY = 1241;
constexpr UINT WM_PANEL_TOGGLED = 1242;
constexpr UINT WM_ROWS_CHANGED = 1243;
constexpr UINT WM_AFTER_DELETE = 1244;
constexpr UINT WM_RELOAD_USERS = 1245;
constexpr UINT WM_STATUSBAR_RESIZED = 1246;
constexpr UINT WM_EXPORT_PERIOD = 1247;
constexpr UINT WM_EXPORT_DIALOG_NOTIFY = 1248;

// Private messages posted to a window by other threads. Arguments that do not
// fit in wParam/lParam travel as a heap copy owned by the message (see
// winui/PostedCopy.h): the receiver takes it, and it is freed if the post
// fails or the window goes first.
constexpr UINT WM_APP_ATTACHMENT_STATUS = WM_APP + 1;  // wParam: the status
constexpr UINT WM_APP_ONLINE_STATUS = WM_APP + 2;      // lParam: posted copy of the event's arguments
constexpr UINT WM_APP_DATABASE_LOADED = WM_APP + 3;    // regroup the recent conversations
constexpr UINT WM_APP_UPDATE_CHECKED = WM_APP + 4;     // lParam: posted copy of the result
constexpr UINT WM_APP_HISTORY_EVENT = WM_APP + 5;      // lParam: posted copy of a messenger event
constexpr UINT WM_APP_RUN_POSTED = WM_APP + 6;         // lParam: posted copy of work to run on the window's thread
// First number free for further private messages of one window kind.
constexpr UINT WM_APP_FIRST_FREE = WM_APP + 0x100;

// The tray icon's identifier in the notification area.
constexpr UINT TRAY_ICON_ID = 212;

// Registered (RegisterWindowMessageW) so every process on the desktop gets
// the same number: a second host start broadcasts it, the tray window opens
// the history window on it.
constexpr const wchar_t* OPEN_WINDOW_MESSAGE = L"KelvarinOpenWindow";

// The never-shown tray window; other processes find it by exactly this class
// and title.
constexpr const wchar_t* TRAY_WINDOW_CLASS = L"KelvarinTrayIcon";
constexpr const wchar_t* TRAY_WINDOW_TITLE = L"KelvarinTrayWindow";

// The host's single-instance mutex, in the signed-in session's namespace:
// one host per user, and another user's programs cannot take or fake it.
constexpr const wchar_t* HOST_MUTEX_NAME = L"Local\\{E7E708FA-F8B3-4aa2-ADC7-8CF67E00E12E}";

// The host program's file name, which the account switcher starts again.
constexpr const wchar_t* HOST_PROGRAM_NAME = L"Ostravey.exe";

}  // namespace wm
