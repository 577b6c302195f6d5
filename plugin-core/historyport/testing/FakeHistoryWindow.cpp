/*
 * Test double for the history window: calls are appended as text to a list, and Start also keeps
 * its argument. Start runs a thread that only waits on the manual-reset close event. RequestClose
 * and the destructor set that event, and IsOpen reports whether that thread is still running
 * unless SetOpen has forced an answer. Record, IsOpen, Start and the readers take m_lock around
 * the lists and the thread handle.
 */
#include "FakeHistoryWindow.h"

namespace plugintest {

FakeHistoryWindow::FakeHistoryWindow() : m_close(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// Setting the event first lets the thread end; the wait is capped at ten seconds, so a thread that
// does not end holds up teardown for no longer than that.
FakeHistoryWindow::~FakeHistoryWindow() {
    SetEvent(m_close);
    if (m_thread) {
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
    }
    CloseHandle(m_close);
}

HANDLE FakeHistoryWindow::Start(const HistoryWindowStart& start) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(L"start");
    m_starts.push_back(start);
    // A close request left set by an earlier window would end the new thread at once, so the event
    // is cleared before the thread starts.
    ResetEvent(m_close);
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain, m_close, 0, nullptr);
    if (!thread) return nullptr;
    HANDLE caller = nullptr;
    // The caller gets its own copy of the thread handle, so it may close or wait on it while
    // m_thread stays valid for IsOpen and the destructor.
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &caller, 0, FALSE, DUPLICATE_SAME_ACCESS);
    if (m_thread) CloseHandle(m_thread);
    m_thread = thread;
    return caller;
}

DWORD WINAPI FakeHistoryWindow::ThreadMain(void* context) {
    WaitForSingleObject(static_cast<HANDLE>(context), INFINITE);
    return 0;
}

bool FakeHistoryWindow::IsOpen() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_open >= 0) return m_open == 1;
    return m_thread && WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT;
}

void FakeHistoryWindow::SelectUsers(const std::vector<std::wstring>& identities) {
    std::wstring call = L"select ";
    // Each identity is followed by a comma: {"a","b"} records "select a,b,".
    for (const std::wstring& identity : identities) call += identity + L",";
    Record(call);
}

bool FakeHistoryWindow::AddMessages(const std::vector<MessageRecord>& records) {
    if (!IsOpen()) return false;
    for (const MessageRecord& record : records) Record(L"message " + std::to_wstring(record.messageId));
    return true;
}

bool FakeHistoryWindow::ReloadConversations() {
    if (!IsOpen()) return false;
    Record(L"reload conversations");
    return true;
}

void FakeHistoryWindow::RequestClose() {
    Record(L"close");
    SetEvent(m_close);
}

void FakeHistoryWindow::Record(std::wstring call) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(std::move(call));
}

std::vector<std::wstring> FakeHistoryWindow::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

void FakeHistoryWindow::ClearCalls() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
}

std::vector<HistoryWindowStart> FakeHistoryWindow::Starts() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_starts;
}

void FakeHistoryWindow::SetOpen(int open) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = open;
}

}  // namespace plugintest
