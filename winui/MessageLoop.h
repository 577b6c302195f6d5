#pragma once
#include <windows.h>

#include <vector>

// A thread's message loop: every message first passes the filters (a window
// translating its accelerators, a modeless dialog's keyboard handling), and
// the idle handlers run each time the queue has been emptied. Each loop is
// entered, under a lock, in a process-wide map from thread to loop, so a
// window finds the loop of its own thread.
namespace winui {

class MessageFilter {
public:
    // Answers true when the message was consumed.
    virtual bool PreTranslateMessage(MSG& message) = 0;

protected:
    ~MessageFilter() = default;
};

class IdleHandler {
public:
    // Answers whether it wants to run again before the next message.
    virtual bool OnIdle() = 0;

protected:
    ~IdleHandler() = default;
};

class MessageLoop {
public:
    // Enters the loop for the calling thread (replacing none: a second loop
    // on one thread is not entered and Find keeps answering the first).
    MessageLoop();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Filters and idle handlers are added and removed on the loop's own
    // thread; they may remove themselves while they run.
    void AddFilter(MessageFilter* filter);
    void RemoveFilter(MessageFilter* filter);
    void AddIdleHandler(IdleHandler* handler);
    void RemoveIdleHandler(IdleHandler* handler);

    // Runs until WM_QUIT; answers its exit code.
    int Run();
    // True when a filter consumed the message.
    bool PreTranslate(MSG& message);
    // Runs the idle handlers; true when one wants to run again.
    bool RunIdleHandlers();

    // The loop of a thread, or null.
    static MessageLoop* Find(DWORD threadId);
    static MessageLoop* ForCurrentThread() { return Find(GetCurrentThreadId()); }

private:
    DWORD m_thread;
    bool m_entered = false;
    std::vector<MessageFilter*> m_filters;
    std::vector<IdleHandler*> m_idleHandlers;
};

// Translates a window's accelerator table for every message of the loop.
class AcceleratorFilter : public MessageFilter {
public:
    AcceleratorFilter(HWND window, HACCEL table) : m_window(window), m_table(table) {}
    bool PreTranslateMessage(MSG& message) override;

private:
    HWND m_window;
    HACCEL m_table;
};

}  // namespace winui
