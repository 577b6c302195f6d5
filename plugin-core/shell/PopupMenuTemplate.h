#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "RecentCommands.h"
#include "Resources.h"

// The tray icon's popup menu: menu resource 214 ("Open", "Send Feedback",
// "Exit") with, while an account is attached, the account's user handle on
// top and the "Recent" submenu of conversations after "Open".
class PopupMenuTemplate {
public:
    using Command = std::function<void()>;
    using OpenConversation = std::function<void(const std::wstring& identity)>;

    // `module` holds menu 214; `open` runs for a recent conversation's item.
    PopupMenuTemplate(HINSTANCE module, OpenConversation open);

    // Whether menu 214 was found.
    bool Loaded() const { return static_cast<bool>(m_menu); }
    void SetCommand(UINT id, Command command) { m_commands[id] = std::move(command); }

    // Shows the menu at the point for the owner window and returns when it
    // closed; a chosen command reaches the owner as WM_COMMAND. With a user
    // text the recent conversations are read again first.
    void Show(HWND owner, POINT point, const std::wstring& userText, const std::wstring& accountHandle);
    // Runs a chosen command: a fixed one, or opens a recent conversation.
    void OnCommand(UINT id);

    // The popup as Show fills it, to be destroyed by the caller. For tests.
    winui::MenuHandle BuildMenu(const std::wstring& userText, const std::wstring& accountHandle, HMENU& popup);

private:
    HINSTANCE m_module;
    winui::MenuHandle m_menu;  // menu 214 as loaded with the object
    OpenConversation m_open;
    std::map<UINT, Command> m_commands;
    RecentCommands m_recent;
};

// The x of a menu's point, moved into the nearest monitor's work area when
// the point lies on no monitor.
int MenuPointX(POINT point);
