#pragma once
#include "Window.h"

// A dialog from a template in a module's resources: modal (centred on its
// owner, or on the screen without one) or a modeless child. Its messages go
// through the same message handling as any of our windows; what no handler
// takes is left to the system's dialog manager.
namespace winui {

class Dialog : public Window {
public:
    // Runs the dialog until End; answers End's result, -1 when the template
    // is missing or the dialog cannot be made.
    INT_PTR RunModal(HWND owner, UINT templateId, HINSTANCE module = nullptr);
    // A modeless dialog, shown or not as its template says.
    HWND CreateModeless(HWND parent, UINT templateId, HINSTANCE module = nullptr);
    // Ends a modal dialog with the result, destroys a modeless one.
    void End(INT_PTR result);
    bool IsModal() const { return m_modal; }

    // Whether the window is a dialog run by this layer.
    static bool IsOurs(HWND window);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool m_modal = false;
};

// Centres a window over another (its owner), or over the work area of its
// monitor when `over` is null, hidden or minimised; kept inside the work area.
void CenterWindow(HWND window, HWND over);

}  // namespace winui
