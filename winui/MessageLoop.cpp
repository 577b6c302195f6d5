/*
 * Keeps a process-wide map from thread id to loop behind a mutex; a loop enters it only when its
 * thread has none and removes only its own entry. Run alternates an idle phase with pumping. Each
 * message first goes to the filters, newest first, and is then translated and dispatched, and most
 * messages re-arm the idle phase. Filters and idle handlers are walked over copies, so they may
 * remove themselves while running.
 */
#include "MessageLoop.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace winui {
namespace {

std::mutex g_lock;
// A function-local static, built on first use.
std::map<DWORD, MessageLoop*>& Loops() {
    static std::map<DWORD, MessageLoop*> loops;
    return loops;
}

// Messages that come in floods or on their own and should not make the idle
// handlers run again.
bool StartsIdle(const MSG& message) {
    switch (message.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case 0x0118:  // the system's caret-blink timer
        return false;
    default:
        return true;
    }
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

MessageLoop::MessageLoop() : m_thread(GetCurrentThreadId()) {
    std::lock_guard<std::mutex> guard(g_lock);
    // emplace does nothing when the thread already has a loop, leaving m_entered false.
    m_entered = Loops().emplace(m_thread, this).second;
}

MessageLoop::~MessageLoop() {
    // A loop that never entered must not erase the entry of the thread's first loop.
    if (!m_entered) return;
    std::lock_guard<std::mutex> guard(g_lock);
    Loops().erase(m_thread);
}

MessageLoop* MessageLoop::Find(DWORD threadId) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = Loops().find(threadId);
    return found == Loops().end() ? nullptr : found->second;
}

void MessageLoop::AddFilter(MessageFilter* filter) { m_filters.push_back(filter); }
void MessageLoop::RemoveFilter(MessageFilter* filter) { RemoveFrom(m_filters, filter); }
void MessageLoop::AddIdleHandler(IdleHandler* handler) { m_idleHandlers.push_back(handler); }
void MessageLoop::RemoveIdleHandler(IdleHandler* handler) { RemoveFrom(m_idleHandlers, handler); }

bool MessageLoop::PreTranslate(MSG& message) {
    // Newest first, as a window added last is the most specific. A copy, so a
    // filter may remove itself (its window closing) while it runs.
    const std::vector<MessageFilter*> filters = m_filters;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        // Skips any filter removed earlier in this pass, for example by another filter.
        if (std::find(m_filters.begin(), m_filters.end(), *it) == m_filters.end()) continue;
        if ((*it)->PreTranslateMessage(message)) return true;
    }
    return false;
}

bool MessageLoop::RunIdleHandlers() {
    const std::vector<IdleHandler*> handlers = m_idleHandlers;
    bool again = false;
    for (IdleHandler* handler : handlers) {
        if (std::find(m_idleHandlers.begin(), m_idleHandlers.end(), handler) == m_idleHandlers.end()) continue;
        // OnIdle is evaluated before `again`, so every handler runs even after one has asked to
        // run again.
        again = handler->OnIdle() || again;
    }
    return again;
}

int MessageLoop::Run() {
    bool idle = true;
    MSG message{};
    for (;;) {
        while (idle && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) idle = RunIdleHandlers();
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW answers 0 for WM_QUIT, whose wParam carries PostQuitMessage's exit code.
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) continue;  // only for bad arguments, never ours
        if (!PreTranslate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Mouse moves, paints and caret blinks are dispatched without re-running the idle
        // handlers.
        if (StartsIdle(message)) idle = true;
    }
}

bool AcceleratorFilter::PreTranslateMessage(MSG& message) {
    if (!m_table || !m_window) return false;
    // Only keyboard messages are offered; a nonzero answer means the key became a command and was
    // consumed.
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    return TranslateAcceleratorW(m_window, m_table, &message) != 0;
}

}  // namespace winui
