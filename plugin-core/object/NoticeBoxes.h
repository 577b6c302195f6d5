#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "UniqueHandle.h"

// Shows notices one message box at a time on a thread of its own, so no
// box's modal loop runs inside the frames of whoever raised the notice: the
// thread that attaches the account and mirrors messages goes on while a box
// is up, and what raised a notice may go while its box stays. Show and
// Withdraw may be called from any thread and never wait for a box. A notice
// showing or waiting is not queued again; once its box has closed, the same
// notice is shown again. Meant to be owned by something that lives as long
// as the process (the tray). The thread waits only on kernel events, so the
// process's end may take it at any moment.
class NoticeBoxes {
public:
    NoticeBoxes();
    // Closes the box that is up, drops those waiting and waits for the
    // thread (serving the caller's messages).
    ~NoticeBoxes();
    NoticeBoxes(const NoticeBoxes&) = delete;
    NoticeBoxes& operator=(const NoticeBoxes&) = delete;

    // icon: MB_ICONWARNING for what went wrong, MB_ICONINFORMATION for advice,
    // MB_OK for none.
    void Show(const std::wstring& text, UINT icon = MB_ICONWARNING);
    // The notice's condition has ended: its box closes (as if answered OK),
    // or it is not shown when it still waits.
    void Withdraw(const std::wstring& text);
    // Whether no box is up and none waits.
    bool Idle() const;

private:
    struct State;
    static unsigned __stdcall ThreadMain(void* state);

    // Shared with the thread, which may outlive this object when its last
    // owner lets go of it from inside a box.
    std::shared_ptr<State> m_state;
    UniqueHandle m_thread;
    DWORD m_threadId = 0;
};
