#pragma once
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "HistoryWindowCalls.h"

namespace plugintest {

// Records every call into the history window. Start runs a stand-in window
// thread that waits for a close request and ends; the window counts as open
// from Start until that thread has ended, unless a test says otherwise.
class FakeHistoryWindow : public HistoryWindowCalls {
public:
    FakeHistoryWindow();
    ~FakeHistoryWindow() override;
    FakeHistoryWindow(const FakeHistoryWindow&) = delete;
    FakeHistoryWindow& operator=(const FakeHistoryWindow&) = delete;

    HANDLE Start(const HistoryWindowStart& start) override;
    bool IsOpen() override;
    void Activate() override { Record(L"activate"); }
    void SelectUsers(const std::vector<std::wstring>& identities) override;
    void ReloadUsers() override { Record(L"reload users"); }
    bool AddMessages(const std::vector<MessageRecord>& records) override;
    bool ReloadConversations() override;
    void RequestClose() override;

    // Each call as text ("select a,b", "message 1001"), in order.
    std::vector<std::wstring> Calls() const;
    void ClearCalls();
    std::vector<HistoryWindowStart> Starts() const;
    // Overrides IsOpen: 1 open, 0 closed, -1 as the stand-in thread says.
    void SetOpen(int open);

private:
    static DWORD WINAPI ThreadMain(void* context);
    void Record(std::wstring call);

    mutable std::mutex m_lock;
    std::vector<std::wstring> m_calls;
    std::vector<HistoryWindowStart> m_starts;
    HANDLE m_close;  // manual reset; the running thread's close request
    HANDLE m_thread = nullptr;
    int m_open = -1;
};

}  // namespace plugintest
