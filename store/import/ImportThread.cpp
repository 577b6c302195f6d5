#include "ImportThread.h"

#include <objbase.h>

#include <cstdint>
#include <memory>

#include "ComPtr.h"
#include "PumpingWait.h"

namespace {

// What the starter hands the thread; the thread owns it from then on.
struct ThreadStart {
    winlib::ComPtr<ISkype> account;
    HWND notify = nullptr;
    HANDLE queueReady = nullptr;  // the starter's, set once and not touched again
};

// Reports by posting to the following window, never waiting for it.
class PostingListener : public ImportListener {
public:
    explicit PostingListener(HWND notify) : m_notify(notify) {}
    void OnAttaching() override { PostMessageW(m_notify, kImportAttachingMessage, 0, 0); }
    void OnCounts(const ImportCounts& counts) override {
        const std::uint64_t packed = static_cast<std::uint32_t>(counts.total) |
                                     (static_cast<std::uint64_t>(static_cast<std::uint32_t>(counts.skipped)) << 32);
        PostMessageW(m_notify, kImportCountsMessage, static_cast<WPARAM>(counts.done), static_cast<LPARAM>(packed));
    }

private:
    HWND m_notify;
};

// Takes the WM_QUIT that Cancel posts.
bool CancelWaiting() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

class ComApartment {
public:
    ComApartment() : m_initialised(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComApartment() {
        if (m_initialised) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_initialised;
};

DWORD WINAPI ImportThreadMain(void* raw) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    // The queue exists before the starter lets anyone cancel.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    SetEvent(start->queueReady);

    const HWND notify = start->notify;
    ImportOutcome outcome;
    {
        ComApartment apartment;
        PostingListener listener(notify);
        winlib::ComPtr<ISkype> account = std::move(start->account);
        start.reset();
        outcome = ImportHistory(*account.Get(), listener, CancelWaiting);
    }
    // Nothing of the import is held any more: the dialog may go at once.
    PostMessageW(notify, wm::WM_IMPORT_FINISHED, static_cast<WPARAM>(static_cast<INT_PTR>(outcome.skipped)),
                 static_cast<LPARAM>(outcome.total));
    return 0;
}

}  // namespace

ImportCounts UnpackImportCounts(WPARAM wParam, LPARAM lParam) {
    const std::uint64_t packed = static_cast<std::uint64_t>(lParam);
    return {static_cast<int>(wParam), static_cast<int>(static_cast<std::uint32_t>(packed)),
            static_cast<int>(static_cast<std::uint32_t>(packed >> 32))};
}

ImportThread::~ImportThread() {
    if (!m_thread) return;
    Cancel();
    winui::WaitPumping({m_thread.Get()}, INFINITE);
}

bool ImportThread::Start(ISkype* account, HWND notify) {
    if (m_thread || !account) return false;
    UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready) return false;
    auto start = std::make_unique<ThreadStart>();
    start->account = winlib::ComPtr<ISkype>(account);
    start->notify = notify;
    start->queueReady = ready.Get();
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ImportThreadMain, start.get(), 0, &id);
    if (!thread) return false;
    start.release();  // the thread owns it now
    m_thread.Reset(thread);
    m_threadId = id;
    // Not dispatching on purpose: a Cancel handled in here could arrive
    // before the queue. The wait is short, the thread's first act is to make
    // its queue and it needs nothing of this thread to get there.
    HANDLE both[] = {ready.Get(), thread};
    WaitForMultipleObjects(2, both, FALSE, INFINITE);
    return true;
}

bool ImportThread::Cancel() {
    if (!m_thread) return false;
    return PostThreadMessageW(m_threadId, WM_QUIT, 0, 0) != FALSE;
}

void ImportThread::Finished() {
    if (!m_thread) return;
    // The thread posts its result as its last act; what is left is its return.
    winui::WaitPumping({m_thread.Get()}, INFINITE);
    m_thread.Reset();
    m_threadId = 0;
}
