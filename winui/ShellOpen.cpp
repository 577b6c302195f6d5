/*
 * Opens a target through ShellExecuteW, unless a handler has been installed, in which case the
 * handler decides instead.
 */
#include "ShellOpen.h"

#include <shellapi.h>

#include <mutex>

namespace winui {
namespace {
std::mutex g_lock;
ShellOpenHandler g_handler;
}  // namespace

bool ShellOpen(HWND owner, const std::wstring& target) {
    ShellOpenHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The handler is copied under the lock and called outside it, so a handler may itself call
        // SetShellOpenHandler without blocking.
        handler = g_handler;
    }
    if (handler) return handler(owner, target);
    const HINSTANCE result = ShellExecuteW(owner, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void SetShellOpenHandler(ShellOpenHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

}  // namespace winui
