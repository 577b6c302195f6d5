/*
 * Runs tasks on a window's thread: each task is posted as a heap copy, and the receiving handler
 * takes it back and calls it.
 */
#include "PostedTask.h"

#include <memory>

#include "PostedCopy.h"
#include "WindowMessages.h"

namespace winui {

bool PostTask(HWND window, Task task) {
    if (!task) return false;
    return PostCopy(window, wm::WM_APP_RUN_POSTED, 0, std::make_unique<Task>(std::move(task)));
}

void AcceptPostedTasks(MessageMap& map) {
    map.On(wm::WM_APP_RUN_POSTED, [](Message& m) -> LRESULT {
        // A forged or mismatched lParam gives null, and nothing runs.
        if (auto task = TakePostedCopy<Task>(m.window, m.lParam)) (*task)();
        return 0;
    });
}

}  // namespace winui
