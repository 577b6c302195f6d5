/*
 * A test double for the history window port that logs each call under one mutex, with the id of
 * the thread it came from, and gives every Start its own thread standing in for the window. Start
 * hands the new thread a heap record holding a copy of the parameters and a duplicate of the
 * shared close event. The thread may wait on the hold event, then logs the parameters it saw. It
 * then waits until RequestClose signals the close event and runs onClose before ending.
 */
#include "FakeHistoryPort.h"

#include <memory>

namespace plugintest {

struct FakeHistoryPort::Thread {
    FakeHistoryPort* port;
    ShowHistoryParams params;  // the thread's own copy
    HANDLE close;
};

FakeHistoryPort::FakeHistoryPort()
    : m_hold(CreateEventW(nullptr, TRUE, TRUE, nullptr)), m_close(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

FakeHistoryPort::~FakeHistoryPort() {
    CloseHandle(m_hold);
    CloseHandle(m_close);
}

HANDLE FakeHistoryPort::Start(const ShowHistoryParams& params) {
    HANDLE close = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_starts;
        m_calls.push_back({"start", params.users});
        // The close event is shared by every window thread; resetting it here keeps an earlier
        // RequestClose from ending the new thread at once, and the duplicate gives this thread a
        // handle it may close itself.
        ResetEvent(m_close);
        DuplicateHandle(GetCurrentProcess(), m_close, GetCurrentProcess(), &close, 0, FALSE, DUPLICATE_SAME_ACCESS);
    }
    auto thread = std::make_unique<Thread>(Thread{this, params, close});
    HANDLE handle = CreateThread(nullptr, 0, ThreadMain, thread.get(), 0, nullptr);
    // On success ThreadMain takes over the record and frees it; on failure the unique_ptr frees it
    // here, the duplicate is closed and a null handle is returned.
    if (handle) thread.release();
    else CloseHandle(close);
    return handle;
}

DWORD WINAPI FakeHistoryPort::ThreadMain(void* context) {
    std::unique_ptr<Thread> thread(static_cast<Thread*>(context));
    FakeHistoryPort* port = thread->port;
    // While HoldBeforeWindow has reset this manual-reset event, every new thread stops here until
    // ReleaseHold sets it.
    WaitForSingleObject(port->m_hold, INFINITE);
    {
        std::lock_guard<std::mutex> guard(port->m_lock);
        port->m_seen.push_back(thread->params);
    }
    // The "window" exists: from here a close request is seen.
    WaitForSingleObject(thread->close, INFINITE);
    CloseHandle(thread->close);
    // onClose runs on the window thread, after its close handle is gone and without the lock held.
    if (port->onClose) port->onClose();
    return 0;
}

void FakeHistoryPort::AddMessages(const std::vector<MessageRecord>& records) {
    Call call{"messages"};
    for (const MessageRecord& record : records) {
        call.messageIds.push_back(record.messageId);
        call.directions.push_back(record.direction);
    }
    // The hook runs before the call is recorded and outside the lock, so it may itself call the
    // recording methods.
    if (duringAddMessages) duringAddMessages();
    Record(std::move(call));
}

void FakeHistoryPort::ReloadData(Reload what) {
    static const char* const names[] = {"reload names", "reload conversations", "reload users"};
    // The enum value indexes the name table directly, so Reload's three values must start at zero
    // in this order.
    Record({names[static_cast<int>(what)]});
}

void FakeHistoryPort::RequestClose() {
    Record({"close"});
    // The entry is recorded before the event is set, so "close" comes before anything onClose
    // triggers.
    SetEvent(m_close);
}

void FakeHistoryPort::Record(Call call) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(std::move(call));
}

std::vector<FakeHistoryPort::Call> FakeHistoryPort::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

std::vector<std::string> FakeHistoryPort::Names() const {
    std::vector<std::string> names;
    // Builds from the copy Calls takes under the lock, so the lock is not held while the names are
    // gathered.
    for (const Call& call : Calls()) names.push_back(call.what);
    return names;
}

std::vector<ShowHistoryParams> FakeHistoryPort::SeenByThreads() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_seen;
}

int FakeHistoryPort::Starts() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_starts;
}

void FakeHistoryPort::HoldBeforeWindow() { ResetEvent(m_hold); }
void FakeHistoryPort::ReleaseHold() { SetEvent(m_hold); }

}  // namespace plugintest
