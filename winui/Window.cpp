/*
 * Hands each window's messages to its C++ object. Create registers the class and sets a
 * thread-local pointer so that WindowProc links the object on the window's first message. Subclass
 * links an existing window instead, by swapping in WindowProc. WindowProc calls ProcessMessage
 * through Route, where a thrown exception is reported and counted as unhandled, and gives
 * unhandled messages to the default procedure. It counts nested messages, unlinks on WM_NCDESTROY
 * and calls OnFinalMessage only once the outermost message has returned.
 */
#include "Window.h"

#include <exception>

#include "Dialog.h"
#include "HandlerFailure.h"
#include "ModulePath.h"
#include "PostedCopy.h"

namespace winui {
namespace {

// The object whose window is being created on this thread: its first
// messages (WM_GETMINMAXINFO comes before WM_NCCREATE) link it.
thread_local Window* t_creating = nullptr;

// The link is the object pointer written by Link; it is 0 after Unlink or for a window never
// linked.
Window* LinkedObject(HWND window) { return reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// A reflected message is a window message code plus REFLECTED_BASE, up to WM_PARENTNOTIFY.
// CallDefault subtracts the base again.
bool IsReflected(UINT message) {
    return message >= REFLECTED_BASE && message <= REFLECTED_BASE + WM_PARENTNOTIFY;
}

}  // namespace

// A subclassed window only gets its old procedure back and stays alive. A created window is
// unlinked first, so the messages DestroyWindow sends take WindowProc's unlinked path and never
// reach this object while it is being destroyed.
Window::~Window() {
    if (!m_window) return;
    if (m_subclassed) {
        Unsubclass();
        return;
    }
    HWND window = m_window;
    Unlink();  // the rest of its messages go to the class's default procedure
    // DestroyWindow works only on the thread that owns the window, so a window of another thread
    // is left open.
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) DestroyWindow(window);
}

HWND Window::Create(const WindowClassTraits& windowClass, HWND parent, const wchar_t* title, DWORD style,
                    DWORD exStyle, const RECT* rect, UINT_PTR idOrMenu, HINSTANCE module) {
    // One window per object: an object that is already linked refuses to create another window.
    if (m_window) return nullptr;
    if (!module) module = ThisModule();
    const RegisteredClass registered = RegisterWindowClass(windowClass, WindowProc, module);
    if (!registered.atom) return nullptr;
    m_defaultProc = registered.defaultProc;
    m_subclassed = false;

    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    if (rect) {
        x = rect->left;
        y = rect->top;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    } else if (style & WS_CHILD) {
        x = y = width = height = 0;
    }
    // The outer value is restored after the call, so a Create nested inside another window's
    // creation messages keeps the outer one intact. The pointer is also cleared if creation failed
    // before any message arrived.
    Window* outer = t_creating;
    t_creating = this;
    HWND created = CreateWindowExW(exStyle, MAKEINTATOM(registered.atom), title, style, x, y, width, height, parent,
                                   reinterpret_cast<HMENU>(idOrMenu), module, this);
    t_creating = outer;
    return created;
}

bool Window::Subclass(HWND window) {
    if (m_window || !window || !IsWindow(window)) return false;
    // A nonzero value is either this layer's link or another code's use of the slot, and writing
    // it would overwrite that.
    if (GetWindowLongPtrW(window, GWLP_USERDATA) != 0) return false;  // ours already, or someone else's link
    // The link is set before the procedure swap, so the first message that reaches WindowProc
    // already finds the object.
    Link(window);
    m_defaultProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::WindowProc)));
    // SetWindowLongPtrW answers the old procedure, or 0 when it failed; the link is then undone.
    if (!m_defaultProc) {
        Unlink();
        return false;
    }
    m_subclassed = true;
    return true;
}

HWND Window::Unsubclass() {
    // A window made by Create has no procedure to give back, so this answers null.
    if (!m_subclassed || !m_window) return nullptr;
    HWND window = m_window;
    Unlink();
    return window;
}

