/*
 * Binds the HistoryWindowCalls interface to the history_window free functions, each override
 * passing its arguments and result through unchanged, so the port can be given this binding or a
 * test double.
 */
#include "HistoryWindowCalls.h"

namespace {

class ViewerWindowCalls : public HistoryWindowCalls {
public:
    HANDLE Start(const HistoryWindowStart& start) override { return history_window::Start(start); }
    bool IsOpen() override { return history_window::IsOpen(); }
    void Activate() override { history_window::Activate(); }
    void SelectUsers(const std::vector<std::wstring>& identities) override {
        history_window::SelectUsers(identities);
    }
    void ReloadUsers() override { history_window::ReloadUsers(); }
    bool AddMessages(const std::vector<MessageRecord>& records) override {
        return history_window::AddMessages(records);
    }
    bool ReloadConversations() override { return history_window::ReloadConversations(); }
    void RequestClose() override { history_window::RequestClose(); }
};

}  // namespace

HistoryWindowCalls& TheHistoryWindow() {
    // Built once on the first call, which C++11 makes thread-safe; every caller shares this
    // stateless instance.
    static ViewerWindowCalls window;
    return window;
}
