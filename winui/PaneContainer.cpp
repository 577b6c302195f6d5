/*
 * Runs a child window that draws a title strip with an owner-drawn close button above an optional
 * client window. WM_CREATE measures the stock GUI font to size the strip and makes the button.
 * WM_SIZE and SetClient call LayOut to place both, while WM_PAINT and WM_SETTEXT keep the title
 * drawn. A close click goes to the parent as WM_COMMAND PANE_CLOSE with the container in lParam;
 * other commands and notifications are relayed to the parent unchanged.
 */
#include "PaneContainer.h"

#include <algorithm>
#include <string>

namespace winui {
namespace {

const WindowClassTraits& PaneContainerClass() {
    // Built once, on the first call.
    static const WindowClassTraits traits = [] {
        WindowClassTraits t;
        t.name = L"KelvarinPaneContainer";
        t.background = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
        return t;
    }();
    return traits;
}

HFONT TitleFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

HWND PaneContainer::Create(HWND parent, const wchar_t* title, DWORD style, const RECT* rect) {
    return Window::Create(PaneContainerClass(), parent, title, style, 0, rect);
}

void PaneContainer::SetClient(HWND client) {
    m_client = client;
    // Reparents only when needed; a null client is just recorded, and nothing is placed for it.
    if (client && GetParent(client) != m_window) SetParent(client, m_window);
    LayOut();
}

void PaneContainer::LayOut() {
    if (!m_window) return;
    RECT area{};
    GetClientRect(m_window, &area);
    // The button is square and sits 2 pixels in from the top and right: a title 24 high gives 20
    // by 20 at x = right - 22. Before WM_CREATE the height is 0, and max keeps the size from going
    // negative.
    const int button = std::max(m_titleHeight - 4, 0);
    if (m_close)
        SetWindowPos(m_close, nullptr, area.right - button - 2, 2, button, button, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_client)
        SetWindowPos(m_client, nullptr, 0, m_titleHeight, area.right, std::max<LONG>(area.bottom - m_titleHeight, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaneContainer::PaintTitle() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    RECT title{};
    GetClientRect(m_window, &title);
    title.bottom = m_titleHeight;
    FillRect(dc, &title, GetSysColorBrush(COLOR_3DFACE));
    const int length = GetWindowTextLengthW(m_window);
    // Leaves room for the terminator GetWindowTextW writes, which is then trimmed off.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(m_window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    HGDIOBJ oldFont = SelectObject(dc, TitleFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    title.left += 4;
    // Keeps the right end free for the close button.
    title.right -= m_titleHeight;
    DrawTextW(dc, text.c_str(), length, &title, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    EndPaint(m_window, &paint);
}

bool PaneContainer::ProcessMessage(Message& message) {
    switch (message.message) {
    case WM_CREATE: {
        HDC dc = GetDC(m_window);
        HGDIOBJ old = SelectObject(dc, TitleFont());
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(m_window, dc);
        // Adds 8 pixels of padding to the font's height: a font 16 high gives a title 24 high.
        m_titleHeight = metrics.tmHeight + 8;
        // Made with no size; LayOut places it.
        m_close = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0, m_window,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(PANE_CLOSE)), nullptr, nullptr);
        message.result = 0;
        return true;
    }
    case WM_SIZE:
        LayOut();
        return true;
    case WM_PAINT:
        PaintTitle();
        return true;
    case WM_SETTEXT: {
        // The default procedure stores the text first, so the repaint reads the new title.
        message.result = CallDefault(message.message, message.wParam, message.lParam);
        RECT title{};
        GetClientRect(m_window, &title);
        title.bottom = m_titleHeight;
        InvalidateRect(m_window, &title, TRUE);
        return true;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.lParam);
        // Another owner-drawn child's item is left to default handling.
        if (item->hwndItem != m_close) return false;
        RECT box = item->rcItem;
        UINT state = DFCS_CAPTIONCLOSE | DFCS_FLAT;
        if (item->itemState & ODS_SELECTED) state |= DFCS_PUSHED;
        DrawFrameControl(item->hDC, &box, DFC_CAPTION, state);
        message.result = TRUE;
        return true;
    }
    case WM_COMMAND:
        // Both the id and the handle must match, so a client control that reuses the id is relayed
        // instead.
        if (message.CommandId() == PANE_CLOSE && message.CommandControl() == m_close) {
            if (HWND parent = GetParent(m_window))
                SendMessageW(parent, WM_COMMAND, MAKEWPARAM(PANE_CLOSE, 0), reinterpret_cast<LPARAM>(m_window));
            return true;
        }
        // The client's commands and notifications are the parent's business.
        if (HWND parent = GetParent(m_window)) {
            message.result = SendMessageW(parent, message.message, message.wParam, message.lParam);
            return true;
        }
        return false;
    case WM_NOTIFY:
        if (HWND parent = GetParent(m_window)) {
            message.result = SendMessageW(parent, message.message, message.wParam, message.lParam);
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace winui
