#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

// Work that other threads hand to a window's thread. Any thread may Post a
// task that owns copies of its arguments; the window's thread runs the tasks
// when the wake-up message arrives. Before the window is opened the tasks
// wait; after it is closed a posted task is destroyed at once, on the
// poster's thread, without running. Nothing is sent across threads, and no
// task runs or is destroyed while the lock is held.
class WindowInbox {
public:
    using Task = std::function<void()>;

    explicit WindowInbox(UINT wakeMessage) : m_wakeMessage(wakeMessage) {}
    WindowInbox(const WindowInbox&) = delete;
    WindowInbox& operator=(const WindowInbox&) = delete;

    // Any thread. False when the inbox is closed (the task was dropped).
    bool Post(Task task);

    // Any thread, before the window's thread starts: posts wait from now on
    // for the window that is coming (reopens a closed inbox).
    void Expect();
    // Window thread, once the window exists: waiting tasks get their
    // wake-up. Reopens a closed inbox.
    void Open(HWND window);
    // Window thread, when the window goes: waiting tasks are dropped and
    // later posts too.
    void Close();
    // Window thread, on the wake-up message: runs every waiting task in the
    // order posted. Tasks posted meanwhile wait for their own wake-up.
    void RunPending();

    UINT WakeMessage() const { return m_wakeMessage; }
    std::size_t Waiting() const;

private:
    const UINT m_wakeMessage;
    mutable std::mutex m_lock;
    HWND m_window = nullptr;
    bool m_closed = false;
    std::vector<Task> m_tasks;
};
