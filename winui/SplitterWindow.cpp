/*
 * Runs a two-pane splitter window on top of SplitterLayout. UpdateLayout feeds the client
 * rectangle into the layout and moves the pane windows to the rectangles it returns, and Paint
 * draws the bar. A drag goes through BeginDrag, then DragTo on each mouse move, then EndDrag on
 * release, on lost capture or on Escape. With full drag each move repositions the panes; otherwise
 * an XOR ghost bar is drawn, and the position is set only on commit. ReadSystemMetrics runs on
 * creation and on settings changes and rewrites the thickness, minimum pane and drag mode, keeping
 * only a thickness fixed through SetBarThickness.
 */
#include "SplitterWindow.h"

#include <algorithm>

#include "Reflection.h"

namespace winui {
namespace {

// Built once, on first use. The cursor is left null so the class imposes none and WM_SETCURSOR can
// pick a sizing cursor over the bar alone. The background uses the system-colour index plus one,
// as Win32 class brushes require.
const WindowClassTraits& SplitterClass() {
    static const WindowClassTraits traits = [] {
        WindowClassTraits t;
        t.name = L"KelvarinSplitter";
        t.style = CS_DBLCLKS;
        t.background = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
        t.cursor = nullptr;  // chosen per position in WM_SETCURSOR
        return t;
    }();
    return traits;
}

// Skips panes not yet set, and leaves z-order and activation untouched.
void Place(HWND window, const RECT& rect) {
    if (!window) return;
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

HWND SplitterWindow::Create(HWND parent, const RECT* rect, DWORD style, DWORD exStyle) {
    return Window::Create(SplitterClass(), parent, L"", style, exStyle, rect);
}

void SplitterWindow::SetPane(int index, HWND pane) {
    // Indices other than 0 and 1 are ignored.
    if (index != 0 && index != 1) return;
    m_panes[index] = pane;
}

void SplitterWindow::SetPosition(int position, bool update) {
    m_layout.SetPosition(position);
    if (update) UpdateLayout();
}

void SplitterWindow::SetPanesShown(SplitPanes panes) {
    // The layout learns the mode first, so UpdateLayout places only the shown pane, over the whole
    // area. SW_SHOWNA shows a pane without activating it.
    m_layout.SetPanes(panes);
    const bool showFirst = panes != SplitPanes::SecondOnly;
    const bool showSecond = panes != SplitPanes::FirstOnly;
    if (m_panes[0]) ShowWindow(m_panes[0], showFirst ? SW_SHOWNA : SW_HIDE);
    if (m_panes[1]) ShowWindow(m_panes[1], showSecond ? SW_SHOWNA : SW_HIDE);
    UpdateLayout();
}

// Does nothing before Create. The area goes to the layout on every call, which is where a
// proportional bar rescales or a fixed one is clamped. Hidden panes stay where they were, and the
// bar area is invalidated so Paint redraws it.
void SplitterWindow::UpdateLayout() {
    if (!m_window) return;
    RECT area{};
    GetClientRect(m_window, &area);
    m_layout.SetArea(area);
    const SplitPanes shown = m_layout.Panes();
    if (shown != SplitPanes::SecondOnly) Place(m_panes[0], m_layout.PaneRect(0));
    if (shown != SplitPanes::FirstOnly) Place(m_panes[1], m_layout.PaneRect(1));
    RECT bar = m_layout.BarRect();
    InvalidateRect(m_window, &bar, TRUE);
}

void SplitterWindow::SetBarThickness(int pixels) {
    m_fixedBar = pixels;
    // A fixed thickness is applied at once. A negative one re-reads the metrics only if the window
    // exists; otherwise WM_CREATE does. The panes do not move until the next UpdateLayout.
    if (pixels >= 0) {
        m_layout.SetBar(pixels, 0);
    } else if (m_window) {
        ReadSystemMetrics();
    }
}

void SplitterWindow::ReadSystemMetrics() {
    const bool vertical = m_layout.VerticalBar();
    const int edge = GetSystemMetrics(vertical ? SM_CXEDGE : SM_CYEDGE);
    const bool clientEdge = (GetWindowLongPtrW(m_window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0;
    // With a client edge the bar grows by both edges: a size frame of 4 and an edge of 2 give 4 +
    // 4 = 8 pixels.
    if (m_fixedBar >= 0)
        m_layout.SetBar(m_fixedBar, 0);
    else
        m_layout.SetBar(GetSystemMetrics(vertical ? SM_CXSIZEFRAME : SM_CYSIZEFRAME), clientEdge ? 2 * edge : 0);
    // Panes with their own edge can close up to the bar; plain ones keep a
    // sliver so the bar stays visible.
    m_layout.SetMinPane(clientEdge ? 0 : 2 * edge);
    // Starts TRUE, so full drag stays on if the call writes nothing.
    BOOL full = TRUE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    m_fullDrag = full != FALSE;
}

void SplitterWindow::Paint() {
    // BeginPaint and EndPaint run even when there is no bar, so the update region is validated.
    // The raised edge is drawn only with WS_EX_CLIENTEDGE, on the two sides facing the panes.
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    RECT bar = m_layout.BarRect();
    if (bar.right > bar.left && bar.bottom > bar.top) {
        FillRect(dc, &bar, GetSysColorBrush(COLOR_3DFACE));
        if (GetWindowLongPtrW(m_window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
            DrawEdge(dc, &bar, EDGE_RAISED, m_layout.VerticalBar() ? (BF_LEFT | BF_RIGHT) : (BF_TOP | BF_BOTTOM));
    }
    EndPaint(m_window, &paint);
}

bool SplitterWindow::BeginDrag(POINT point) {
    // Only an interactive bar between two shown panes can be grabbed.
    if (!m_interactive || m_layout.Panes() != SplitPanes::Both || !m_layout.HitsBar(point)) return false;
    m_dragging = true;
    // Keeps the grab point under the mouse. With the bar at 200, a click at 201 gives 1, so a move
    // to 251 puts the bar at 250.
    m_grabOffset = m_layout.Along(point) - m_layout.Position();
    // Capture keeps mouse messages arriving after the pointer leaves the bar or the window.
    SetCapture(m_window);
    if (!m_fullDrag) DrawGhost(m_layout.Position());
    return true;
}

void SplitterWindow::DragTo(POINT point) {
    const int wanted = m_layout.Clamp(m_layout.Along(point) - m_grabOffset);
    if (m_fullDrag) {
        if (wanted == m_layout.Position()) return;
        SetPosition(wanted);
        UpdateWindow(m_window);
        return;
    }
    if (wanted == m_ghost) return;
    // Redrawing at the old place inverts it back and leaves m_ghost at -1; the second call then
    // sets m_ghost to wanted.
    DrawGhost(m_ghost);  // inverting twice erases
    DrawGhost(wanted);
}

void SplitterWindow::EndDrag(bool commit) {
    if (!m_dragging) return;
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED calls EndDrag(false) again; that call
    // must return at once.
    m_dragging = false;
    // Saved before the erase, which resets m_ghost to -1. With full drag it is already -1, so
    // nothing is committed a second time.
    const int ghost = m_ghost;
    if (m_ghost >= 0) DrawGhost(m_ghost);
    m_ghost = -1;
    if (GetCapture() == m_window) ReleaseCapture();
    if (commit && ghost >= 0) SetPosition(ghost);
}

void SplitterWindow::DrawGhost(int position) {
    if (position < 0) return;
    // Over the panes as well, so no clipping of children.
    HDC dc = GetDCEx(m_window, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc) return;
    static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH halftone = CreatePatternBrush(bits);
    // PATINVERT XORs the brush into the screen, so a second draw at the same place restores it.
    // The old brush is selected back before the brush and its bitmap are deleted.
    HGDIOBJ old = SelectObject(dc, halftone);
    const RECT& area = m_layout.Area();
    const int thickness = m_layout.BarThickness();
    if (m_layout.VerticalBar())
        PatBlt(dc, area.left + position, area.top, thickness, area.bottom - area.top, PATINVERT);
    else
        PatBlt(dc, area.left, area.top + position, area.right - area.left, thickness, PATINVERT);
    SelectObject(dc, old);
    DeleteObject(halftone);
    DeleteObject(bits);
    ReleaseDC(m_window, dc);
    // Tracks what is on screen: drawing where the ghost already is erases it (-1), and drawing
    // anywhere else records the new place.
    m_ghost = (m_ghost == position) ? -1 : position;
}

bool SplitterWindow::ProcessMessage(Message& message) {
    // Cast through short so that coordinates left of or above the window, reported while capture
    // is held, come out negative.
    const POINT point{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
    switch (message.message) {
    case WM_CREATE:
        ReadSystemMetrics();
        // Left unhandled, so default creation goes on.
        message.handled = false;
        return false;
    case WM_SETTINGCHANGE:
        ReadSystemMetrics();
        UpdateLayout();
        return true;
    case WM_SIZE:
        // A minimized window has an empty client area, and laying out into it would squeeze the
        // panes.
        if (message.wParam != SIZE_MINIMIZED) UpdateLayout();
        return true;
    case WM_PAINT:
        Paint();
        return true;
    case WM_SETCURSOR: {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(m_window, &cursor);
        // wParam is the window under the cursor, so a pane keeps its own cursor. The position
        // comes from GetCursorPos because lParam carries hit-test codes.
        if (reinterpret_cast<HWND>(message.wParam) != m_window || !m_interactive || !m_layout.HitsBar(cursor))
            return false;
        SetCursor(LoadCursorW(nullptr, m_layout.VerticalBar() ? IDC_SIZEWE : IDC_SIZENS));
        // TRUE tells the system the cursor has been set.
        message.result = TRUE;
        return true;
    }
    case WM_LBUTTONDOWN:
        BeginDrag(point);
        return true;
    case WM_MOUSEMOVE:
        if (m_dragging) DragTo(point);
        return true;
    case WM_LBUTTONUP:
        EndDrag(true);
        return true;
    case WM_CAPTURECHANGED:
        // lParam is the window gaining capture; losing capture to anything else, including no
        // window at all, cancels the drag.
        if (reinterpret_cast<HWND>(message.lParam) != m_window) EndDrag(false);
        return true;
    case WM_KEYDOWN:
        if (m_dragging && message.wParam == VK_ESCAPE) {
            EndDrag(false);
            return true;
        }
        return false;
    case WM_SETFOCUS:
        // Focus goes to the first visible pane, the left or top one first.
        for (HWND pane : m_panes)
            if (pane && IsWindowVisible(pane)) {
                ::SetFocus(pane);
                return true;
            }
        return false;
    case WM_COMMAND:
    case WM_NOTIFY:
        // The parent's reply becomes this message's result.
        return ForwardToParent(message);
    default:
        return false;
    }
}

}  // namespace winui