void Window::Destroy() {
    if (m_window) DestroyWindow(m_window);
}

LRESULT Window::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
    // A reflected message goes to DefWindowProcW with its original code, not to the class's
    // procedure.
    if (IsReflected(message)) return DefWindowProcW(m_window, message - REFLECTED_BASE, wParam, lParam);
    return CallWindowProcW(m_defaultProc, m_window, message, wParam, lParam);
}

Window* Window::FromHandle(HWND window) {
    if (!window) return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The user data of another process's window is no pointer into this process.
    if (process != GetCurrentProcessId()) return nullptr;
    // Only the window procedures of this layer put an object into the link.
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&Window::WindowProc) &&
        !Dialog::IsOurs(window))
        return nullptr;
    return LinkedObject(window);
}

bool Window::ProcessMessage(Message&) { return false; }

void Window::OnFinalMessage(HWND) {}

void Window::Link(HWND window) {
    m_window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Window::Unlink() {
    if (!m_window) return;
    // The old procedure is written back only while ours is still installed. If other code
    // subclassed the window on top of ours, writing it back would cut that code out.
    if (m_subclassed &&
        GetWindowLongPtrW(m_window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Window::WindowProc))
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_defaultProc));
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    m_window = nullptr;
}

// An unhandled message, and one whose handler threw, gives 0 here, and the caller then asks the
// default procedure.
LRESULT Window::Route(UINT message, WPARAM wParam, LPARAM lParam, bool* handledOut) {
    Message routed{m_window, message, wParam, lParam};
    bool handled = false;
    try {
        handled = ProcessMessage(routed);
    } catch (const std::exception& failure) {
        ReportHandlerFailure(routed.window, message, failure.what());
        handled = false;
    } catch (...) {
        ReportHandlerFailure(routed.window, message, nullptr);
        handled = false;
    }
    if (handledOut) *handledOut = handled;
    return handled ? routed.result : 0;
}

// After Unlink, FromHandle no longer finds the object. m_finalPending lets WindowProc call
// OnFinalMessage once the nesting depth is back to 0.
void Window::Finish(HWND window) {
    Unlink();
    DiscardPostedCopies(window);
    m_finalPending = true;
}

LRESULT CALLBACK Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* self = LinkedObject(window);
    // The first message of a window being created (WM_GETMINMAXINFO comes before WM_NCCREATE)
    // links it. Clearing the pointer means only this window can take the object.
    if (!self && t_creating) {
        self = t_creating;
        t_creating = nullptr;
        self->Link(window);
    }
    // A window with no object, such as one unlinked by ~Window, is answered by the default
    // procedure of its class, looked up by atom.
    if (!self) {
        if (message == WM_NCDESTROY) DiscardPostedCopies(window);
        const WNDPROC fallback = DefaultProcOfClass(static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM)));
        return CallWindowProcW(fallback, window, message, wParam, lParam);
    }

    // Example: a handler of WM_APP + 9 calls DestroyWindow. WM_NCDESTROY then arrives at depth 2
    // and Finish sets the pending flag, but nothing else happens until the outer message drops the
    // depth to 0.
    ++self->m_depth;
    bool handled = false;
    LRESULT result = self->Route(message, wParam, lParam, &handled);
    // When the object was unlinked during this message, m_window no longer matches, so the saved
    // procedure is called with the handle directly.
    if (!handled && self->m_window == window) result = self->CallDefault(message, wParam, lParam);
    else if (!handled) result = CallWindowProcW(self->m_defaultProc, window, message, wParam, lParam);
    --self->m_depth;

    if (message == WM_NCDESTROY && self->m_window == window) self->Finish(window);
    if (self->m_depth == 0 && self->m_finalPending) {
        self->m_finalPending = false;
        // The object may be gone after this call; only the local result is used afterwards.
        self->OnFinalMessage(window);  // may delete the object
    }
    return result;
}

}  // namespace winui
