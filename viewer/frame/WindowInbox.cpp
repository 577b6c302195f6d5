/*
 * Guards the task queue, the window and the closed flag with one mutex. Tasks are swapped out of
 * the queue before they run or are dropped, so none runs or is destroyed under the lock.
 */
#include "WindowInbox.h"

#include <utility>

bool WindowInbox::Post(Task task, Task ifDropped) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_closed) {
            // This is checked before the push, so only the first task of a batch posts a wake-up,
            // and none is posted while no window is set.
            const bool wake = m_tasks.empty() && m_window;
            m_tasks.push_back({std::move(task), std::move(ifDropped)});
            if (wake) PostMessageW(m_window, m_wakeMessage, 0, 0);
            return true;
        }
    }
    // Closed: the copies go here, outside the lock.
    task = nullptr;
    ifDropped = nullptr;
    return false;
}

void WindowInbox::Expect() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_window = nullptr;
    m_closed = false;
}

void WindowInbox::Open(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_window = window;
    m_closed = false;
    if (!m_tasks.empty() && m_window) PostMessageW(m_window, m_wakeMessage, 0, 0);
}

void WindowInbox::Close() {
    std::vector<Queued> dropped;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_window = nullptr;
        m_closed = true;
        dropped.swap(m_tasks);
    }
    for (Queued& queued : dropped) {
        // The handlers run in posting order, and all of them are freed when dropped goes out of
        // scope.
        queued.task = nullptr;
        if (queued.ifDropped) queued.ifDropped();
    }
}

void WindowInbox::RunPending() {
    std::vector<Queued> tasks;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // After the swap the queue is empty, so a task posted by a running task wakes the window
        // again.
        tasks.swap(m_tasks);
    }
    for (Queued& queued : tasks) queued.task();
}

std::size_t WindowInbox::Waiting() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tasks.size();
}
