/*
 * Draws a panel title on a subclassed button: a grey fill, a 16-pixel mark icon near the right
 * edge and the caption 4 pixels in from the left. The caption and the collapsed state are stored,
 * and the window is invalidated when either changes. Hover lasts from the first mouse move until
 * WM_MOUSELEAVE. MarkIcon picks one of four icons from the hover and collapsed flags. The
 * constructor makes the font, and the destructor deletes it after the button has been unsubclassed
 * and destroyed.
 */
#include "CPaneTitle.h"

#include "ModulePath.h"
#include "Resources.h"
#include "TreeItems.h"
#include "ViewerResources.h"

namespace {
constexpr COLORREF kTitleColour = RGB(230, 230, 230);
}

CPaneTitle::CPaneTitle() {
    LOGFONTW font{};
    font.lfHeight = 13;
    font.lfWeight = FW_NORMAL;
    lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
    m_font = CreateFontIndirectW(&font);
}

CPaneTitle::~CPaneTitle() {
    if (m_window) {
        HWND window = m_window;
        Unsubclass();
        DestroyWindow(window);
    }
    if (m_font) DeleteObject(m_font);
}

bool CPaneTitle::Create(HWND panel) {
    // The zero size is temporary: the panel's Layout later gives the title its 21-pixel strip.
    HWND button = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, panel, nullptr,
                                  ThisModule(), nullptr);
    if (!button) return false;
    // If subclassing fails, the button is destroyed so no unowned child is left on the panel.
    if (!Subclass(button)) {
        DestroyWindow(button);
        return false;
    }
    return true;
}

void CPaneTitle::SetCaption(const std::wstring& caption) {
    m_caption = caption;
    if (m_window) InvalidateRect(m_window, nullptr, TRUE);
}

void CPaneTitle::ShowCollapsed(bool collapsed) {
    // An unchanged state returns early and skips a needless repaint.
    if (m_collapsed == collapsed) return;
    m_collapsed = collapsed;
    if (m_window) InvalidateRect(m_window, nullptr, TRUE);
}

UINT CPaneTitle::MarkIcon() const {
    if (m_hover) return m_collapsed ? IDI_PANEL_COLLAPSED_HOVER : IDI_PANEL_OPEN_HOVER;
    return m_collapsed ? IDI_PANEL_COLLAPSED : IDI_PANEL_OPEN;
}

void CPaneTitle::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    RECT client{};
    GetClientRect(m_window, &client);
    HBRUSH brush = CreateSolidBrush(kTitleColour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);

    winui::IconHandle icon = winui::LoadIconResource(ThisModule(), MarkIcon(), 16, 16);
    if (icon)
        DrawIconEx(dc, client.right - 18, (client.bottom - 16) / 2, icon.Get(), 16, 16, 0, nullptr, DI_NORMAL);

    HGDIOBJ oldFont = SelectObject(dc, m_font);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, kTitleColour);
    RECT text = client;
    text.left += 4;
    DrawTextW(dc, m_caption.c_str(), static_cast<int>(m_caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    SelectObject(dc, oldFont);
    EndPaint(m_window, &paint);
}

bool CPaneTitle::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_PAINT:
        Paint();
        return true;
    case WM_ERASEBKGND:
        // A nonzero result reports the background as erased; Paint fills the whole client area
        // itself.
        message.result = 1;
        return true;
    case WM_MOUSEMOVE:
        // Only the first move after the mouse enters sets hover and asks for a single TME_LEAVE
        // notice; later moves change nothing.
        if (!m_hover) {
            m_hover = true;
            InvalidateRect(m_window, nullptr, TRUE);
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_window, 0};
            TrackMouseEvent(&track);
        }
        // Returning false leaves the move to the button's usual processing as well.
        return false;
    case WM_MOUSELEAVE:
        m_hover = false;
        InvalidateRect(m_window, nullptr, TRUE);
        return true;
    case WM_UPDATEUISTATE:
        return true;  // no focus rectangle or accelerator marks on a title
    default:
        return false;
    }
}
