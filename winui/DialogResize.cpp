/*
 * Init records the dialog's client width and each control's rectangle once, and Apply recomputes
 * every control from that record using the width difference, so repeated resizes never build up
 * drift.
 */
#include "DialogResize.h"

#include <algorithm>

namespace winui {

RECT ApplyXRule(const RECT& original, XRule rule, int extra) {
    RECT rect = original;
    switch (rule) {
    case XRule::Stay:
        break;
    case XRule::GrowX:
        // Right is clamped at left, so the width never goes below zero: for left 10, right 40 and
        // extra -100, right becomes 10.
        rect.right = std::max(original.right + extra, original.left);
        break;
    case XRule::MoveX:
        rect.left += extra;
        rect.right += extra;
        break;
    }
    return rect;
}

void DialogResize::Init(HWND dialog, std::initializer_list<std::pair<int, XRule>> rules) {
    m_dialog = dialog;
    m_entries.clear();
    RECT client{};
    GetClientRect(dialog, &client);
    m_width = client.right;
    for (const auto& [id, rule] : rules) {
        HWND control = GetDlgItem(dialog, id);
        // Ids with no control in this dialog are skipped.
        if (!control) continue;
        RECT rect{};
        GetWindowRect(control, &rect);
        // Maps the screen rectangle into dialog client coordinates, which DeferWindowPos expects
        // for a child.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        m_entries.push_back({control, rect, rule});
    }
}

void DialogResize::Apply() {
    if (!m_dialog) return;
    RECT client{};
    GetClientRect(m_dialog, &client);
    const int extra = client.right - m_width;
    HDWP moves = BeginDeferWindowPos(static_cast<int>(m_entries.size()));
    for (const Entry& entry : m_entries) {
        const RECT rect = ApplyXRule(entry.original, entry.rule, extra);
        // Once a DeferWindowPos call fails, moves is null, so the later controls are skipped and
        // EndDeferWindowPos is never called.
        if (moves)
            moves = DeferWindowPos(moves, entry.control, nullptr, rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves) EndDeferWindowPos(moves);
    InvalidateRect(m_dialog, nullptr, TRUE);
}

}  // namespace winui
