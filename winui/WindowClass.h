#pragma once
#include <windows.h>

// Window classes of our windows, registered once per process on first use.
// A class either has its own look (traits) or is a superclass of an existing
// class such as "SysTreeView32": it keeps that class's procedure as the
// default for every message our handlers leave alone, and only its name
// differs.
namespace winui {

struct WindowClassTraits {
    const wchar_t* name = nullptr;
    UINT style = 0;
    // A system colour index + 1, or a brush; null paints nothing.
    HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    const wchar_t* cursor = IDC_ARROW;  // a system cursor, null for none
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    // Set for a superclass: the class whose procedure, extra bytes, style,
    // cursor and background are taken over (traits above are ignored).
    const wchar_t* baseClass = nullptr;
};

struct RegisteredClass {
    ATOM atom = 0;
    // The procedure that handles what our map does not: DefWindowProcW, or
    // the base class's procedure for a superclass.
    WNDPROC defaultProc = nullptr;
};

// Registers the class with `proc` in `module` (once; later calls answer the
// same record). atom 0 when the system refused.
RegisteredClass RegisterWindowClass(const WindowClassTraits& traits, WNDPROC proc, HINSTANCE module);
// Unregisters a class registered here (for a class that lives only while one
// window of it is open); fails while a window of it exists.
bool UnregisterWindowClass(const wchar_t* name, HINSTANCE module);
// The default procedure of a class registered here, by atom; DefWindowProcW
// for any other.
WNDPROC DefaultProcOfClass(ATOM atom);

}  // namespace winui
