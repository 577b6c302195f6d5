#include "NoticeBoxes.h"

#include <algorithm>

#include "Seams.h"

namespace {

// The boxes' thread's own object, for its window hook.
thread_local NoticeBoxes* t_owner = nullptr;

class ThreadHook {
public:
    ThreadHook(int kind, HOOKPROC procedure)
        : m_hook(SetWindowsHookExW(kind, procedure, nullptr, GetCurrentThreadId())) {}
    ~ThreadHook() {
        if (m_hook) UnhookWindowsHookEx(m_hook);
    }
    ThreadHook(const ThreadHook&) = delete;
    ThreadHook& operator=(const ThreadHook&) = delete;

private:
    HHOOK m_hook;
};

// As if the user had pressed the box's only button.
void AnswerOk(HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

}  // namespace

NoticeBoxes::NoticeBoxes() : m_thread([this] { Run(); }) {}

NoticeBoxes::~NoticeBoxes() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        m_waiting.clear();
        if (m_box)
            AnswerOk(m_box);
        else
            m_closeShowing = m_busy;
    }
    m_wake.notify_all();
    // The last owner may be a handler running on the boxes' own thread.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void NoticeBoxes::Show(const std::wstring& text, UINT icon) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping || (m_busy && text == m_showing)) return;
        if (std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Notice& n) { return n.text == text; })) return;
        m_waiting.push_back({text, icon});
    }
    m_wake.notify_one();
}

void NoticeBoxes::Withdraw(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(), [&](const Notice& n) { return n.text == text; }),
                    m_waiting.end());
    if (!m_busy || m_showing != text) return;
    if (m_box)
        AnswerOk(m_box);
    else
        m_closeShowing = true;  // answered as soon as its window is made
}

bool NoticeBoxes::Idle() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_busy && m_waiting.empty();
}

void NoticeBoxes::NoteBoxWindow(HWND box) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_busy || m_box) return;
    m_box = box;
    if (m_closeShowing) AnswerOk(box);  // dispatched once the box's loop runs
}

LRESULT CALLBACK NoticeBoxes::WatchBoxCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_owner) {
        const auto* creation = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        if (creation && creation->lpcs && !(creation->lpcs->style & WS_CHILD))
            t_owner->NoteBoxWindow(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void NoticeBoxes::Run() {
    t_owner = this;
    const ThreadHook hook(WH_CBT, &NoticeBoxes::WatchBoxCreation);
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping) break;
        const Notice notice = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_showing = notice.text;
        m_busy = true;
        m_closeShowing = false;
        m_box = nullptr;
        lock.unlock();
        seams::ShowMessageBox(nullptr, notice.text, L"Kelvarin", MB_OK | notice.icon);
        lock.lock();
        m_showing.clear();
        m_busy = false;
        m_box = nullptr;
    }
    t_owner = nullptr;
}
