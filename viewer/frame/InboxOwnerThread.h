#pragma once
#include <windows.h>

#include <functional>

#include "IOwnerThread.h"
#include "WindowInbox.h"

// The history window's thread as the message cache sees it: work from other
// threads goes through the window's inbox and runs on the window's thread.
class InboxOwnerThread : public IOwnerThread {
public:
    InboxOwnerThread(WindowInbox& inbox, DWORD threadId) : m_inbox(inbox), m_threadId(threadId) {}
    bool IsCurrent() const override { return GetCurrentThreadId() == m_threadId; }
    bool Post(std::function<void()> work) override { return m_inbox.Post(std::move(work)); }

private:
    WindowInbox& m_inbox;
    DWORD m_threadId;
};
