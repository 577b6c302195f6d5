#pragma once
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// Shows notices one message box at a time on a thread of its own, so no
// box's modal loop runs inside the frames of whoever raised the notice: the
// thread that attaches the account and mirrors messages goes on while a box
// is up, and what raised a notice may go while its box stays. Show and
// Withdraw may be called from any thread and never wait for a box. A notice
// showing or waiting is not queued again; once its box has closed, the same
// notice is shown again. Meant to be owned by something that lives as long
// as the process (the tray).
class NoticeBoxes {
public:
    NoticeBoxes();
    // Closes the box that is up, drops those waiting and waits for the thread.
    ~NoticeBoxes();
    NoticeBoxes(const NoticeBoxes&) = delete;
    NoticeBoxes& operator=(const NoticeBoxes&) = delete;

    // icon: MB_ICONWARNING for what went wrong, MB_ICONINFORMATION for advice.
    void Show(const std::wstring& text, UINT icon = MB_ICONWARNING);
    // The notice's condition has ended: its box closes (as if answered OK),
    // or it is not shown when it still waits.
    void Withdraw(const std::wstring& text);
    // Whether no box is up and none waits.
    bool Idle() const;

private:
    struct Notice {
        std::wstring text;
        UINT icon;
    };
    void Run();
    // Called by the thread's hook as the box's window is made.
    void NoteBoxWindow(HWND box);
    static LRESULT CALLBACK WatchBoxCreation(int code, WPARAM wParam, LPARAM lParam);

    mutable std::mutex m_lock;  // guards everything below but the thread
    std::condition_variable m_wake;
    std::deque<Notice> m_waiting;
    std::wstring m_showing;
    bool m_busy = false;
    bool m_closeShowing = false;  // withdrawn before its window existed
    HWND m_box = nullptr;         // the window of the box that is up, once made
    bool m_stopping = false;
    std::thread m_thread;
};
