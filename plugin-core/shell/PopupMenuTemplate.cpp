#include "PopupMenuTemplate.h"

#include <algorithm>

#include "PopupMenu.h"
#include "RecentMenuState.h"

PopupMenuTemplate::PopupMenuTemplate(HINSTANCE module, OpenConversation open)
    : m_module(module), m_menu(winui::LoadMenuResource(module, tray_menu::kMenuResource)), m_open(std::move(open)) {}

winui::MenuHandle PopupMenuTemplate::BuildMenu(const std::wstring& userText, const std::wstring& accountHandle,
                                               HMENU& popup) {
    popup = nullptr;
    winui::MenuHandle menu = winui::LoadMenuResource(m_module, tray_menu::kMenuResource);
    if (!menu) return menu;
    popup = GetSubMenu(menu.Get(), 0);
    if (!popup) return winui::MenuHandle();
    m_recent.Clear();
    if (!userText.empty()) {
        RecentMenuState::Instance().Reload(true);
        InsertMenuW(popup, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING | MF_DISABLED, tray_menu::kAccountItem, userText.c_str());
        SetMenuDefaultItem(popup, tray_menu::kAccountItem, FALSE);
        BuildRecentMenus(popup, accountHandle, RecentMenuState::Instance().Groups(), m_recent);
    }
    return menu;
}

void PopupMenuTemplate::Show(HWND owner, POINT point, const std::wstring& userText, const std::wstring& accountHandle) {
    HMENU popup = nullptr;
    winui::MenuHandle menu = BuildMenu(userText, accountHandle, popup);
    if (!popup) return;
    SetForegroundWindow(owner);
    const UINT chosen = winui::TrackPopupMenu(popup, TPM_LEFTBUTTON, MenuPointX(point), point.y, owner);
    // Lets the menu's owner lose the foreground properly once it closed.
    if (chosen) PostMessageW(owner, WM_NULL, 0, 0);
}

void PopupMenuTemplate::OnCommand(UINT id) {
    auto command = m_commands.find(id);
    if (command != m_commands.end()) {
        command->second();
        return;
    }
    if (const std::wstring* identity = m_recent.Find(id)) {
        if (m_open) m_open(*identity);
    }
}

int MenuPointX(POINT point) {
    if (MonitorFromPoint(point, MONITOR_DEFAULTTONULL)) return point.x;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) return point.x;
    return std::clamp(point.x, info.rcWork.left, std::max(info.rcWork.left, info.rcWork.right - 1));
}
