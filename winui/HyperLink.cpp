/*
 * Turns a static control into a link. Attach subclasses it, stores the target and the opener, and
 * makes it take the mouse and tab stops; ProcessMessage then paints it, shows the hand cursor, and
 * calls Open on a click or Enter/Space. Open hands the top-level window and target to the opener
 * when one was given, otherwise to ShellOpen. Each paint makes an underlined copy of the control's
 * font and deletes it afterwards.
 */
#include "HyperLink.h"

#include "Control.h"
#include "ShellOpen.h"

namespace winui {
namespace {

constexpr COLORREF LINK_COLOUR = RGB(0, 0, 255);

// The parent's font, underlined; freed by the caller.
HFONT UnderlinedFont(HWND control) {
    HFONT base = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!base) base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW font{};
    GetObjectW(base, sizeof(font), &font);
    font.lfUnderline = TRUE;
    return CreateFontIndirectW(&font);
}

}  // namespace

// If subclassing fails nothing is changed and false is returned. WS_TABSTOP lets dialog tabbing
// reach the link, and the invalidation redraws it with the new label.
bool HyperLink::Attach(HWND staticControl, const std::wstring& label, const std::wstring& target, Opener opener) {
    if (!Subclass(staticControl)) return false;
    m_target = target;
    m_opener = std::move(opener);
    // Without SS_NOTIFY a static lets the mouse through to its parent.
    SetWindowLongPtrW(staticControl, GWL_STYLE, GetWindowLongPtrW(staticControl, GWL_STYLE) | SS_NOTIFY | WS_TABSTOP);
    SetWindowTextW(staticControl, label.c_str());
    InvalidateRect(staticControl, nullptr, TRUE);
    return true;
}

// GA_ROOT gives the link's top-level window as the owner; the opener's answer is not used here.
void HyperLink::Open() const {
    const HWND owner = GetAncestor(m_window, GA_ROOT);
    if (m_opener)
        m_opener(owner, m_target);
    else
        ShellOpen(owner, m_target);
}

// DT_VCENTER takes effect only with DT_SINGLELINE. SS_TYPEMASK isolates the static's alignment,
// and left is DrawText's default. The old font is selected back before the copy is deleted, so no
// font in use by the DC is destroyed.
void HyperLink::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    RECT area{};
    GetClientRect(m_window, &area);
    HFONT font = UnderlinedFont(m_window);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LINK_COLOUR);
    const LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
    if ((style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
    if ((style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;
    const std::wstring label = WindowText(m_window);
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &area, format);
    if (GetFocus() == m_window) DrawFocusRect(dc, &area);
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(m_window, &paint);
}

// Returning true marks a message handled. A button release opens the target only after a press on
// this control, and m_pressed is cleared either way. Focus changes repaint the control for the
// focus rectangle and then go on to the default procedure; other keys return false and go on too.
bool HyperLink::ProcessMessage(Message& message) {
    switch (message.message) {
    case WM_PAINT:
        Paint();
        return true;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        message.result = TRUE;
        return true;
    case WM_GETDLGCODE:
        message.result = DLGC_WANTCHARS;
        return true;
    case WM_LBUTTONDOWN:
        m_pressed = true;
        SetFocus(m_window);
        return true;
    case WM_LBUTTONUP:
        if (m_pressed) Open();
        m_pressed = false;
        return true;
    case WM_KEYDOWN:
        if (message.wParam == VK_RETURN || message.wParam == VK_SPACE) {
            Open();
            return true;
        }
        return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(m_window, nullptr, TRUE);
        message.handled = false;
        return false;
    default:
        return false;
    }
}

}  // namespace winui
