/*
 * Routes every notification-icon call through one handler that tests can swap under a mutex, and
 * keeps track of whether one icon is shown.
 */
#include "NotificationArea.h"

#include <mutex>

namespace {

std::mutex g_lock;
NotifyIconHandler g_handler;

}  // namespace

BOOL NotifyIcon(DWORD message, const NOTIFYICONDATAW& data) {
    NotifyIconHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The handler is copied under the lock and called outside it, so it may replace itself
        // without deadlocking.
        handler = g_handler;
    }
    if (handler) return handler(message, data);
    // The shell call takes a non-const pointer, hence the local copy.
    NOTIFYICONDATAW copy = data;
    return Shell_NotifyIconW(message, &copy);
}

void SetNotifyIconHandler(NotifyIconHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

bool NotificationIcon::Show(const NOTIFYICONDATAW& data) {
    if (!m_shown) {
        m_shown = NotifyIcon(NIM_ADD, data) != FALSE;
        if (m_shown) return true;
    }
    // An add that failed falls through to a modify, and a failed modify marks the icon as not
    // shown.
    m_shown = NotifyIcon(NIM_MODIFY, data) != FALSE;
    return m_shown;
}

void NotificationIcon::Hide(const NOTIFYICONDATAW& data) {
    if (!m_shown) return;
    NotifyIcon(NIM_DELETE, data);
    m_shown = false;
}
