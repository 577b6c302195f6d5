// Ostravey: gives the plug-in a process, one per machine.
#include <windows.h>

#include "CrashDump.h"
#include "WindowMessages.h"
#include "ModulePath.h"
#include "PluginLauncher.h"
#include "SingleInstance.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SingleInstance instance(wm::HOST_MUTEX_NAME);
    if (instance.AnotherIsRunning()) {
        BroadcastOpenWindow();
        return 0;
    }
    crash_dump::InstallCrashHandler();
    RunPlugin(PluginPathBeside(GetModulePath()));
    return 0;
}
