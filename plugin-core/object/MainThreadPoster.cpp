/*
 * Makes a message-only window on the constructing thread, whose message map is set up to accept
 * posted tasks, so work posted to that window runs there.
 */
#include "MainThreadPoster.h"

#include "PostedTask.h"

namespace {

const winui::WindowClassTraits& PosterClass() {
    static const winui::WindowClassTraits traits{L"KelvarinPluginPoster"};
    return traits;
}

}  // namespace

MainThreadPoster::MainThreadPoster() {
    winui::AcceptPostedTasks(m_map);
    Create(PosterClass(), HWND_MESSAGE, L"", 0);
}

MainThreadPoster::~MainThreadPoster() { Destroy(); }

// False when there is no window handle, so no task is posted.
bool MainThreadPoster::Post(std::function<void()> work) { return Handle() && winui::PostTask(Handle(), std::move(work)); }

bool MainThreadPoster::ProcessMessage(winui::Message& message) { return m_map.Dispatch(message); }
