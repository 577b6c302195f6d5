#pragma once
#include <functional>

// The thread that owns the history window. Work that other threads (the
// messenger's event thread) have for the cache or the window is handed to
// it as a copy and runs there later; nobody waits for it.
class IOwnerThread {
public:
    // Whether the caller runs on the owner thread.
    virtual bool IsCurrent() const = 0;
    // Queues `work` to run on the owner thread. False when it cannot run
    // (the window is gone); the work is then dropped unrun. Work still
    // queued when the window is destroyed is dropped unrun as well (it may
    // point at the window's parts), and freed either way.
    virtual bool Post(std::function<void()> work) = 0;

protected:
    ~IOwnerThread() = default;
};
