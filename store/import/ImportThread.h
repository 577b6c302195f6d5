#pragma once
#include <windows.h>

#include "ImportHistory.h"
#include "RelvabindLib.h"
#include "UniqueHandle.h"
#include "WindowMessages.h"

// Messages the import thread posts to the window that follows it (its
// dialog). It never sends and never touches that window itself.
//   WM_IMPORT_FINISHED (1124): wParam skipped, lParam total (both
//     kImportCancelled or both kImportAccountFailed); posted after the thread
//     has released the account and left COM.
//   kImportAttachingMessage: before the account is read.
//   kImportCountsMessage: wParam chats walked, lParam the total in the low
//     and the skipped count in the high 32 bits (see UnpackImportCounts).
inline constexpr UINT kImportAttachingMessage = wm::WM_APP_FIRST_FREE;
inline constexpr UINT kImportCountsMessage = wm::WM_APP_FIRST_FREE + 1;

ImportCounts UnpackImportCounts(WPARAM wParam, LPARAM lParam);

// The import of all-time history on a thread of its own. Cancel reaches it
// as a WM_QUIT in its queue, which it looks for before every batch.
class ImportThread {
public:
    ImportThread() = default;
    // Cancels a running import and waits for it (dispatching messages).
    ~ImportThread();
    ImportThread(const ImportThread&) = delete;
    ImportThread& operator=(const ImportThread&) = delete;

    // Starts importing from `account` (the thread takes its own reference),
    // reporting to `notify`. Returns once the thread has a message queue,
    // so a Cancel from then on cannot be lost; false when a thread is
    // already running or none could be started.
    bool Start(ISkype* account, HWND notify);
    bool Running() const { return static_cast<bool>(m_thread); }
    // Asks the running import to stop at the next batch boundary; false when
    // none runs or the request could not be queued.
    bool Cancel();
    // After WM_IMPORT_FINISHED: lets the ended thread go.
    void Finished();

private:
    UniqueHandle m_thread;
    DWORD m_threadId = 0;
};
