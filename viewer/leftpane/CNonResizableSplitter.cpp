/*
 * Paints a splitter as one flat grey rectangle and can fix its bar. When made non-resizable, the
 * bar thickness drops to zero and the base splitter never sees cursor or mouse-move messages. The
 * constructor makes the pen and brush used for painting, and the destructor frees them. Whenever
 * its screen rectangle really changes, it updates its layout and sends a bare WM_SIZE to the
 * notify window, which is how the left pane learns to re-place collapsed panels.
 */
#include "CNonResizableSplitter.h"

namespace {
constexpr COLORREF kBarColour = RGB(200, 200, 200);
}

CNonResizableSplitter::CNonResizableSplitter() : winui::SplitterWindow(false) {
    m_pen = CreatePen(PS_SOLID, 1, kBarColour);
    m_brush = CreateSolidBrush(kBarColour);
}

CNonResizableSplitter::~CNonResizableSplitter() {
    Destroy();
    if (m_pen) DeleteObject(m_pen);
    if (m_brush) DeleteObject(m_brush);
}

HWND CNonResizableSplitter::Create(HWND parent, const RECT& rect) {
    HWND window = winui::SplitterWindow::Create(parent, &rect, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetBarThickness(kBarWidth);
    SetMinPane(kMinimumPane);
    // Proportional, as splitters are by default: the pane is laid out from
    // its shares before the window has its final height, and every later
    // size keeps those shares (collapsed panels are placed again on WM_SIZE).
    return window;
}

void CNonResizableSplitter::SetResizable(bool resizable) {
    m_resizable = resizable;
    SetInteractive(resizable);
    // A zero thickness leaves nothing to grab; making it resizable again restores the 4-pixel bar.
    SetBarThickness(resizable ? kBarWidth : 0);
}

bool CNonResizableSplitter::ProcessMessage(winui::Message& message) {
    switch (message.message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(m_window, &paint);
        RECT client{};
        GetClientRect(m_window, &client);
        HGDIOBJ oldPen = SelectObject(dc, m_pen);
        HGDIOBJ oldBrush = SelectObject(dc, m_brush);
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        EndPaint(m_window, &paint);
        return true;
    }
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
        // Returning true ends these messages here, so the base splitter sees neither of them while
        // the bar is fixed.
        if (!m_resizable) return true;
        break;
    case WM_SETTINGCHANGE: {
        const bool handled = winui::SplitterWindow::ProcessMessage(message);
        SetMinPane(kMinimumPane);
        return handled;
    }
    case WM_WINDOWPOSCHANGED: {
        RECT now{};
        GetWindowRect(m_window, &now);
        // Comparing with the last rectangle stops moves that change nothing from sending WM_SIZE
        // again, so sizes bounced between the pane and the splitter settle.
        const bool changed = !EqualRect(&now, &m_lastRect);
        m_lastRect = now;
        if (changed && m_notify) {
            UpdateLayout();
            SendMessageW(m_notify, WM_SIZE, 0, 0);
        }
        break;
    }
    default:
        break;
    }
    return winui::SplitterWindow::ProcessMessage(message);
}
