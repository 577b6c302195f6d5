#pragma once
#include <windows.h>

#include <memory>
#include <typeinfo>

// Data posted to a window of another thread travels as a heap copy whose
// address is the message's lParam. The copy is freed whatever happens: the
// receiver takes it over, a failed post frees it at once, and a window
// destroyed with copies still queued frees them (our window procedures do
// this on WM_NCDESTROY). A receiver takes over only what was posted to its
// own window with the expected type, so a forged lParam is never followed.
namespace winui {

namespace detail {
using Deleter = void (*)(void*);
// Records the copy for the window; false (and the copy freed) when the post
// fails.
bool PostRecorded(HWND window, UINT message, WPARAM wParam, void* copy, Deleter deleter,
                  const std::type_info& type);
// Removes the record and answers the copy, or null when none matches.
void* TakeRecorded(HWND window, LPARAM lParam, const std::type_info& type);
}  // namespace detail

template <class T>
bool PostCopy(HWND window, UINT message, WPARAM wParam, std::unique_ptr<T> copy) {
    if (!copy) return PostMessageW(window, message, wParam, 0) != FALSE;
    return detail::PostRecorded(window, message, wParam, copy.release(),
                                [](void* p) { delete static_cast<T*>(p); }, typeid(T));
}

// In the handler of the posted message: the copy, now owned by the caller.
template <class T>
std::unique_ptr<T> TakePostedCopy(HWND window, LPARAM lParam) {
    return std::unique_ptr<T>(static_cast<T*>(detail::TakeRecorded(window, lParam, typeid(T))));
}

// Frees every copy still posted to the window (it is being destroyed).
void DiscardPostedCopies(HWND window);
// How many copies wait for their receiver, over all windows.
size_t PendingPostedCopies();

}  // namespace winui
