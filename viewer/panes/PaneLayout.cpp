/*
 * Records each control's rectangle in the dialog's client coordinates, together with the client
 * width the template produced. Apply then grows the edit and shifts the other recorded controls by
 * any width beyond that, and never shrinks them.
 */
#include "PaneLayout.h"

void PaneLayout::Capture(HWND dialog, int editId, const std::vector<int>& movingIds) {
    m_controls.clear();
    RECT client{};
    GetClientRect(dialog, &client);
    m_width = client.right;
    auto add = [&](int id, bool grows) {
        HWND control = GetDlgItem(dialog, id);
        // An id with no control in the dialog is skipped.
        if (!control) return;
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        m_controls.push_back({control, rect, grows});
    };
    add(editId, true);
    for (int id : movingIds) add(id, false);
}

void PaneLayout::Apply(int width) {
    // Example: with a template width of 300 and a new width of 500, the edit grows by 200 and the
    // other controls move right by 200. At 250, every control returns to its template place.
    const int extra = width > m_width ? width - m_width : 0;
    for (const Control& c : m_controls) {
        const int w = c.rect.right - c.rect.left + (c.grows ? extra : 0);
        const int x = c.rect.left + (c.grows ? 0 : extra);
        SetWindowPos(c.window, nullptr, x, c.rect.top, w, c.rect.bottom - c.rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(c.window, nullptr, TRUE);
    }
}

void ClearPaneEdit(HWND edit) {
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    SendMessageW(edit, WM_CLEAR, 0, 0);
}
