/*
 * Draws a static control as a link: Attach sets its text and an underlined copy of its font, and
 * ProcessMessage paints the label, shows a hand cursor and opens the target on a left-button
 * release.
 */
#include "HyperLink.h"

#include "ProductLinks.h"

HyperLink::~HyperLink() { ReleaseFont(); }

bool HyperLink::Attach(HWND control, const std::wstring& label, const std::wstring& target) {
    if (!Subclass(control)) return false;
    m_label = label;
    m_target = target;
    SetWindowTextW(control, label.c_str());
    LOGFONTW look{};
    // The control's own font is the base for the underline, or the default GUI font when the
    // control has none.
    HFONT base = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!base) base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (GetObjectW(base, sizeof(look), &look)) {
        look.lfUnderline = TRUE;
        ReleaseFont();
        m_font = CreateFontIndirectW(&look);
    }
    InvalidateRect(control, nullptr, TRUE);
    return true;
}

void HyperLink::ReleaseFont() {
    if (m_font) DeleteObject(m_font);
    m_font = nullptr;
}

bool HyperLink::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_PAINT:
        Paint();
        message.result = 0;
        return true;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        message.result = TRUE;
        return true;
    case WM_NCHITTEST:
        message.result = HTCLIENT;  // a static is transparent to the mouse otherwise
        return true;
    case WM_LBUTTONUP:
        // The root ancestor of the control, not the static itself, is passed to the shell as the
        // owner window.
        product_links::Open(GetAncestor(m_window, GA_ROOT), m_target);
        message.result = 0;
        return true;
    case WM_DESTROY:
        ReleaseFont();
        // Returning false lets the default handling of WM_DESTROY go on after the font is freed.
        return false;
    default:
        return false;
    }
}

void HyperLink::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    if (!dc) return;
    RECT client{};
    GetClientRect(m_window, &client);
    // Without an underlined font the DC's current font is used as it is, and nothing needs
    // restoring afterwards.
    const HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    SetTextColor(dc, GetSysColor(COLOR_HOTLIGHT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, m_label.c_str(), static_cast<int>(m_label.size()), &client,
              DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(m_window, &paint);
}
