// Flipstel: picks the messenger account whose history Kelvarin keeps.
#include <windows.h>
#include <commctrl.h>

#include "AccountScan.h"
#include "FavoriteProfile.h"
#include "HostRestart.h"
#include "PumpingWait.h"
#include "SwitcherDialog.h"

namespace {

// Keeps the dialog painted while the old host ends.
void PauseServingMessages(DWORD milliseconds) {
    // A manual-reset event that nothing ever signals, so WaitPumping always runs for the full time
    // while serving messages. Without the event, a plain Sleep is used and the dialog is not
    // repainted meanwhile.
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!never) {
        Sleep(milliseconds);
        return;
    }
    winui::WaitPumping({never}, milliseconds);
    CloseHandle(never);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    std::wstring favourite;
    // A failed read counts as no favourite, which is the "First logged" row.
    if (!favorite_profile::ReadFavoriteProfile(favourite)) favourite.clear();
    SwitcherChoice choice(favourite, FindMessengerAccounts(),
                          {favorite_profile::WriteFavoriteProfile,
                           [](HWND owner) { return RestartHost(owner, InstalledHost(), PauseServingMessages); }});
    SwitcherDialog dialog(std::move(choice));
    dialog.Run();
    return 0;
}
