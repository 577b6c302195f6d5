#include "NoticeBoxes.h"

#include <process.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "PumpingWait.h"
#include "Seams.h"
#include "Trace.h"

struct NoticeBoxes::State {
    struct Notice {
        std::wstring text;
        UINT icon;
    };

    void Run();
    // The thread's window hook: notes the box's window as it is made.
    static LRESULT CALLBACK WatchBoxCreation(int code, WPARAM wParam, LPARAM lParam);
    void NoteBoxWindow(HWND box);
    // Under the lock: the box that is up closes, now or once it exists.
    void CloseShowingLocked();

    UniqueHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    mutable std::mutex lock;  // guards everything below
    std::deque<Notice> waiting;
    std::wstring showing;
    bool busy = false;
    bool closeShowing = false;  // withdrawn before its window existed
    HWND box = nullptr;         // the window of the box that is up, once made
    bool stopping = false;
};

namespace {

// The thread's own state for its window hook, in system thread storage:
// nothing of it needs undoing when the process's end takes the thread.
DWORD StateSlot() {
    static const DWORD slot = TlsAlloc();
    return slot;
}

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

// Whether a window being made is a dialog, as a message box is: the
// thread may make other top-level windows first (Windows gives a thread's
// first window a hidden input-method window). Asked of the window itself,
// since its creation may name the class by atom or by text.
bool IsDialog(HWND window) {
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32770") == 0;
}

// As if the user had pressed the box's only button.
void AnswerOk(HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

}  // namespace

void NoticeBoxes::State::CloseShowingLocked() {
    if (!busy) return;
    if (box)
        AnswerOk(box);
    else
        closeShowing = true;  // answered as soon as its window is made
}

void NoticeBoxes::State::NoteBoxWindow(HWND window) {
    std::lock_guard<std::mutex> guard(lock);
    if (!busy || box) return;
    box = window;
    if (closeShowing) AnswerOk(window);  // dispatched once the box's loop runs
}

LRESULT CALLBACK NoticeBoxes::State::WatchBoxCreation(int code, WPARAM wParam, LPARAM lParam) {
    auto* state = static_cast<State*>(TlsGetValue(StateSlot()));
    if (code == HCBT_CREATEWND && state) {
        const auto* creation = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        const auto window = reinterpret_cast<HWND>(wParam);
        if (creation && creation->lpcs && !(creation->lpcs->style & WS_CHILD) && IsDialog(window))
            state->NoteBoxWindow(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void NoticeBoxes::State::Run() {
    TlsSetValue(StateSlot(), this);
    const ThreadHook hook(WH_CBT, &WatchBoxCreation);
    for (;;) {
        Notice notice{};
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping) break;
            if (!waiting.empty()) {
                notice = std::move(waiting.front());
                waiting.pop_front();
                showing = notice.text;
                busy = true;
                closeShowing = false;
                box = nullptr;
            }
        }
        if (notice.text.empty()) {
            WaitForSingleObject(wake.Get(), INFINITE);
            continue;
        }
        seams::ShowMessageBox(nullptr, notice.text, L"Kelvarin", MB_OK | notice.icon);
        std::lock_guard<std::mutex> guard(lock);
        showing.clear();
        busy = false;
        box = nullptr;
    }
    TlsSetValue(StateSlot(), nullptr);
}

unsigned __stdcall NoticeBoxes::ThreadMain(void* state) {
    // The thread's own reference, taken over from the starter.
    std::unique_ptr<std::shared_ptr<State>> owned(static_cast<std::shared_ptr<State>*>(state));
    (*owned)->Run();
    return 0;
}

NoticeBoxes::NoticeBoxes() : m_state(std::make_shared<State>()) {
    auto reference = std::make_unique<std::shared_ptr<State>>(m_state);
    unsigned id = 0;
    m_thread.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadMain, reference.get(), 0, &id)));
    if (m_thread) {
        reference.release();  // the thread's now
        m_threadId = id;
    } else {
        PluginTraceW(L"The notice boxes' thread did not start: error %lu", GetLastError());
    }
}

NoticeBoxes::~NoticeBoxes() {
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->stopping = true;
        m_state->waiting.clear();
        m_state->CloseShowingLocked();
    }
    SetEvent(m_state->wake.Get());
    // Let go from inside a box (a handler on the thread itself): the thread
    // ends by itself once the box returns, holding its own reference.
    if (!m_thread || m_threadId == GetCurrentThreadId()) return;
    winui::WaitPumping({m_thread.Get()}, INFINITE);
}

void NoticeBoxes::Show(const std::wstring& text, UINT icon) {
    if (text.empty()) return;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_state->stopping || (m_state->busy && text == m_state->showing)) return;
        const auto& waiting = m_state->waiting;
        if (std::any_of(waiting.begin(), waiting.end(), [&](const State::Notice& n) { return n.text == text; }))
            return;
        m_state->waiting.push_back({text, icon});
    }
    SetEvent(m_state->wake.Get());
}

void NoticeBoxes::Withdraw(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    auto& waiting = m_state->waiting;
    waiting.erase(
        std::remove_if(waiting.begin(), waiting.end(), [&](const State::Notice& n) { return n.text == text; }),
        waiting.end());
    if (m_state->showing == text) m_state->CloseShowingLocked();
}

bool NoticeBoxes::Idle() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return !m_state->busy && m_state->waiting.empty();
}
