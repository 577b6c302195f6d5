/*
 * Waits on a few handles with MsgWaitForMultipleObjectsEx. When messages wake the wait instead, it
 * drains and dispatches the whole queue, then waits again for whatever time remains. A WM_QUIT
 * taken from the queue is held back and posted again once the wait ends, so the caller's message
 * loop still sees it.
 */
#include "PumpingWait.h"

namespace winui {

DWORD WaitPumping(std::initializer_list<HANDLE> handles, DWORD timeoutMs) {
    return WaitPumping(handles.begin(), static_cast<DWORD>(handles.size()), timeoutMs);
}

DWORD WaitPumping(const HANDLE* handles, DWORD count, DWORD timeoutMs) {
    // The message queue itself needs one of the system's wait slots, so at most
    // MAXIMUM_WAIT_OBJECTS - 1 handles fit.
    if (count == 0 || count >= MAXIMUM_WAIT_OBJECTS) return WAIT_FAILED;
    const ULONGLONG start = GetTickCount64();
    bool quit = false;
    int quitCode = 0;
    DWORD outcome = WAIT_TIMEOUT;
    for (;;) {
        DWORD remaining = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG spent = GetTickCount64() - start;
            // Time left, measured from the start: a 10000 ms timeout with 4000 ms spent leaves
            // 6000. Past the deadline it becomes 0, which still checks the handles once.
            remaining = spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
        }
        // MWMO_INPUTAVAILABLE: messages already in the queue also wake us,
        // not only ones that arrive after the call.
        const DWORD woke = MsgWaitForMultipleObjectsEx(count, handles, remaining, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // The only result that keeps looping is WAIT_OBJECT_0 + count, meaning input is waiting.
        if (woke < WAIT_OBJECT_0 + count || woke == WAIT_TIMEOUT || woke == WAIT_FAILED ||
            (woke >= WAIT_ABANDONED_0 && woke < WAIT_ABANDONED_0 + count)) {
            outcome = woke;
            break;
        }
        // Sent messages are served inside PeekMessage; posted ones here.
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(message.wParam);
                // The loop goes on instead of stopping, so messages queued after the quit are
                // still served during the wait.
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (quit) PostQuitMessage(quitCode);
    return outcome;
}

}  // namespace winui
