#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "HistoryWindowPort.h"

namespace plugintest {

// Records every call and runs a stand-in window thread per Start: the thread
// (optionally held at a hook before its "window" exists) records the
// parameters it was given, then waits for a close request and ends.
class FakeHistoryPort : public HistoryWindowPort {
public:
    struct Call {
        Call(std::string what, std::vector<std::wstring> users = {}, std::vector<int> ids = {})
            : what(std::move(what)), users(std::move(users)), ids(std::move(ids)) {}
        std::string what;
        std::vector<std::wstring> users;
        std::vector<int> ids;
        std::vector<int> messageIds;
        std::vector<int> directions;
        DWORD thread = GetCurrentThreadId();
    };

    FakeHistoryPort();
    ~FakeHistoryPort() override;

    HANDLE Start(const ShowHistoryParams& params) override;
    void Activate() override { Record({"activate"}); }
    void SelectUsers(const std::vector<std::wstring>& users) override { Record({"select", users}); }
    void AddConversations(const std::vector<int>& ids) override { Record({"conversations", {}, ids}); }
    void AddMessages(const std::vector<MessageRecord>& records) override;
    void ReloadData(Reload what) override;
    void RequestClose() override;

    std::vector<Call> Calls() const;
    std::vector<std::string> Names() const;
    // Parameters each window thread saw once past the hook, in start order.
    std::vector<ShowHistoryParams> SeenByThreads() const;
    int Starts() const;

    // While held, new window threads wait before making their "window".
    void HoldBeforeWindow();
    void ReleaseHold();
    // Run by the window thread when it closes (before it ends).
    std::function<void()> onClose;
    // Run inside AddMessages, on the caller's thread.
    std::function<void()> duringAddMessages;

private:
    struct Thread;
    static DWORD WINAPI ThreadMain(void* context);
    void Record(Call call);

    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
    std::vector<ShowHistoryParams> m_seen;
    int m_starts = 0;
    HANDLE m_hold;    // manual reset; set: not held
    HANDLE m_close;   // manual reset; the current thread's close request
};

}  // namespace plugintest
