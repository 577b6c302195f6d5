#pragma once
#include <windows.h>

#include <functional>

#include "MessageMap.h"
#include "Window.h"

// A message-only window on the thread that makes it, which runs work posted
// from any thread on that thread. Work still queued when the window goes is
// dropped.
class MainThreadPoster : private winui::Window {
public:
    MainThreadPoster();
    ~MainThreadPoster() override;

    bool Created() const { return Handle() != nullptr; }
    // False when the work could not be posted (it is dropped then).
    bool Post(std::function<void()> work);

private:
    bool ProcessMessage(winui::Message& message) override;

    winui::MessageMap m_map;
};
