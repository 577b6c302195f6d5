/*
 * Answers the modal dialogs a test opens on its own thread. A windowless thread timer reaches the
 * innermost dismisser through a thread-local pointer. Each tick takes the topmost visible, enabled
 * "#32770" window of the thread, gives up once the time limit has passed, records each dialog's
 * title once, and carries out the step the action returns.
 */
#include "DialogDismisser.h"

#include <algorithm>

namespace winui::testing {
namespace {

// The innermost dismisser. The constructor pushes itself and the destructor restores m_outer, so
// in nested use each tick reaches only the innermost one.
thread_local DialogDismisser* t_active = nullptr;

bool IsDialog(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // 16 characters are enough for "#32770". A dialog disabled while its own modal child is open
    // is skipped, so the child is found instead.
    return std::wstring(name) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The enabled dialog of this thread nearest the top of the z-order.
HWND TopDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            if (!IsDialog(window)) return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;  // enumeration goes from the top of the z-order
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring TitleOf(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}

}  // namespace

DialogDismisser::DialogDismisser(Action action, DWORD giveUpMs)
    : m_action(std::move(action)), m_giveUpMs(giveUpMs), m_started(GetTickCount64()) {
    if (!m_action) m_action = [](HWND) { return Step::Command(IDCANCEL); };
    m_outer = t_active;
    t_active = this;
    // A thread timer with no window, every 50 ms. Any message loop of the thread dispatches its
    // WM_TIMER, including modal dialog and menu loops.
    m_timer = SetTimer(nullptr, 0, 50, &DialogDismisser::Tick);
}

DialogDismisser::~DialogDismisser() {
    if (m_timer) KillTimer(nullptr, m_timer);
    t_active = m_outer;
}

void CALLBACK DialogDismisser::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (t_active) t_active->OnTick();
}

void DialogDismisser::OnTick() {
    HWND dialog = TopDialog();
    // The limit is checked before looking for a dialog, so an open menu is closed by EndMenu even
    // when no dialog is up. Example: with the default 15000 ms, the first tick after 15 s ends
    // everything.
    if (GetTickCount64() - m_started > m_giveUpMs) {
        m_gaveUp = true;
        EndMenu();
        if (dialog) EndDialog(dialog, GIVEN_UP);
        return;
    }
    if (!dialog) return;
    // Dialogs are told apart by handle, so Seen gets each title once while the action is called on
    // every tick.
    const bool first = std::find(m_handled.begin(), m_handled.end(), dialog) == m_handled.end();
    if (first) {
        m_handled.push_back(dialog);
        m_seen.push_back(TitleOf(dialog));
    }
    const Step step = m_action(dialog);
    switch (step.kind) {
    case Step::Kind::Command:
        // The command is posted, so the timer callback returns before the dialog handles the
        // click. lParam is the button's handle, or null when the dialog has no item with that id.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(step.value, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, step.value)));
        break;
    case Step::Kind::End:
        EndDialog(dialog, step.value);
        break;
    case Step::Kind::Wait:
        break;
    }
}

}  // namespace winui::testing
