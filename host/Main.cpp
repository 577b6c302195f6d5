// Ostravey: gives the plug-in a process, one per signed-in session.
#include <windows.h>

#include "CrashDump.h"
#include "WindowMessages.h"
#include "ModulePath.h"
#include "PluginLauncher.h"
#include "SingleInstance.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SingleInstance instance(wm::HOST_MUTEX_NAME);
    if (instance.AnotherIsRunning()) {
        // A broadcast before the running host has its tray window reaches
        // nobody; after the bound it goes out anyway.
        WaitForTrayWindow(kTrayWaitMs);
        BroadcastOpenWindow();
        return 0;
    }
    crash_dump::InstallCrashHandler();
    RunPlugin(PluginPathBeside(GetModulePath()));
    return 0;
}
