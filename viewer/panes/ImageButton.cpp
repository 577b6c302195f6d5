/*
 * Draws a subclassed push button itself. It paints a COLOR_3DFACE face, a raised edge while the
 * mouse is over it and a sunken one while pushed. The single icon of its own image list is centred
 * and shifted one pixel while pushed, and a focus rectangle shows while the button has focus.
 * Mouse moves and leaves only change the hover flag and repaint, then go on to the button's own
 * handling.
 */
#include "ImageButton.h"

#include "ModulePath.h"
#include "Resources.h"

ImageButton::ImageButton() { m_images = ImageList_Create(16, 16, ILC_COLOR32, 0, 1); }

ImageButton::~ImageButton() {
    if (m_images) ImageList_Destroy(m_images);
}

bool ImageButton::SetIcon(UINT iconId, HWND button) {
    // A button already subclassed is kept, so a second call only swaps the icon.
    if (!m_window && !Subclass(button)) return false;
    const winui::IconHandle icon = winui::LoadIconResource(ThisModule(), iconId, 16, 16);
    if (m_images && icon) {
        // The list holds one image: an existing one is replaced at index 0, otherwise index -1
        // appends it.
        if (ImageList_GetImageCount(m_images) > 0)
            ImageList_ReplaceIcon(m_images, 0, icon.Get());
        else
            ImageList_ReplaceIcon(m_images, -1, icon.Get());
    }
    HWND parent = GetParent(m_window);
    if (parent) SendMessageW(m_window, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
    SetWindowTextW(m_window, L" ");
    InvalidateRect(m_window, nullptr, TRUE);
    return true;
}

bool ImageButton::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(m_window, &client);
        HDC dc = reinterpret_cast<HDC>(message.wParam);
        const COLORREF previous = SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
        SetBkColor(dc, previous);
        message.result = 1;
        return true;
    }
    case WM_PAINT:
        Paint();
        message.result = 0;
        return true;
    case WM_MOUSEMOVE:
        // TrackMouseEvent asks for a single WM_MOUSELEAVE; the flag keeps it from being requested
        // again on every move.
        if (!m_hot) {
            m_hot = true;
            TRACKMOUSEEVENT leave{sizeof(leave), TME_LEAVE, m_window, 0};
            TrackMouseEvent(&leave);
            InvalidateRect(m_window, nullptr, TRUE);
        }
        return false;
    case WM_MOUSELEAVE:
        m_hot = false;
        InvalidateRect(m_window, nullptr, TRUE);
        return false;
    default:
        return false;
    }
}

void ImageButton::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    if (!dc) return;
    RECT client{};
    GetClientRect(m_window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    const bool pushed = (SendMessageW(m_window, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    if (pushed || m_hot) DrawEdge(dc, &client, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    if (m_images && ImageList_GetImageCount(m_images) > 0) {
        // With a 22 x 22 client the icon's corner lands at (3, 3), or at (4, 4) while pushed.
        const int offset = pushed ? 1 : 0;
        ImageList_Draw(m_images, 0, dc, (client.right - 16) / 2 + offset, (client.bottom - 16) / 2 + offset,
                       ILD_TRANSPARENT);
    }
    if (GetFocus() == m_window) {
        RECT focus = client;
        InflateRect(&focus, -2, -2);
        DrawFocusRect(dc, &focus);
    }
    EndPaint(m_window, &paint);
}
