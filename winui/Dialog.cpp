/*
 * Runs dialogs from resource templates through one dialog procedure that finds the Dialog object,
 * routes each message through the shared handling and converts the answer to the dialog manager's
 * convention. RunModal and CreateModeless pass the object as the creation parameter. WM_INITDIALOG
 * links it to the window, and later messages read it back from the window's user data. A depth
 * count holds OnFinalMessage back until no routed call on the object is still running.
 */
#include "Dialog.h"

#include "ModulePath.h"
#include "Placement.h"

namespace winui {
namespace {

// The dialog manager does the default handling of a dialog's messages; it
// calls our procedure, so there is nothing to call back into.
LRESULT CALLBACK NoDefault(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Messages whose answer is the dialog procedure's return value itself.
bool AnswersDirectly(UINT message) {
    switch (message) {
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
        return true;
    default:
        return false;
    }
}

}  // namespace

INT_PTR Dialog::RunModal(HWND owner, UINT templateId, HINSTANCE module) {
    // An object already holding a window cannot start a second dialog; -1 is the same value
    // DialogBoxParamW gives on failure.
    if (m_window) return -1;
    m_modal = true;
    return DialogBoxParamW(module ? module : ThisModule(), MAKEINTRESOURCEW(templateId), owner, &Dialog::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

HWND Dialog::CreateModeless(HWND parent, UINT templateId, HINSTANCE module) {
    if (m_window) return nullptr;
    m_modal = false;
    return CreateDialogParamW(module ? module : ThisModule(), MAKEINTRESOURCEW(templateId), parent,
                              &Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

void Dialog::End(INT_PTR result) {
    if (!m_window) return;
    if (m_modal)
        EndDialog(m_window, result);
    else
        DestroyWindow(m_window);
}

bool Dialog::IsOurs(HWND window) {
    // A window counts as ours only when it is of the system dialog class and its dialog procedure
    // is this one.
    return GetClassLongPtrW(window, GCW_ATOM) == reinterpret_cast<ULONG_PTR>(WC_DIALOG) &&
           GetWindowLongPtrW(window, DWLP_DLGPROC) == reinterpret_cast<LONG_PTR>(&Dialog::DialogProc);
}

INT_PTR CALLBACK Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(lParam);
        self->Link(window);
        self->m_defaultProc = &NoDefault;
        self->m_subclassed = false;
        if (self->m_modal) CenterWindow(window, GetWindow(window, GW_OWNER));
    } else {
        self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    // Messages that arrive before WM_INITDIALOG, or for a window this object no longer holds, find
    // no object and go back to the dialog manager.
    if (!self || self->m_window != window) return FALSE;

    // The depth counts nested dispatches on this object, since OnFinalMessage may delete it while
    // an outer call is still using it.
    ++self->m_depth;
    bool handled = false;
    const LRESULT result = self->Route(message, wParam, lParam, &handled);
    --self->m_depth;

    if (message == WM_NCDESTROY) self->Finish(window);
    if (self->m_depth == 0 && self->m_finalPending) {
        self->m_finalPending = false;
        self->OnFinalMessage(window);  // may delete the object
    }
    // For an unhandled WM_INITDIALOG, TRUE lets the dialog manager set the default focus; FALSE
    // for anything else asks for its default processing.
    if (!handled) return message == WM_INITDIALOG ? TRUE : FALSE;
    // For these messages the dialog manager takes the procedure's return value as the answer
    // itself; for all others it reads DWLP_MSGRESULT, and TRUE only marks the message as handled.
    if (AnswersDirectly(message)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

void CenterWindow(HWND window, HWND over) {
    RECT own{};
    GetWindowRect(window, &own);
    // The owner is used only when it exists, is visible and is not minimised; otherwise the
    // dialog's own monitor and its work area decide.
    HMONITOR monitor = MonitorFromWindow(over && IsWindowVisible(over) && !IsIconic(over) ? over : window,
                                         MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(monitor, &info);
    RECT target = info.rcWork;
    if (over && IsWindowVisible(over) && !IsIconic(over)) GetWindowRect(over, &target);
    const POINT corner = CenteredPosition(own, target, info.rcWork);
    SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace winui
