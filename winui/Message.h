#pragma once
#include <windows.h>
#include <commctrl.h>

// One window message on its way through a message map. A handler sets the
// answer in `result` (or returns it) and clears `handled` to let the message
// go on to later entries and finally to the window's default procedure.
namespace winui {

// Messages reflected back to the child that raised them arrive as the
// original number plus this base (the same offset the system's OLE controls use).
constexpr UINT REFLECTED_BASE = 0x2000;

struct Message {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool handled = true;

    // WM_COMMAND parts.
    UINT CommandId() const { return LOWORD(wParam); }
    UINT CommandCode() const { return HIWORD(wParam); }
    HWND CommandControl() const { return reinterpret_cast<HWND>(lParam); }
    // WM_NOTIFY header (also for the reflected form).
    NMHDR* Notify() const { return reinterpret_cast<NMHDR*>(lParam); }
};

}  // namespace winui
