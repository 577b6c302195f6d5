#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

// Work that other threads hand to a window's thread. Any thread may Post a
// task that owns copies of its arguments; the window's thread runs the tasks
// when the wake-up message arrives. Before the window is opened the tasks
// wait; after it is closed a posted task is destroyed at once, on the
// poster's thread, without running. A task may bring a second one for the
// case that closing drops it: the window's thread runs that one instead, so
// the poster's work is not lost without a trace. Nothing is sent across
// threads, and no task runs or is destroyed while the lock is held.
class WindowInbox {
public:
    using Task = std::function<void()>;

    explicit WindowInbox(UINT wakeMessage) : m_wakeMessage(wakeMessage) {}
    WindowInbox(const WindowInbox&) = delete;
    WindowInbox& operator=(const WindowInbox&) = delete;

    // Any thread. False when the inbox is closed (the task was dropped,
    // `ifDropped` too: the caller knows). `ifDropped` runs on the window's
    // thread when Close drops the task unrun, and is freed unrun when the
    // task ran.
    bool Post(Task task, Task ifDropped = nullptr);

    // Any thread, before the window's thread starts: posts wait from now on
    // for the window that is coming (reopens a closed inbox).
    void Expect();
    // Window thread, once the window exists: waiting tasks get their
    // wake-up. Reopens a closed inbox.
    void Open(HWND window);
    // Window thread, when the window goes: waiting tasks are dropped (their
    // `ifDropped` tasks run here, in the order posted) and later posts too.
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
    struct Queued {
        Task task;
        Task ifDropped;
    };
    std::vector<Queued> m_tasks;
};
