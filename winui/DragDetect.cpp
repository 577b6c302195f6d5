/*
 * Answers drag detection from a process-wide handler when one is set, otherwise from the system.
 */
#include "DragDetect.h"

#include <mutex>

namespace winui {
namespace {
std::mutex g_lock;
DragDetectHandler g_handler;
}  // namespace

bool DetectDrag(HWND window, POINT point) {
    DragDetectHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The handler is copied under the lock and called outside it, so a handler may call
        // SetDragDetectHandler without deadlocking.
        handler = g_handler;
    }
    if (handler) return handler(window, point);
    return ::DragDetect(window, point) != FALSE;
}

void SetDragDetectHandler(DragDetectHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

}  // namespace winui
