/*
 * Implements the history window port by writing each call to the trace log. Start makes a
 * manual-reset close event, gives a duplicate of it to a thread that waits on it and then traces
 * the close, and keeps the original under the lock. RequestClose sets that event, so the thread
 * ends once a close is requested.
 */
#include "TracingHistoryPort.h"

#include "Trace.h"

TracingHistoryPort::TracingHistoryPort() {}

HANDLE TracingHistoryPort::Start(const ShowHistoryParams& params) {
    PluginTraceW(L"History window: opened for %ls on %ls with %u users selected", params.userHandle.c_str(),
                 params.dbPath.c_str(), static_cast<unsigned>(params.users.size()));
    HANDLE close = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!close) return nullptr;
    HANDLE forThread = nullptr;
    // The thread owns its own duplicate, so its wait and close do not depend on m_close, which a
    // later Start replaces.
    DuplicateHandle(GetCurrentProcess(), close, GetCurrentProcess(), &forThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    HANDLE thread = forThread ? CreateThread(nullptr, 0, ThreadMain, forThread, 0, nullptr) : nullptr;
    // On either failure every handle made so far is closed and nullptr returned, leaving m_close
    // unchanged.
    if (!thread) {
        if (forThread) CloseHandle(forThread);
        CloseHandle(close);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_close.Reset(close);
    return thread;
}

DWORD WINAPI TracingHistoryPort::ThreadMain(void* context) {
    UniqueHandle close(static_cast<HANDLE>(context));
    WaitForSingleObject(close.Get(), INFINITE);
    PluginTraceW(L"History window: closed");
    return 0;
}

void TracingHistoryPort::Activate() { PluginTraceW(L"History window: brought forward"); }

void TracingHistoryPort::SelectUsers(const std::vector<std::wstring>& users) {
    for (const std::wstring& user : users) PluginTraceW(L"History window: select %ls", user.c_str());
}

void TracingHistoryPort::AddConversations(const std::vector<int>& conversationIds) {
    for (int id : conversationIds) PluginTraceW(L"History window: conversation %d", id);
}

void TracingHistoryPort::AddMessages(const std::vector<MessageRecord>& records) {
    for (const MessageRecord& record : records)
        PluginTraceW(L"History window: message %d from %ls", record.messageId, record.sender.c_str());
}

void TracingHistoryPort::ReloadData(Reload what) {
    static const wchar_t* const names[] = {L"names", L"conversations", L"users"};
    // The Reload value indexes names directly: value 1, for example, traces "reload
    // conversations".
    PluginTraceW(L"History window: reload %ls", names[static_cast<int>(what)]);
}

void TracingHistoryPort::RequestClose() {
    std::lock_guard<std::mutex> guard(m_lock);
    PluginTraceW(L"History window: close requested");
    // Before any Start succeeds, m_close is empty and the request is only traced.
    if (m_close) SetEvent(m_close.Get());
}
