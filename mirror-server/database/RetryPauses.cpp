#include "RetryPauses.h"

#include <windows.h>

#include <mutex>

namespace db_pauses {
namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

PauseHandler& Handler() {
    static PauseHandler handler;
    return handler;
}

}  // namespace

void Pause(unsigned milliseconds) {
    PauseHandler handler;
    {
        std::lock_guard<std::mutex> guard(HandlerLock());
        handler = Handler();
    }
    if (handler) {
        handler(milliseconds);
    } else {
        Sleep(milliseconds);
    }
}

void SetPauseHandler(PauseHandler handler) {
    std::lock_guard<std::mutex> guard(HandlerLock());
    Handler() = std::move(handler);
}

}  // namespace db_pauses
