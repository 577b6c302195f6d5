#include "PopupMenu.h"

#include <mutex>

namespace winui {
namespace {
std::mutex g_lock;
PopupMenuChooser g_chooser;

PopupMenuChooser Chooser() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_chooser;
}
}  // namespace

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* exclude) {
    PopupMenuChooser chooser = Chooser();
    if (!chooser)
        return static_cast<UINT>(TrackPopupMenuEx(menu, flags, x, y, owner, const_cast<TPMPARAMS*>(exclude)));
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    const UINT command = chooser(menu, owner);
    if (flags & TPM_RETURNCMD) return command;
    // The real menu posts its command, so the caller's code after the call
    // runs before the command's handler; keep that order.
    if (command && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return command != 0;
}

void SetPopupMenuChooser(PopupMenuChooser chooser) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_chooser = std::move(chooser);
}

}  // namespace winui
