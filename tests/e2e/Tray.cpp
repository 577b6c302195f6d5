/*
 * Works the host's tray icon by posting the messages a right click and keys would send, then polls
 * for the popup menu window to appear or go. Closing or choosing needs a menu open first: choosing
 * throws without one, closing just waits.
 */
#include "Tray.h"

#include "StepFailure.h"
#include "Wait.h"
#include "WindowMessages.h"

namespace e2e {

namespace {

constexpr const wchar_t* kMenuClass = L"#32768";

HWND OpenMenu() {
    // The first visible popup menu of any process counts.
    for (HWND menu : desktop::VisibleOfClass(kMenuClass)) return menu;
    return nullptr;
}

void PressKey(HWND window, UINT key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    // For a key-up, lParam sets the repeat count to 1 and the previous-state and transition bits.
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

HWND TrayWindow() { return desktop::Find(wm::TRAY_WINDOW_CLASS, wm::TRAY_WINDOW_TITLE); }

void OpenTrayMenu(Run&) {
    HWND tray = TrayWindow();
    if (!tray) throw StepFailure("no tray window to right-click");
    // Tray callbacks carry the mouse message in lParam and the icon id in wParam.
    PostMessageW(tray, wm::WM_TRAY_NOTIFY, wm::TRAY_ICON_ID, WM_RBUTTONDOWN);
    WaitUntil("the tray menu opening on a right click", 10000, [] { return OpenMenu() != nullptr; });
}

void CloseTrayMenu(Run&) {
    HWND menu = OpenMenu();
    if (menu) PressKey(menu, VK_ESCAPE);
    WaitUntil("the tray menu closing on Escape", kUiMs, [] { return OpenMenu() == nullptr; });
}

void ChooseLastTrayMenuItem(Run&) {
    HWND menu = OpenMenu();
    if (!menu) throw StepFailure("no tray menu to choose from");
    PressKey(menu, VK_UP);
    PressKey(menu, VK_RETURN);
    WaitUntil("the tray menu closing after Enter", kUiMs, [] { return OpenMenu() == nullptr; });
}

}  // namespace e2e
