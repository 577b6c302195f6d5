#pragma once
#include <windows.h>
#include <shellapi.h>

#include <functional>

// The one road to the shell's notification area (Shell_NotifyIconW). Tests
// install a handler that records each call instead.
BOOL NotifyIcon(DWORD message, const NOTIFYICONDATAW& data);

// An empty handler restores the real call.
using NotifyIconHandler = std::function<BOOL(DWORD message, const NOTIFYICONDATAW& data)>;
void SetNotifyIconHandler(NotifyIconHandler handler);

// Whether one icon is in the notification area, and the calls that keep it
// so: the first show adds it, later shows modify it (adding an icon that is
// already there fails), hiding deletes it.
class NotificationIcon {
public:
    // Adds or modifies; an add refused because the shell still has the icon
    // becomes a modify.
    bool Show(const NOTIFYICONDATAW& data);
    // Deletes when shown.
    void Hide(const NOTIFYICONDATAW& data);
    bool Shown() const { return m_shown; }

private:
    bool m_shown = false;
};
