#include "FrameWindow.h"

#include <commctrl.h>

#include <string>

#include "FrameLayout.h"
#include "ModulePath.h"
#include "OnScopeExit.h"
#include "Resources.h"

namespace winui {
namespace {

// Bars size themselves to the parent on WM_SIZE; answers the height taken.
// A bar counts by its own visibility, not its frame's: a frame laid out
// before it is first shown places its client between the bars already, and
// showing it moves nothing.
int SizedBarHeight(HWND bar) {
    if (!bar || !(GetWindowLongPtrW(bar, GWL_STYLE) & WS_VISIBLE)) return 0;
    SendMessageW(bar, WM_SIZE, 0, 0);
    RECT rect{};
    GetWindowRect(bar, &rect);
    return rect.bottom - rect.top;
}

}  // namespace

HWND FrameWindow::CreateFrame(const WindowClassTraits& windowClass, UINT titleId, HINSTANCE module,
                              const RECT* rect, DWORD style, DWORD exStyle) {
    if (!module) module = ThisModule();
    const std::wstring title = LoadStringResource(module, titleId);
    return Create(windowClass, nullptr, title.c_str(), style, exStyle, rect, 0, module);
}

void FrameWindow::UpdateLayout() {
    // Sizing the rebar makes it announce its size (RBN_AUTOSIZE), which
    // asks for this layout again before the first is done: Wine's rebar
    // does so dozens of times over. The heights are read after the bars
    // have sized themselves, so the outer layout places everything.
    if (!m_window || m_layingOut) return;
    m_layingOut = true;
    const OnScopeExit done([this] { m_layingOut = false; });
    RECT area{};
    GetClientRect(m_window, &area);
    const int top = SizedBarHeight(m_topBars);
    const int status = SizedBarHeight(m_statusBar);
    const FrameRects rects = LayOutFrame(area, top, status);
    if (m_client)
        SetWindowPos(m_client, nullptr, rects.client.left, rects.client.top, rects.client.right - rects.client.left,
                     rects.client.bottom - rects.client.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool FrameWindow::ProcessMessage(Message& message) {
    switch (message.message) {
    case WM_SIZE:
        if (message.wParam != SIZE_MINIMIZED) UpdateLayout();
        message.handled = false;  // the default handling still runs
        return false;
    case WM_NOTIFY:
        if (message.Notify() && message.Notify()->hwndFrom == m_topBars &&
            message.Notify()->code == static_cast<UINT>(RBN_AUTOSIZE)) {
            UpdateLayout();
            message.result = 0;
            return true;
        }
        return false;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
        // The system tells top-level windows only; splitters and bars below
        // read their metrics and colours again when they hear of it.
        EnumChildWindows(
            m_window,
            [](HWND child, LPARAM routed) -> BOOL {
                const auto* m = reinterpret_cast<const Message*>(routed);
                SendMessageW(child, m->message, m->wParam, m->lParam);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&message));
        message.handled = false;
        return false;
    case WM_SETFOCUS:
        if (m_client && IsWindowVisible(m_client)) {
            ::SetFocus(m_client);
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace winui
