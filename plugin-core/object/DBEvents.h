#pragma once
#include <mutex>
#include <vector>

// Handlers of the native event "the history store was loaded" (force: read
// even without a newer message). Hooked and unhooked on the main thread,
// raised from any thread; handlers run outside the list's lock, newest first.
class DBEvents {
public:
    using Handler = void (*)(void* receiver, bool force);

    void Hook(void* receiver, Handler handler);
    // Removes the newest node with both equal.
    void Unhook(void* receiver, Handler handler);
    void DBLoaded(bool force);

private:
    struct Node {
        void* receiver;
        Handler handler;
    };
    std::mutex m_lock;
    std::vector<Node> m_nodes;  // newest first
};
