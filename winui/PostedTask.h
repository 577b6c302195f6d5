#pragma once
#include <windows.h>

#include <functional>

#include "MessageMap.h"

// Work handed from another thread to the thread that owns a window: the task
// (with the data it captured by value) is posted as a copy and runs in the
// window's own message handling. A task whose window is gone, or whose post
// fails, is dropped unrun and freed.
namespace winui {

using Task = std::function<void()>;

bool PostTask(HWND window, Task task);
// Lets the window run the tasks posted to it.
void AcceptPostedTasks(MessageMap& map);

}  // namespace winui
