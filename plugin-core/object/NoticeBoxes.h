#pragma once
#include <deque>
#include <string>

// Shows notices one message box at a time on the thread that owns it: a
// notice arriving while a box is up (its modal loop runs posted work) waits
// for that box to close, and one already showing or waiting is not queued
// again.
class NoticeBoxes {
public:
    void Show(const std::wstring& text);

private:
    std::deque<std::wstring> m_waiting;
    std::wstring m_showing;
    bool m_busy = false;
};
