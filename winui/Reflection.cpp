/*
 * Finds the child control behind a parent's control message. For most kinds it reads the handle
 * from lParam or from the structure lParam points to; for WM_MEASUREITEM and some WM_PARENTNOTIFY
 * cases it looks the child up by its id. ReflectToControl uses that to resend the message to one
 * of our controls under a shifted number, and ForwardToParent passes commands and notifications
 * one level up.
 */
#include "Reflection.h"

#include "Window.h"

namespace winui {

HWND ControlOfMessage(const Message& message) {
    switch (message.message) {
    case WM_COMMAND:
        return reinterpret_cast<HWND>(message.lParam);  // null for menus and accelerators
    case WM_NOTIFY:
        return message.Notify() ? message.Notify()->hwndFrom : nullptr;
    case WM_PARENTNOTIFY:
        // For a child being created or destroyed, lParam is the child's handle.
        switch (LOWORD(message.wParam)) {
        case WM_CREATE:
        case WM_DESTROY:
            return reinterpret_cast<HWND>(message.lParam);
        default:
            return GetDlgItem(message.window, HIWORD(message.wParam));
        }
    case WM_DRAWITEM:
        // A zero wParam means a menu sent it, not a control, so there is no child to name.
        return message.wParam ? reinterpret_cast<const DRAWITEMSTRUCT*>(message.lParam)->hwndItem : nullptr;
    case WM_MEASUREITEM:
        // MEASUREITEMSTRUCT carries only the control's id, so the handle is looked up among the
        // window's children.
        return message.wParam
                   ? GetDlgItem(message.window, reinterpret_cast<const MEASUREITEMSTRUCT*>(message.lParam)->CtlID)
                   : nullptr;
    case WM_COMPAREITEM:
        return message.wParam ? reinterpret_cast<const COMPAREITEMSTRUCT*>(message.lParam)->hwndItem : nullptr;
    case WM_DELETEITEM:
        return message.wParam ? reinterpret_cast<const DELETEITEMSTRUCT*>(message.lParam)->hwndItem : nullptr;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // These carry the control's handle directly in lParam.
        return reinterpret_cast<HWND>(message.lParam);
    default:
        return nullptr;
    }
}

bool ReflectToControl(Message& message) {
    HWND control = ControlOfMessage(message);
    // Only our own windows know the reflected numbers; a plain control keeps
    // its parent's usual handling.
    if (!control || control == message.window || !Window::FromHandle(control)) return false;
    // For example, a WM_COMMAND reaches the control as REFLECTED_BASE + WM_COMMAND with the same
    // parameters, and the control's answer becomes this message's result.
    message.result = SendMessageW(control, REFLECTED_BASE + message.message, message.wParam, message.lParam);
    return true;
}

bool ForwardToParent(Message& message) {
    if (message.message != WM_COMMAND && message.message != WM_NOTIFY) return false;
    HWND parent = GetParent(message.window);
    if (!parent) return false;
    // The parent's answer becomes this window's result, as if the parent had received the message
    // directly.
    message.result = SendMessageW(parent, message.message, message.wParam, message.lParam);
    return true;
}

}  // namespace winui
