/*
 * Keeps receiver and handler pairs under a mutex, newest at the front, so raising runs newest
 * first and Unhook removes the newest match.
 */
#include "DBEvents.h"

#include <algorithm>

void DBEvents::Hook(void* receiver, Handler handler) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_nodes.insert(m_nodes.begin(), {receiver, handler});
}

void DBEvents::Unhook(void* receiver, Handler handler) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = std::find_if(m_nodes.begin(), m_nodes.end(),
                              [&](const Node& node) { return node.receiver == receiver && node.handler == handler; });
    if (found != m_nodes.end()) m_nodes.erase(found);
}

void DBEvents::DBLoaded(bool force) {
    std::vector<Node> nodes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Copied so the handlers run unlocked: one may hook or unhook without deadlock, and such a
        // change counts from the next raise.
        nodes = m_nodes;
    }
    for (const Node& node : nodes) node.handler(node.receiver, force);
}
