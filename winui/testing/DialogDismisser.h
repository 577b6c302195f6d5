#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Ends the modal loops a window test starts on its own thread: every 50 ms a
// thread timer looks for a dialog or message box (class "#32770") of the
// thread and hands the topmost to the action. When a dialog is still up
// after the give-up time (or no action ended it), it is ended by force with
// GIVEN_UP and any open menu closed, so the test fails instead of hanging.
namespace winui::testing {

class DialogDismisser {
public:
    static constexpr INT_PTR GIVEN_UP = -2;

    // What to do with a dialog now: a command to send it (as a click of the
    // button with that id), or a result to end it with directly, or nothing
    // yet (wait for the next tick).
    struct Step {
        enum class Kind { Wait, Command, End } kind = Kind::Wait;
        int value = 0;
        static Step Wait() { return {}; }
        static Step Command(int id) { return {Kind::Command, id}; }
        static Step End(int result) { return {Kind::End, result}; }
    };
    using Action = std::function<Step(HWND dialog)>;

    // The default action clicks IDCANCEL.
    explicit DialogDismisser(Action action = nullptr, DWORD giveUpMs = 15000);
    ~DialogDismisser();
    DialogDismisser(const DialogDismisser&) = delete;
    DialogDismisser& operator=(const DialogDismisser&) = delete;

    // Titles of the dialogs handed to the action, in order (once each).
    std::vector<std::wstring> Seen() const { return m_seen; }
    bool GaveUp() const { return m_gaveUp; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void OnTick();

    Action m_action;
    DWORD m_giveUpMs;
    ULONGLONG m_started;
    UINT_PTR m_timer = 0;
    DialogDismisser* m_outer = nullptr;
    std::vector<HWND> m_handled;
    std::vector<std::wstring> m_seen;
    bool m_gaveUp = false;
};

}  // namespace winui::testing
