/*
 * A preview control that builds two sample rows once, both stamped with the same current time from
 * the seam. On each paint it measures them against the current style table and stacks them at the
 * top of the client area.
 */
#include "CExampleWindow.h"

#include "ColorAttributes.h"
#include "Seams.h"

CExampleWindow::CExampleWindow()
    : m_header(std::make_unique<DG_StartChatRow>(1, 1)), m_message(std::make_unique<DG_ROW>(0, 2)) {
    const std::int64_t now = seams::CurrentUnixTime();
    m_header->conversationText = L"(Contact name)";
    m_header->senderDisplay = L"Contact name";
    m_header->text = L"Incoming message";
    m_header->SetTime(now);
    m_message->senderDisplay = L"Me";
    m_message->text = L"Outgoing message";
    m_message->SetTime(now);
}

// The table is stored before subclassing, so the first paint already uses it; SetStyles swaps it
// later.
bool CExampleWindow::Attach(HWND control, const ColorAttributes* styles) {
    m_styles = styles;
    return Subclass(control);
}

bool CExampleWindow::ProcessMessage(winui::Message& message) {
    switch (message.message) {
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(m_window, &client);
            FillRect(reinterpret_cast<HDC>(message.wParam), &client, GetSysColorBrush(COLOR_WINDOW));
            // Nonzero tells Windows that the background has been erased.
            message.result = 1;
            return true;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(m_window, &paint);
            Paint(dc);
            EndPaint(m_window, &paint);
            return true;
        }
        default:
            return false;
    }
}

void CExampleWindow::Paint(HDC dc) const {
    RECT client{};
    GetClientRect(m_window, &client);
    // Both rows are measured against the current width before any rect is built, since each rect's
    // bottom comes from its row's height.
    m_header->Measure(dc, client, m_styles);
    m_message->Measure(dc, client, m_styles);
    const RECT header{client.left, client.top, client.right, client.top + m_header->height};
    m_header->Paint(dc, header, m_styles);
    // The message row starts one pixel above the header row's bottom edge.
    const RECT message{client.left, header.bottom - 1, client.right, header.bottom - 1 + m_message->height};
    m_message->Paint(dc, message, m_styles);
}
