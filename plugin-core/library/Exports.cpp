// The plug-in library's entry points (names and ordinals in Quennel.def).
// No C++ exception leaves them.
#include <windows.h>

#include "ModulePath.h"
#include "PluginMain.h"
#include "PluginObjectInstall.h"
#include "SkypeEventHandler.h"
#include "SkypeTarnet.h"
#include "Trace.h"

extern "C" {

void WINAPI DllInitSkypeTarnet(const wchar_t* hostName, void* hostInterface, ISkypeTarnet** out,
                               const wchar_t* secondString) {
    try {
        InstallPluginObject();
        InitSkypeTarnet(hostName, hostInterface, out, secondString);
    } catch (...) {
        if (out) *out = nullptr;
        PluginTraceRaw("DllInitSkypeTarnet failed");
    }
}

void WINAPI StartPlugin() {
    try {
        InstallPluginObject();
        PluginMain(ThisModule(), DefaultServerPath()).Run();
    } catch (...) {
        PluginTraceRaw("StartPlugin failed");
    }
}

}  // extern "C"
